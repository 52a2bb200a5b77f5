#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include "platform/ports.h"
#include "runtime/kelvo.h"
#include "runtime/pdfoutput.h"

namespace {

/// Opens a file with the desktop's default application through xdg-open.
class DesktopLauncher final : public LauncherPort
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    bool ShellOpen(const QString &path) override
    {
        return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // Past the file-size limit a write fails with a message (exit 4) instead of killing the run.
    std::signal(SIGXFSZ, SIG_IGN);
    // A PDF is drawn with the GUI classes, on no display; every other output needs only the core.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (argumentsAskForPdf(arguments)) {
        useHeadlessPlatform();
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);

    DesktopLauncher launcher;
    KelvoEnv env;
    env.out = &out;
    env.err = &err;
    env.errIsTerminal = isatty(STDERR_FILENO);
    env.outIsTerminal = isatty(STDOUT_FILENO);
    env.launcher = &launcher;
    SystemClock clock;
    env.clock = clock.now();
    env.now = reportDateTime(qgetenv("SOURCE_DATE_EPOCH"), env.clock);
    const int code = runKelvo(QCoreApplication::arguments().mid(1), env);
    // Everything meant for standard output was flushed and checked by the run itself.
    out.flush();
    return code;
}
