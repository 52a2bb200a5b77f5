#include "designer/kelvowindow.h"

#include <QLabel>
#include <QPalette>
#include <QPixmap>

#include "designer/qtports.h"

Kelvo::Kelvo(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(programTitle());
    resize(640, 170);
}

void Kelvo::applyStartupArgs(const StartupArgs &args)
{
    if (!args.picturePath.isEmpty()) {
        const QPixmap picture(args.picturePath);
        if (!picture.isNull()) {
            QPalette pal = palette();
            pal.setBrush(QPalette::Window, picture);
            setPalette(pal);
            setAutoFillBackground(true);
        }
    }
    if (args.labelColour) {
        const quint32 c = quint32(*args.labelColour);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        setPalette(pal);
    }
}
