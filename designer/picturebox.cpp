/*
 * Paints a flat background, then an optional pixmap from the top left, then an optional one-pixel
 * dark grey frame. Each setter stores its value and calls update, so the next paint shows it.
 */
#include "designer/picturebox.h"

#include <QPainter>

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
{
}

void PictureBox::setBackground(const QColor &colour)
{
    m_background = colour;
    update();
}

void PictureBox::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void PictureBox::setBorder(bool on)
{
    m_border = on;
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    if (!m_picture.isNull())
        p.drawPixmap(0, 0, m_picture);
    if (m_border) {
        p.setPen(QColor(64, 64, 64));
        // Shrinking the rectangle by one on the right and bottom keeps those frame edges inside
        // the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
