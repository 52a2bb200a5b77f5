#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtMath>

/// Layout positions and sizes are given in twips, 1440 to the inch: 15 to a pixel at 96 dpi.
/// Every conversion goes through here, scaled for the screen's real dots per inch.
class Twips
{
public:
    static void setDpi(qreal dpi) { s_dpi = dpi > 0 ? dpi : 96.0; }
    static qreal dpi() { return s_dpi; }

    static int px(int twips) { return qRound(twips * s_dpi / 1440.0); }
    static int fromPx(int px) { return qRound(px * 1440.0 / s_dpi); }
    static QRect rect(int left, int top, int width, int height)
    {
        return QRect(px(left), px(top), px(width), px(height));
    }
    static QPoint point(int left, int top) { return QPoint(px(left), px(top)); }
    static QSize size(int width, int height) { return QSize(px(width), px(height)); }

private:
    static inline qreal s_dpi = 96.0;
};
