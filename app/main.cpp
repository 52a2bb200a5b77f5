#include <QApplication>
#include <QStringList>

#include "app/cmdline.h"
#include "designer/kelvowindow.h"
#include "platform/programfolder.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlo Columnar Report Generator"));

    // The command line is one text of comma-separated tokens, as the process received it.
    const QString commandLine = QCoreApplication::arguments().mid(1).join(u' ');
    const StartupArgs args = parseStartupArgs(commandLine, programFolder());

    Kelvo window;
    window.applyStartupArgs(args);
    window.show();
    return app.exec();
}
