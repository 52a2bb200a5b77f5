// Times RunQry for ".schema" on a database of 1,000 tables beside a direct run of the shell on the
// same input, and prints both with their ratio.
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/ports.h"
#include "shellsql/queryrunner.h"

namespace {

// Sends RunQry's messages to stderr, so the timed runs never wait on a dialog.
class QuietMessages final : public MessagePort
{
public:
    void showMessage(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
};

// The time covers starting sqlite3 as well as running it. Input comes from the file, output
// truncates the file each run, and waitForFinished(-1) waits with no time limit.
double directRun(const QString &shell, const QString &db, const QString &input, const QString &output)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardInputFile(input);
    p.setStandardOutputFile(output, QIODevice::Truncate);
    p.start(shell, {db});
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A run count given as 0, negative or non-numeric is raised to 1 by std::max.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        std::fprintf(stderr, "sqlite3 not found\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("tables.db3"));
    {
        // Wrapping all 1,000 CREATE TABLE statements in one transaction commits them once, not
        // once per table.
        QByteArray sql = "BEGIN;\n";
        for (int t = 1; t <= 1000; ++t)
            sql += "CREATE TABLE t" + QByteArray::number(t) + " ( id INTEGER, name TEXT, qty INTEGER, price NUMERIC );\n";
        sql += "COMMIT;\n";
        QProcess p;
        // The SQL is fed to the shell on standard input, and closing the write channel ends its
        // session.
        p.start(shell, {db});
        p.waitForStarted();
        p.write(sql);
        p.closeWriteChannel();
        p.waitForFinished(-1);
    }

    SystemClock clock;
    QuietMessages messages;
    QueryRunner runner(clock, messages, dir.path());
    runner.QryText = QStringLiteral(".schema");
    const QString input = dir.filePath(QStringLiteral("direct.sql"));
    {
        QFile f(input);
        f.open(QIODevice::WriteOnly);
        // The direct run gets the same query text, ending in CR LF.
        f.write(".schema\r\n");
    }

    // One warm-up of each, then alternate so that both see the same machine.
    runner.RunQry(db);
    directRun(shell, db, input, dir.filePath(QStringLiteral("direct.txt")));
    double runQryMs = 0, directMs = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        // Only RunQry falls inside this timer. directRun times itself, including its process
        // start.
        runner.RunQry(db);
        runQryMs += t.nsecsElapsed() / 1e6;
        directMs += directRun(shell, db, input, dir.filePath(QStringLiteral("direct.txt")));
    }
    // The two totals become per-run averages over the same number of runs.
    runQryMs /= runs;
    directMs /= runs;
    // The output size is read from the file RunQry last wrote, in its work folder.
    const qint64 outBytes = QFile(runner.workFile(runner.QryOutFil)).size();
    std::printf("schema of 1000 tables, %d runs each, %lld bytes of output\n", runs, static_cast<long long>(outBytes));
    std::printf("RunQry:        %8.2f ms\n", runQryMs);
    std::printf("sqlite3 alone: %8.2f ms\n", directMs);
    // A ratio above 1 means RunQry took longer than the shell alone.
    std::printf("ratio:         %8.2f\n", runQryMs / directMs);
    return 0;
}
