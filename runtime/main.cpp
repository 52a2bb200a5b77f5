#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include "platform/ports.h"
#include "runtime/kelvo.h"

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
    QCoreApplication app(argc, argv);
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
    env.now = reportDateTime(qgetenv("SOURCE_DATE_EPOCH"), QDateTime::currentDateTime());
    const int code = runKelvo(QCoreApplication::arguments().mid(1), env);
    // Everything meant for standard output was flushed and checked by the run itself.
    out.flush();
    return code;
}
