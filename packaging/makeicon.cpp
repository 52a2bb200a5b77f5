// Draws the program's icon in the window's own colours: the teal-to-cyan panel, a light yellow
// report with a dark red heading and navy columns, and the three window buttons (magenta,
// yellow, red). One list of shapes gives both the PNG sizes of the hicolor theme and the SVG, so
// the pictures cannot drift apart.
//
// Usage: makeicon OUTDIR   writes OUTDIR/hicolor/<n>x<n>/apps/orlo.png and .../scalable/apps/orlo.svg

#include <cstdio>
#include <vector>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace {

/// The icon is drawn on a grid of 16 by 16 units, so that it stays crisp at 16 pixels.
constexpr double Grid = 16.0;

struct Box
{
    QRectF rect; // in grid units
    QColor fill;
};

const QColor Teal(0, 128, 128);
const QColor Cyan(0, 255, 255);
const QColor Edge(0, 64, 64);
const QColor Paper(255, 255, 213);
const QColor DarkRed(128, 0, 0);
const QColor Navy(0, 0, 128);

/// Everything on top of the panel, back to front.
std::vector<Box> shapes()
{
    std::vector<Box> s;
    s.push_back({QRectF(2, 2, 12, 8), Paper});
    s.push_back({QRectF(3, 3, 10, 1), DarkRed}); // the heading line
    for (double y : {5.0, 7.0}) {               // two detail lines in three columns
        s.push_back({QRectF(3, y, 3, 1), Navy});
        s.push_back({QRectF(7, y, 2, 1), Navy});
        s.push_back({QRectF(10, y, 3, 1), Navy});
    }
    s.push_back({QRectF(10, 8.5, 3, 0.5), Navy}); // the total's rule
    s.push_back({QRectF(2, 11, 3, 3), QColor(255, 0, 255)});
    s.push_back({QRectF(6, 11, 3, 3), QColor(255, 255, 0)});
    s.push_back({QRectF(10, 11, 3, 3), QColor(255, 0, 0)});
    return s;
}

/// The panel: a rounded square, teal at both edges and cyan a little left of the middle, as the
/// window's own panel picture.
constexpr double PanelRadius = 2.5;
constexpr double CyanAt = 0.44;

QImage render(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / Grid, size / Grid);

    QLinearGradient g(0, 0, Grid, 0);
    g.setColorAt(0.0, Teal);
    g.setColorAt(CyanAt, Cyan);
    g.setColorAt(1.0, Teal);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(0.5, 0.5, Grid - 1, Grid - 1), PanelRadius, PanelRadius);
    p.fillPath(panel, g);
    p.setPen(QPen(Edge, size >= 32 ? 0.5 : 16.0 / size));
    p.drawPath(panel);

    p.setPen(Qt::NoPen);
    for (const Box &b : shapes())
        p.fillRect(b.rect, b.fill);
    p.end();
    return image;
}

QString colourText(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

QString svg()
{
    QString s;
    const auto num = [](double v) { return QString::number(v, 'g', 6); };
    s += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                        "viewBox=\"0 0 16 16\">\n");
    s += QStringLiteral("  <defs>\n    <linearGradient id=\"panel\" x1=\"0\" y1=\"0\" x2=\"16\" y2=\"0\" "
                        "gradientUnits=\"userSpaceOnUse\">\n");
    s += QStringLiteral("      <stop offset=\"0\" stop-color=\"%1\"/>\n").arg(colourText(Teal));
    s += QStringLiteral("      <stop offset=\"%1\" stop-color=\"%2\"/>\n").arg(num(CyanAt), colourText(Cyan));
    s += QStringLiteral("      <stop offset=\"1\" stop-color=\"%1\"/>\n").arg(colourText(Teal));
    s += QStringLiteral("    </linearGradient>\n  </defs>\n");
    s += QStringLiteral("  <rect x=\"0.5\" y=\"0.5\" width=\"15\" height=\"15\" rx=\"%1\" fill=\"url(#panel)\" "
                        "stroke=\"%2\" stroke-width=\"0.5\"/>\n")
             .arg(num(PanelRadius), colourText(Edge));
    for (const Box &b : shapes()) {
        s += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                 .arg(num(b.rect.x()), num(b.rect.y()), num(b.rect.width()), num(b.rect.height()),
                      colourText(b.fill));
    }
    s += QStringLiteral("</svg>\n");
    return s;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeicon OUTDIR\n");
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        const QString path = out.filePath(dir + QStringLiteral("/orlo.png"));
        if (!out.mkpath(dir) || !render(size).save(path, "PNG")) {
            std::fprintf(stderr, "makeicon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const QString svgDir = QStringLiteral("hicolor/scalable/apps");
    const QString svgPath = out.filePath(svgDir + QStringLiteral("/orlo.svg"));
    if (!out.mkpath(svgDir) || !writeFile(svgPath, svg().toUtf8())) {
        std::fprintf(stderr, "makeicon: cannot write %s\n", qPrintable(svgPath));
        return 1;
    }
    return 0;
}
