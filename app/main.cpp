#include <QApplication>
#include <QStringList>

#include "app/cmdline.h"
#include "designer/kelvowindow.h"
#include "designer/qtports.h"
#include "platform/programfolder.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(programTitle());

    // The command line is one text of comma-separated tokens, as the process received it.
    const QString commandLine = QCoreApplication::arguments().mid(1).join(u' ');
    const StartupArgs args = parseStartupArgs(commandLine, programFolder());

    QtMessagePort messages;
    QtFileDialogPort dialogs;
    SystemClock clock;
    QtLauncherPort launcher;
    QtTrayPort tray;
    KelvoPorts ports;
    ports.messages = &messages;
    ports.dialogs = &dialogs;
    ports.clock = &clock;
    ports.launcher = &launcher;
    ports.tray = &tray;

    Kelvo window(ports);
    messages.setOwner(&window);
    dialogs.setOwner(&window);
    window.load();
    window.applyStartupArgs(args);
    window.show();
    // Closing the window by the window system ends the program too.
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    return app.exec();
}
