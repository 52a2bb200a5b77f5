// Makes a database of N rows by 6 columns (1,000,000 unless told), runs a text report with two
// break levels and three totals through kelvo, and sqlite3 -list writing the same query to a
// file; prints the time and peak memory of each and their ratios. Then writes the same report as a
// PDF, from the full data set and from a tenth of it, so that the two peaks show whether memory
// grows with the row count.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// One child process's wall time, CPU time, peak memory and raw wait status.
struct Measure
{
    double seconds = 0;
    // ru_utime and ru_stime are summed, so a run spread over several cores can show more CPU
    // seconds than wall seconds.
    double cpuSeconds = 0; ///< user and system time: what the run costs on a busy machine
    // ru_maxrss, which on Linux is in kilobytes. wait4 reports it for the one child waited on.
    long peakKb = 0;
    // The raw status from wait4, not an exit code. Any nonzero value, a signal included, counts as
    // failure in main.
    int status = 0;
};

// Runs the program with args, optionally sending its stdout to a file, and measures it from fork
// to exit.
Measure runProcess(const QString &program, const QStringList &args, const QString &stdoutFile)
{
    // store owns the 8-bit copies of every argument. argv is filled only after store is complete,
    // so no reallocation can move the bytes its pointers refer to.
    std::vector<QByteArray> store;
    store.push_back(program.toLocal8Bit());
    for (const QString &a : args)
        store.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : store)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    // The clock starts before fork, so the time includes creating the process and exec.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    // In the child, stdout is redirected before exec, so the program writes straight into the
    // file. An empty stdoutFile keeps the parent's stdout.
    if (pid == 0) {
        if (!stdoutFile.isEmpty()) {
            const int fd = open(stdoutFile.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, STDOUT_FILENO);
            close(fd);
        }
        // execv takes no search path, so program must be a path. findExecutable and
        // applicationDirPath both give one.
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the parent's atexit handlers and Qt state
        // copied into the child, and 127 makes the status nonzero.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Measure m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakKb = usage.ru_maxrss;
    // Seconds and microseconds are summed separately. The microseconds may exceed 1e6 together,
    // which the division still handles.
    m.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                   + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    m.status = status;
    return m;
}

// Fills the table in one transaction with one prepared insert, with journal and sync off, so that
// making the data costs as little as possible.
void makeDatabase(const QString &path, long rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toLocal8Bit().constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE TABLE sales ( id INTEGER, region TEXT, rep TEXT, qty INTEGER, price REAL, amount REAL );",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO sales VALUES (?,?,?,?,?,?)", -1, &insert, nullptr);
    // A fixed seed makes every run produce the same rows. Unsigned arithmetic wraps, so the
    // generator never overflows.
    unsigned seed = 7;
    // The rows fall into at most 10 regions. For example, 1,000,000 rows give perRegion 100001,
    // and row index 999999 lands in region 9. With 0 rows, perRegion is 1 and the loop never runs.
    const long perRegion = rows / 10 + 1;
    for (long i = 0; i < rows; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int region = int(i / perRegion);
        // Within a region, rep runs 0 to 9 in insertion order. For example, index 150000 gives
        // region 1 and (49999 * 10) / 100001 = 4, so "Rep 1-4". Rows are therefore stored in break
        // order, and "select * from sales" needs no sort.
        const int rep = int((i % perRegion) * 10 / perRegion);
        const std::string regionName = "Region " + std::to_string(region);
        const std::string repName = "Rep " + std::to_string(region) + "-" + std::to_string(rep);
        // seed >> 8 fits in 24 bits and stays positive, so qty is 1 to 50. price is 0.00 to 99.99.
        const int qty = int(seed >> 8) % 50 + 1;
        const double price = double((seed >> 4) % 10000) / 100.0;
        sqlite3_bind_int64(insert, 1, i + 1);
        // SQLITE_TRANSIENT makes sqlite copy the text, because regionName and repName are
        // destroyed at the end of each iteration.
        sqlite3_bind_text(insert, 2, regionName.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, repName.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, qty);
        sqlite3_bind_double(insert, 5, price);
        sqlite3_bind_double(insert, 6, qty * price);
        sqlite3_step(insert);
        // Resetting lets the one prepared statement be bound and stepped again for the next row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // atol yields 0 for a non-numeric argument, which makes an empty table.
    const long rows = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    // The report runtime is expected in this program's own folder. The shell must be on the search
    // path.
    const QString kelvo = QCoreApplication::applicationDirPath() + QStringLiteral("/kelvo");
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (!QFile::exists(kelvo) || shell.isEmpty()) {
        std::fprintf(stderr, "needs kelvo beside this program and sqlite3 on the search path\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.db3"));
    std::printf("making %ld rows...\n", rows);
    std::fflush(stdout);
    makeDatabase(db, rows);

    const QString query = QStringLiteral("select * from sales");
    // One report definition line per entry. Index 1 is the database path, which the small report
    // later replaces.
    const QStringList lines{
        QStringLiteral("bench"), db, query, QStringLiteral("1"), QStringLiteral("70"), QStringLiteral("55"),
        QStringLiteral("60"), QStringLiteral("100"), QStringLiteral("66"), QStringLiteral("1"),
        QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("3"),
        // heading
        QStringLiteral("2"), QStringLiteral("Benchmark report"),
        // breaks: rep (level 1), region (level 2)
        QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"),
        // totals: qty, price, amount
        QStringLiteral("4"), QStringLiteral("40"), QStringLiteral("   ,   0"),
        QStringLiteral("5"), QStringLiteral("50"), QStringLiteral("   ,   0.  "),
        QStringLiteral("6"), QStringLiteral("64"), QStringLiteral("   ,   ,   0.  -"),
        // columns
        QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("      0"),
        QStringLiteral("2"), QStringLiteral("9"), QString(),
        QStringLiteral("3"), QStringLiteral("20"), QString(),
        QStringLiteral("4"), QStringLiteral("40"), QStringLiteral("   ,   0"),
        QStringLiteral("5"), QStringLiteral("50"), QStringLiteral("   ,   0.  "),
        QStringLiteral("6"), QStringLiteral("64"), QStringLiteral("   ,   ,   0.  -")};
    const QString rpt = dir.filePath(QStringLiteral("bench.rpt"));
    {
        QFile f(rpt);
        f.open(QIODevice::WriteOnly);
        // Lines end in CR LF, and the last line ends in one too.
        f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }

    // Warm the page cache for both, then measure each twice and keep the better run.
    runProcess(shell, {QStringLiteral("-list"), db, query}, dir.filePath(QStringLiteral("shell.txt")));
    Measure k, s;
    // Each program runs twice, alternating, and the faster run of each is kept whole, with its
    // memory and status from the same run.
    for (int i = 0; i < 2; ++i) {
        const Measure km = runProcess(kelvo, {QStringLiteral("-o"), dir.filePath(QStringLiteral("report.txt")), rpt}, {});
        const Measure sm = runProcess(shell, {QStringLiteral("-list"), db, query}, dir.filePath(QStringLiteral("shell.txt")));
        if (i == 0 || km.seconds < k.seconds)
            k = km;
        if (i == 0 || sm.seconds < s.seconds)
            s = sm;
    }
    // Only the runtime's status is checked. A failed shell run would only skew the ratios.
    if (k.status != 0) {
        std::fprintf(stderr, "kelvo failed (status %d)\n", k.status);
        return 1;
    }
    std::printf("rows:                 %ld (6 columns, 2 break levels, 3 totals)\n", rows);
    std::printf("kelvo:                %7.2f s  peak %6.1f MB  report %lld bytes\n", k.seconds, k.peakKb / 1024.0,
                static_cast<long long>(QFile(dir.filePath(QStringLiteral("report.txt"))).size()));
    std::printf("sqlite3 -list:        %7.2f s  peak %6.1f MB  output %lld bytes\n", s.seconds, s.peakKb / 1024.0,
                static_cast<long long>(QFile(dir.filePath(QStringLiteral("shell.txt"))).size()));
    std::printf("time ratio:           %7.2f\n", k.seconds / s.seconds);
    // Both peaks come from ru_maxrss of separate children, so the ratio compares whole processes.
    std::printf("memory ratio:         %7.2f\n", double(k.peakKb) / double(s.peakKb));
    std::fflush(stdout);

    // The PDF: every report page a page of the file, streamed to it as the pages are finished.
    auto pdfRun = [&](const QString &report, const QString &pdf) {
        const Measure m = runProcess(kelvo, {QStringLiteral("-o"), pdf, report}, {});
        if (m.status != 0)
            std::fprintf(stderr, "kelvo PDF failed (status %d)\n", m.status);
        return m;
    };
    const Measure p = pdfRun(rpt, dir.filePath(QStringLiteral("report.pdf")));
    // With fewer than 10 rows, tenth is 0 and the small database holds an empty table.
    const long tenth = rows / 10;
    const QString smallDb = dir.filePath(QStringLiteral("small.db3"));
    makeDatabase(smallDb, tenth);
    QStringList smallLines = lines;
    // Only the database line changes, so both PDF runs use the same query, breaks, totals and
    // columns.
    smallLines[1] = smallDb;
    const QString smallRpt = dir.filePath(QStringLiteral("small.rpt"));
    {
        QFile f(smallRpt);
        f.open(QIODevice::WriteOnly);
        f.write((smallLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }
    const Measure ps = pdfRun(smallRpt, dir.filePath(QStringLiteral("small.pdf")));
    // Nothing is printed for the PDF runs unless both succeeded. pdfRun has already reported which
    // one failed.
    if (p.status != 0 || ps.status != 0)
        return 1;
    std::printf("kelvo PDF:            %7.2f s (cpu %.2f s)  peak %6.1f MB  report %lld bytes\n", p.seconds,
                p.cpuSeconds, p.peakKb / 1024.0,
                static_cast<long long>(QFile(dir.filePath(QStringLiteral("report.pdf"))).size()));
    std::printf("kelvo PDF, %ld rows: %7.2f s (cpu %.2f s)  peak %6.1f MB  report %lld bytes\n", tenth,
                ps.seconds, ps.cpuSeconds, ps.peakKb / 1024.0, static_cast<long long>(QFile(dir.filePath(QStringLiteral("small.pdf"))).size()));
    // The full run has ten times the rows of the small one. A ratio near 1 means the peak does not
    // rise with the rows, and one near 10 means it rises in step.
    std::printf("PDF memory, all rows over a tenth: %5.2f\n", double(p.peakKb) / double(ps.peakKb));
    return 0;
}
