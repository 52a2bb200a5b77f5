/*
 * Draws the window's fixed pictures in code: one large horizontal gradient and three small icons.
 * Each function paints a new pixmap and returns it, and nothing is cached.
 */
#include "designer/pictures.h"

#include <QLinearGradient>
#include <QPainter>

QPixmap Pictures::panelGradient()
{
    QPixmap pixmap(900, 556);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 900, 0);
    g.setColorAt(0.0, QColor(0, 128, 128));
    // Gradient stops are fractions of the 900-pixel span, so 400/900 ≈ 0.444 puts the brightest
    // colour at pixel 400.
    g.setColorAt(400.0 / 900.0, QColor(0, 255, 255));
    g.setColorAt(1.0, QColor(0, 128, 128));
    p.fillRect(pixmap.rect(), g);
    return pixmap;
}

QPixmap Pictures::fileIcon()
{
    QPixmap pixmap(17, 17);
    // A new QPixmap has undefined contents, so the icons are filled transparent before drawing.
    // The gradient needs no fill because fillRect covers every pixel.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(96, 72, 0));
    p.setBrush(QColor(255, 214, 40));
    p.drawRect(2, 1, 12, 14);
    p.drawLine(2, 8, 14, 8);
    p.setBrush(QColor(120, 90, 0));
    p.drawRect(6, 4, 4, 1);
    p.drawRect(6, 11, 4, 1);
    return pixmap;
}

QPixmap Pictures::pickerIcon(bool table)
{
    QPixmap pixmap(11, 11);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    // table picks blue for the table picker and green for the field picker.
    p.setBrush(table ? QColor(0, 96, 192) : QColor(0, 128, 0));
    const QPointF arrow[] = {{1, 3}, {10, 3}, {5.5, 9}};
    p.drawPolygon(arrow, 3);
    return pixmap;
}

QPixmap Pictures::runIcon()
{
    QPixmap pixmap(17, 17);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 80, 0));
    p.setBrush(QColor(40, 180, 60));
    const QPointF play[] = {{4, 2}, {15, 8.5}, {4, 15}};
    p.drawPolygon(play, 3);
    return pixmap;
}
