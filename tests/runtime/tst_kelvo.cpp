/*
 * Runs the kelvo report runtime on report files and data sets made in a temporary folder, then
 * checks its exit codes, messages and printed lines. Design writes a report file and initTestCase
 * fills shop.db3 once. kelvo() calls runKelvoHere in this process with a fixed report date, and
 * report() sends the result to standard output so lines() and at() can compare it. Tests share
 * m_dir and fixed file names, so they overwrite each other's files. The rows use exit code 1 for
 * usage, 2 for faults in the report file or its layout, 3 for data faults and 4 for output faults.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

#include <QProcess>

#include "fakes/kelvorun.h"
#include "fakes/sqlitefixture.h"
#include "platform/ports.h"
#include "runtime/csvreader.h"
#include "runtime/datasource.h"
#include "runtime/kelvo.h"

using namespace SqliteFixture;

namespace {

/// A report design, written as the designer writes report files.
struct Design
{
    // Without -o the output goes beside the report file, named by the last path part of this name
    // plus .txt, or .htm for HTML. An empty name falls back to the report file's own name.
    QString name = QStringLiteral("t");
    // A bare name is found in the report file's folder. A .csv file is read as a table named after
    // the file, so people.csv gives the table people.
    QString dataSet = QStringLiteral("shop.db3");
    // A query that begins with html` makes HTML output. The default sorts by region and then rep,
    // which most break tests rely on.
    QString query = QStringLiteral("select * from sales order by region, rep, id");
    // These are numeric settings kept as text: the first page number, the columns of the page
    // number and date (0 prints none), lines per page, line width, page length and detail spacing.
    // 9999 for lines and length keeps a run on one page.
    QString pgStart = QStringLiteral("1");
    QString pgNoPos = QStringLiteral("0");
    QString datePos = QStringLiteral("0");
    QString linPg = QStringLiteral("9999");
    QString linWid = QStringLiteral("60");
    QString pgLen = QStringLiteral("9999");
    QString detSpace = QStringLiteral("1");
    QList<QStringList> headings; // spacing, text
    QList<QStringList> breaks;   // field, spacing
    QList<QStringList> totals;   // field, position, edit word
    QList<QStringList> columns;  // field, position, edit word

    // The fixed settings come first, then the four counts in the order headings, columns, breaks,
    // totals. Each row then adds one line per string, so good.columns {{"1","1","  0"}} adds a
    // count of 1 and three lines.
    QByteArray bytes() const
    {
        QStringList lines{name, dataSet, query, pgStart, pgNoPos, datePos, linPg, linWid, pgLen, detSpace,
                          QString::number(headings.size()), QString::number(columns.size()),
                          QString::number(breaks.size()), QString::number(totals.size())};
        // The rows follow in a different order from their counts: headings, breaks, totals, then
        // columns.
        for (const QList<QStringList> *section : {&headings, &breaks, &totals, &columns})
            for (const QStringList &row : *section)
                lines += row;
        // Every line, the last one too, ends with CR LF, and the text is written as UTF-8.
        return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    }
};

/// Records what the runtime asked the desktop to open.
class FakeLauncher final : public LauncherPort
{
public:
    // Reports success without starting anything.
    bool startDetached(const QString &, const QStringList &) override { return true; }
    // A launcher passed to kelvo() stands for a run with no terminal. Each path the runtime asks
    // the desktop to open, the output or a message page, is recorded in order.
    bool ShellOpen(const QString &path) override
    {
        opened << path;
        return true;
    }
    QStringList opened;
};

struct Run
{
    // Stays -1 until kelvo() copies in the runtime's exit code.
    int code = -1;
    QString out;
    QString err;
};

/// A line of the report: texts at 1-based positions, trailing blanks cut.
QString at(std::initializer_list<std::pair<int, QString>> items)
{
    // Worked: {{1,"Id"},{5,"x"}} grows the line to 5 characters, puts "Id" at 1-2 and "x" at 5,
    // and gives "Id  x". Later items overwrite earlier ones where they overlap.
    QString line;
    for (const auto &[pos, text] : items) {
        if (line.size() < pos - 1 + text.size())
            line.resize(pos - 1 + text.size(), u' ');
        line.replace(pos - 1, text.size(), text);
    }
    // Trailing blanks are cut, even those passed as part of the last text, so expected lines
    // compare with output lines that end without blanks.
    while (line.endsWith(u' '))
        line.chop(1);
    return line;
}

} // namespace

class TestKelvo : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole test object and is removed when it is destroyed. It holds every
    // report, data set and output that the tests make.
    QTemporaryDir m_dir;
    QString m_pageFolder; ///< where pages for a user without a terminal go, for the run
    QDateTime m_clock;    ///< the clock's time for the run

    // Creates or empties the named file in m_dir, writes the bytes and returns the full path for
    // kelvo() to use.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

    // now fixes the report date, so expected heading lines can hold it on any day. pageFolder and
    // clock are empty unless a test has set the members for one run.
    Run kelvo(const QStringList &args, LauncherPort *launcher = nullptr)
    {
        KelvoEnv env;
        env.launcher = launcher;
        env.now = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
        env.pageFolder = m_pageFolder;
        env.clock = m_clock;
        const KelvoRun run = runKelvoHere(args, env);
        Run r;
        r.code = run.code;
        r.out = QString::fromUtf8(run.out);
        r.err = QString::fromUtf8(run.err);
        return r;
    }

    // "-o -" sends the report to standard output, which arrives in Run.out. The design is written
    // to t.rpt unless another name is given.
    Run report(const Design &d, const QString &file = QStringLiteral("t.rpt"))
    {
        return kelvo({QStringLiteral("-o"), QStringLiteral("-"), write(file, d.bytes())});
    }

    // Worked: "a\n\nb\n" gives "a", "", "b". Only the empty piece after the final newline is
    // dropped, so blank report lines are kept.
    static QStringList lines(const QString &out)
    {
        QStringList l = out.split(u'\n');
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }

private slots:
    void initTestCase()
    {
        // This runs once for all tests, and many expected lines depend on these rows. sales has
        // six rows over two regions; the last rep holds markup, which the escaping tests need and
        // which sorts before capital letters. cities has four fields and a 35-character city name
        // for the width tests.
        run(m_dir.filePath(QStringLiteral("shop.db3")),
            "CREATE TABLE sales ( id INTEGER, region TEXT, rep TEXT, qty INTEGER, amount NUMERIC );\n"
            "INSERT INTO sales VALUES (1, 'East', 'Adams', 2, 10.50), (2, 'East', 'Adams', 3, 1.25),"
            " (3, 'East', 'Baker', 1, 100), (4, 'West', 'Hill', 5, 7.00), (5, 'West', 'Hill', 1, 0.05),"
            " (6, 'West', '<script>alert(1)</script>', 2, 3);\n"
            "CREATE TABLE cities ( id INTEGER, city TEXT, code TEXT, amount REAL );\n"
            "INSERT INTO cities VALUES (1, 'Chicago/Wheeling/Prospect Palwaukee', 'PWK', 56411.2),"
            " (2, 'Peoria', 'PIA', 12.5);\n");
    }

    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("reportFile"); // written to bad.rpt when not empty
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Each variant below differs from good in one field. notDb names bad.rpt itself as its
        // data set, a text file rather than a database. badField asks for field 9 of a five-field
        // table.
        Design good;
        good.columns = {{"1", "1", "  0"}};
        Design noData = good;
        noData.dataSet = QStringLiteral("missing.db3");
        Design notDb = good;
        notDb.dataSet = QStringLiteral("bad.rpt");
        Design badQuery = good;
        badQuery.query = QStringLiteral("select * from nowhere");
        Design badField = good;
        badField.columns = {{"9", "1", ""}};
        Design writes = good;
        writes.query = QStringLiteral("delete from sales");
        Design twoStatements = good;
        twoStatements.query = QStringLiteral("select * from sales; delete from sales");
        QTest::newRow("no arguments") << QStringList{} << QByteArray() << 1 << "no report file given";
        QTest::newRow("unknown option") << QStringList{"--bogus", "x.rpt"} << QByteArray() << 1 << "Unknown option 'bogus'";
        QTest::newRow("-o without path") << QStringList{"x.rpt", "-o"} << QByteArray() << 1 << "Missing value after '-o'";
        QTest::newRow("-o twice") << QStringList{"-o", "-", "-o", "b.txt", "bad.rpt"} << good.bytes() << 1
                                  << "-o given more than once";
        QTest::newRow("two report files") << QStringList{"bad.rpt", "other.rpt"} << good.bytes() << 1
                                          << "one report file at a time";
        QTest::newRow("empty report path") << QStringList{""} << QByteArray() << 1 << "the report file name is empty";
        QTest::newRow("folder as report") << QStringList{"."} << QByteArray() << 2 << "is a folder, not a report file";
        QTest::newRow("data set as report") << QStringList{"shop.db3"} << QByteArray() << 2 << "shop.db3 line ";
        QTest::newRow("missing report") << QStringList{"missing.rpt"} << QByteArray() << 2 << "no such report file";
        QTest::newRow("truncated report") << QStringList{"bad.rpt"} << QByteArray("a\r\nb\r\nc\r\n") << 2
                                          << "bad.rpt line 4: the file ends before a line that its counts call for "
                                             "(report files end their lines with CR LF)";
        QTest::newRow("missing data set") << QStringList{"bad.rpt"} << noData.bytes() << 3 << "does not exist";
        QTest::newRow("not a database") << QStringList{"bad.rpt"} << notDb.bytes() << 3 << "is not a SQLite database";
        QTest::newRow("query error") << QStringList{"bad.rpt"} << badQuery.bytes() << 3
                                     << "line 3: query error: no such table: nowhere";
        QTest::newRow("field number") << QStringList{"bad.rpt"} << badField.bytes() << 3
                                      << "column row 1: field 9 is not a field of table sales, which has 5 fields";
        QTest::newRow("query that writes") << QStringList{"bad.rpt"} << writes.bytes() << 3 << "would change the data set";
        QTest::newRow("two statements") << QStringList{"bad.rpt"} << twoStatements.bytes() << 3 << "more than one statement";
        for (const char *q : {"attach database 'made-by-attach.db' as e", "savepoint s",
                              "pragma writable_schema = 1", "begin", "analyze",
                              "select * from sales where id = (select 1 from pragma_writable_schema)"}) {
            Design guarded = good;
            guarded.query = QString::fromLatin1(q);
            QTest::newRow(q) << QStringList{"bad.rpt"} << guarded.bytes() << 3 << "a report only reads";
        }
        // The folder in this path does not exist, so the output cannot be created.
        QTest::newRow("output not writable") << QStringList{"bad.rpt", "-o", "/nonexistent/folder/out.txt"}
                                             << good.bytes() << 4 << "cannot write /nonexistent/folder/out.txt";
        // In-process, without the GUI classes, a PDF is refused rather than crashing on the fonts.
        QTest::newRow("PDF without the GUI classes") << QStringList{"bad.rpt", "-o", "out.pdf"} << good.bytes() << 4
                                                     << "PDF output needs the runtime started as a program";
        // Success puts text on standard output and nothing on standard error, which the slot
        // checks for code 0.
        QTest::newRow("help") << QStringList{"--help"} << QByteArray() << 0 << "";
        QTest::newRow("version") << QStringList{"--version"} << QByteArray() << 0 << "";
    }
    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, reportFile);
        QFETCH(int, code);
        QFETCH(QString, message);
        if (!reportFile.isEmpty())
            write(QStringLiteral("bad.rpt"), reportFile);
        // Names ending in .rpt or .db3, and ".", become paths in m_dir, so "missing.rpt" names an
        // absent file there. Other arguments, such as "-" and "b.txt", stay as given.
        for (QString &a : args) {
            if (a.endsWith(QLatin1String(".rpt")) || a == QLatin1String(".") || a.endsWith(QLatin1String(".db3")))
                a = m_dir.filePath(a);
        }
        const Run r = kelvo(args);
        QCOMPARE(r.code, code);
        if (code == 0) {
            QVERIFY(r.err.isEmpty());
            QVERIFY(!r.out.isEmpty());
        } else {
            QVERIFY2(r.err.contains(message), qPrintable(r.err));
            // Every message, usage or fault, starts with the program's name.
            QVERIFY(r.err.startsWith(QStringLiteral("kelvo: ")));
            // One line says what is wrong; a usage error adds only the pointer to --help.
            QCOMPARE(r.err.count(u'\n'), code == 1 ? 2 : 1);
        }
    }

    // A data set that is not a readable database says so, and nothing blocks.
    void dataSetsThatCannotBeRead_data()
    {
        // Pipes and the folder are made under the data set's name just before the run; the locked
        // case locks shop.db3 instead.
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("message");
        QTest::newRow("pipe") << "pipe.db3" << "is not a regular file";
        QTest::newRow("pipe as csv") << "pipe.csv" << "is not a regular file";
        QTest::newRow("folder") << "folder.db3" << "is a folder";
        QTest::newRow("locked") << "shop.db3" << "is locked by another program";
        QTest::newRow("attach on a csv data set") << "people2.csv" << "a report only reads";
    }
    void dataSetsThatCannotBeRead()
    {
        QFETCH(QString, dataSet);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(dataSet);
        Design d;
        d.dataSet = dataSet;
        d.columns = {{"1", "1", ""}};
        sqlite3 *locker = nullptr;
        // mkfifo makes a named pipe. Opening a pipe for reading waits for a writer, so a run that
        // opened it would hang instead of exiting with 3.
        if (dataSet.startsWith(QLatin1String("pipe")))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (dataSet.startsWith(QLatin1String("folder")))
            QVERIFY(QDir(m_dir.path()).mkpath(dataSet));
        if (QTest::currentDataTag() == QLatin1String("locked")) {
            // A second connection holds an exclusive transaction with an uncommitted insert
            // through the whole run, so the runtime finds the file locked.
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &locker), SQLITE_OK);
            QCOMPARE(sqlite3_exec(locker, "BEGIN EXCLUSIVE; INSERT INTO cities VALUES (9, 'x', 'x', 1);", nullptr, nullptr, nullptr),
                     SQLITE_OK);
        }
        // CSV data sets are also queried through SQLite, so an attach query must be refused there
        // too. The checks below look for the attached file in both m_dir and the current folder.
        if (dataSet == QLatin1String("people2.csv")) {
            write(dataSet, "name\r\nAnn\r\n");
            d.query = QStringLiteral("attach database 'made-by-attach.db' as e");
        }
        const Run r = report(d);
        if (locker) {
            // The rollback drops the insert, so shop.db3 keeps its rows for later tests.
            sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(locker);
        }
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("made-by-attach.db"))));
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("made-by-attach.db"))));
        // The pipe, folder or CSV is removed so that mkfifo and mkpath succeed when the test runs
        // again. remove() takes files and pipes, and rmdir() takes the folder.
        if (dataSet != QLatin1String("shop.db3"))
            QDir(m_dir.path()).remove(dataSet) || QDir(m_dir.path()).rmdir(dataSet);
    }

    // The report never replaces the report file or the data set it was made from.
    void outputIsNeverAnInput()
    {
        Design d;
        d.name = QStringLiteral("sales");
        d.columns = {{"1", "1", "  0"}};
        const QByteArray bytes = d.bytes();
        // The report file is named sales.txt and the design is named sales, so the default output
        // would be the report file itself.
        const QString rpt = write(QStringLiteral("sales.txt"), bytes);
        Run r = kelvo({rpt});
        QCOMPARE(r.code, 4);
        QVERIFY2(r.err.contains(QStringLiteral("one of its own inputs")), qPrintable(r.err));
        QFile f(rpt);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);

        const QString db = m_dir.filePath(QStringLiteral("shop.db3"));
        // The data set's bytes are read before the run and compared afterwards, to show that
        // nothing was written to it.
        const QByteArray before = [&] { QFile g(db); g.open(QIODevice::ReadOnly); return g.readAll(); }();
        // "/./" spells the data set's path another way. A plain text compare would miss it, so the
        // refusal shows the paths are compared after resolving.
        r = kelvo({QStringLiteral("-o"), m_dir.path() + QStringLiteral("/./shop.db3"), write(QStringLiteral("t.rpt"), bytes)});
        QCOMPARE(r.code, 4);
        QVERIFY2(r.err.contains(QStringLiteral("one of its own inputs")), qPrintable(r.err));
        QFile g(db);
        QVERIFY(g.open(QIODevice::ReadOnly));
        QCOMPARE(g.readAll(), before);
    }

    // A NUL ends the report's name: the output is named by what stands before it.
    void nulInTheReportName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("output");
        // A NUL inside the name cuts it to "sal". A NUL at the start leaves the name empty, so the
        // output takes the report file's name and nul.rpt gives nul.txt.
        QTest::newRow("inside") << QStringLiteral("sal") + QChar(0) + QStringLiteral("es") << "sal.txt";
        QTest::newRow("first") << QString(QChar(0)) + QStringLiteral("sales") << "nul.txt";
    }
    void nulInTheReportName()
    {
        QFETCH(QString, name);
        QFETCH(QString, output);
        // Any Qt warning during the run fails the test, so the NUL has to be handled without a
        // warning from Qt.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        Design d;
        d.name = name;
        d.columns = {{"1", "1", "  0"}};
        const Run r = kelvo({write(QStringLiteral("nul.rpt"), d.bytes())});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.err.isEmpty());
        QVERIFY(QFile::exists(m_dir.filePath(output)));
    }

    // Failed writes to standard output or past the file-size limit end the run with exit 4.
    void failedWritesExitFour_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("message");
        // After -c, $0 is the program and $1 the report file. exec replaces the shell, so the exit
        // code seen is the runtime's own.
        QTest::newRow("standard output full") << "exec \"$0\" -o - \"$1\" > /dev/full"
                                              << "cannot write to standard output: no space left on the device";
        QTest::newRow("output device full") << "exec \"$0\" -o /dev/full \"$1\""
                                            << "cannot write /dev/full: no space left on the device";
        // Going past the file-size limit sends SIGXFSZ, whose default action kills the process.
        // The slot still expects a normal exit with code 4.
        QTest::newRow("file-size limit") << "ulimit -f 1; exec \"$0\" -o \"$1.txt\" \"$1\""
                                         << "the file-size limit was reached";
    }
    void failedWritesExitFour()
    {
        QFETCH(QString, shell);
        QFETCH(QString, message);
        Design d;
        // The recursive query yields 5000 rows, so the report grows well past a one-block limit
        // and fails partway through.
        d.query = QStringLiteral("with recursive n(id) as (select 1 union all select id + 1 from n where id < 5000) "
                                 "select id from n");
        d.columns = {{"1", "1", "      0"}};
        const QString rpt = write(QStringLiteral("long.rpt"), d.bytes());
        QProcess p;
        p.start(QStringLiteral("sh"), {QStringLiteral("-c"), shell, QStringLiteral(KELVO_BIN), rpt});
        // The run may take up to a minute before the test gives up.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 4);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(!QFile::exists(rpt + QStringLiteral(".txt"))); // no half-written report is left
    }

    void csvHeaderNamesAreMadeUnique_data()
    {
        QTest::addColumn<QByteArrayList>("header");
        QTest::addColumn<QStringList>("names");
        // A name that repeats one already seen, in any case, takes the next free _N counted from 2
        // for that name. "a", "A", "a" give "a", "A_2", "a_3", and a_2 already taken pushes the
        // third "a" to a_3. An empty name becomes "column" plus its 1-based place, and blanks
        // around names are trimmed.
        QTest::newRow("repeats in any case") << QByteArrayList{"a", "A", "a"} << QStringList{"a", "A_2", "a_3"};
        QTest::newRow("suffix already taken") << QByteArrayList{"a", "a_2", "a"} << QStringList{"a", "a_2", "a_3"};
        QTest::newRow("empty names") << QByteArrayList{"", " x ", ""} << QStringList{"column1", "x", "column3"};
        // The third name "b_2" was already given out to the second "b", so it gets its own suffix:
        // b_2_2.
        QTest::newRow("taken later") << QByteArrayList{"b", "b", "b_2"} << QStringList{"b", "b_2", "b_2_2"};
    }
    void csvHeaderNamesAreMadeUnique()
    {
        QFETCH(QByteArrayList, header);
        QFETCH(QStringList, names);
        QList<CsvReader::Field> fields;
        for (const QByteArray &h : header)
            fields.append({h, false});
        QCOMPARE(uniqueColumnNames(fields), names);
    }

    void manyEqualCsvHeaderNames()
    {
        // Making 50,000 equal names unique once took cubic time: hours, not a moment.
        QList<CsvReader::Field> fields(50'000, CsvReader::Field{"x", false});
        const QStringList names = uniqueColumnNames(fields);
        QCOMPARE(names.size(), fields.size());
        QCOMPARE(names.last(), QStringLiteral("x_50000"));
        // The set is as large as the list, so no two names are equal.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    }

    void helpNamesEveryExitCode()
    {
        const Run r = kelvo({QStringLiteral("--help")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("Usage: kelvo [options] REPORT.rpt\n")));
        for (const char *option : {"--output <path>", "--check", "--version"})
            QVERIFY2(r.out.contains(QLatin1String(option)), option);
        // Each code from 0 to 4 must stand at the start of a line after two blanks and before two
        // more, as in the help's table of codes.
        for (int code = 0; code <= 4; ++code)
            QVERIFY2(r.out.contains(QStringLiteral("\n  %1  ").arg(code)), qPrintable(r.out));
    }

    void pagesCarryHeadingsNumbersAndDates_data()
    {
        QTest::addColumn<QString>("detSpace");
        QTest::addColumn<QStringList>("expected");
        // Worked for single spacing: the "Sales" heading with spacing 2 adds a blank line, "Id
        // Rep" adds one more line, and two detail rows make the 5 lines per page. Two blank lines
        // then pad the page to 7. The page number starts at 7 and rises by one on each page.
        const QString head1 = at({{1, "Sales"}, {20, "7"}, {30, "03/04/2026"}});
        const QString head2 = at({{1, "Sales"}, {20, "8"}, {30, "03/04/2026"}});
        const QString cols = QStringLiteral("Id  Rep");
        auto row = [](const char *id, const char *rep) { return at({{1, id}, {5, rep}}); };
        QTest::newRow("single spacing")
            << "1"
            << QStringList{head1, "", cols, row("  1", "Adams"), row("  2", "Adams"), "", "",
                           head2, "", cols, row("  3", "Baker"), row("  4", "Hill"), "", "",
                           QString(head1).replace(u'7', u'9'), "", cols, row("  5", "Hill"), row("  6", "<script>alert(1)</script>")};
        QTest::newRow("double spacing is not carried over")
            << "2"
            << QStringList{head1, "", cols, row("  1", "Adams"), "", "", "",
                           head2, "", cols, row("  2", "Adams"), "", "", ""};
    }
    void pagesCarryHeadingsNumbersAndDates()
    {
        QFETCH(QString, detSpace);
        QFETCH(QStringList, expected);
        Design d;
        d.query = QStringLiteral("select * from sales order by id");
        d.pgStart = QStringLiteral("7");
        d.pgNoPos = QStringLiteral("20");
        d.datePos = QStringLiteral("30");
        d.linPg = QStringLiteral("5");
        d.pgLen = QStringLiteral("7");
        d.detSpace = detSpace;
        d.headings = {{"2", "Sales"}, {"1", "Id  Rep"}};
        // The id, field 1, prints at position 1 through "  0", and the rep, field 3, prints at
        // position 5 as text.
        d.columns = {{"1", "1", "  0"}, {"3", "5", ""}};
        const Run r = report(d);
        QCOMPARE(r.code, 0);
        const QStringList got = lines(r.out);
        // Only the first expected lines are compared, since the double-spacing row lists just two
        // pages. With single spacing the count is two padded pages of 7 lines plus a last page of
        // 5.
        QCOMPARE(got.mid(0, expected.size()), expected);
        // Every page but the last is padded to the page length.
        if (detSpace == QLatin1String("1"))
            QCOMPARE(got.size(), 7 + 7 + 5);
    }

    void breaksPrintFootingsAndTotals()
    {
        Design d;
        d.query = QStringLiteral("select * from sales where id <= 5 order by region, rep, id");
        d.breaks = {{"3", "1"}, {"2", "2"}}; // rep is level 1, region level 2
        // Totals sum fields 4 and 5 into the same positions as their detail columns.
        d.totals = {{"4", "20", "   0"}, {"5", "26", "     0.  "}};
        d.columns = {{"2", "1", ""}, {"3", "8", ""}, {"4", "20", "   0"}, {"5", "26", "     0.  "}};
        const Run r = report(d);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // A footing shows only the break field of its own level, in that field's column, then its
        // totals. After one blank it adds one "*" per level, and the grand total gets three.
        // Worked: the amount word runs from 26 to 34, so the asterisks start at 36. The first
        // region adds up to 2+3+1 = 6 and 10.50+1.25+100.00 = 111.75. The region break's spacing
        // of 2 gives the blank line after each region footing.
        const QStringList expected{
            at({{1, "East"}, {8, "Adams"}, {20, "   2"}, {26, "    10.50"}}),
            at({{1, "East"}, {8, "Adams"}, {20, "   3"}, {26, "     1.25"}}),
            at({{8, "Adams"}, {20, "   5"}, {26, "    11.75"}, {36, "*"}}),
            at({{1, "East"}, {8, "Baker"}, {20, "   1"}, {26, "   100.00"}}),
            // Both levels change at once: the minor footing, then the major one.
            at({{8, "Baker"}, {20, "   1"}, {26, "   100.00"}, {36, "*"}}),
            at({{1, "East"}, {20, "   6"}, {26, "   111.75"}, {36, "**"}}),
            "",
            at({{1, "West"}, {8, "Hill"}, {20, "   5"}, {26, "     7.00"}}),
            at({{1, "West"}, {8, "Hill"}, {20, "   1"}, {26, "      .05"}}),
            at({{8, "Hill"}, {20, "   6"}, {26, "     7.05"}, {36, "*"}}),
            at({{1, "West"}, {20, "   6"}, {26, "     7.05"}, {36, "**"}}),
            "",
            at({{20, "  12"}, {26, "   118.80"}, {36, "***"}}),
        };
        QCOMPARE(lines(r.out), expected);
    }

    void oneRowGroupAndEmptyResult()
    {
        Design d;
        d.headings = {{"1", "Report"}};
        d.breaks = {{"2", "1"}};
        d.totals = {{"4", "10", "  0"}};
        d.columns = {{"2", "1", ""}, {"4", "10", "  0"}};
        d.query = QStringLiteral("select * from sales where id = 3");
        Run r = report(d);
        // A group of one row still gets its own footing and the grand total. The asterisks start
        // at 14, one blank after the total's places 10-12.
        QCOMPARE(lines(r.out), (QStringList{"Report", at({{1, "East"}, {10, "  1"}}),
                                            at({{1, "East"}, {10, "  1"}, {14, "*"}}), at({{10, "  1"}, {14, "**"}})}));
        d.query = QStringLiteral("select * from sales where id > 100");
        r = report(d);
        QCOMPARE(r.code, 0);
        // With no rows there are no detail lines and no group footings; only the heading and the
        // grand total's asterisks remain.
        QCOMPARE(lines(r.out), (QStringList{"Report", at({{14, "**"}})})); // a zero total prints blank
        d.totals = {{"4", "10", "  0-"}, {"4", "15", ""}};
        r = report(d);
        // "  0-" prints the zero total as blanks, while a total with no edit word prints "0" at
        // 15. The asterisks follow at 17, one blank after it.
        QCOMPARE(lines(r.out), (QStringList{"Report", at({{15, "0"}, {17, "**"}})}));
    }

    void totalsMatchSqliteGroupBy()
    {
        // 500 rows of mixed whole and decimal amounts over a few regions.
        QByteArray sql = "CREATE TABLE t ( id INTEGER, region TEXT, qty INTEGER, amount REAL );\nBEGIN;\n";
        quint32 seed = 12345;
        // The generator starts from a fixed seed, so every run builds the same 500 rows. The shift
        // drops the low 8 bits of each step.
        auto rnd = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
        for (int i = 1; i <= 500; ++i) {
            const char *regions[] = {"A", "B", "C", "D"};
            // Quantities fall between -500 and 1499. Amounts have a whole part below 10000 and two
            // fraction digits padded with a zero, so 5 gives .05 rather than .5.
            sql += QStringLiteral("INSERT INTO t VALUES (%1, '%2', %3, %4.%5);\n")
                       .arg(i)
                       .arg(QLatin1String(regions[rnd() % 4]))
                       .arg(int(rnd() % 2000) - 500)
                       .arg(rnd() % 10000)
                       .arg(rnd() % 100, 2, 10, QLatin1Char('0'))
                       .toUtf8();
        }
        sql += "COMMIT;\n";
        const QString db = m_dir.filePath(QStringLiteral("totals.db3"));
        run(db, sql);

        Design d;
        d.dataSet = db;
        d.query = QStringLiteral("select * from t order by region");
        d.breaks = {{"2", "1"}};
        // Both edit words put the minus after the digits: the quantity word has no decimals and
        // the amount word has two.
        d.totals = {{"3", "10", "         0-"}, {"4", "25", "           0.  -"}};
        d.columns = {{"2", "1", ""}};
        const Run r = report(d);
        QCOMPARE(r.code, 0);
        QStringList footings;
        for (const QString &line : lines(r.out)) {
            // Only footing lines end in "*", since detail lines end in the region text.
            // simplified() folds the column gaps into single blanks so the figures line up with
            // SQLite's list output.
            if (line.endsWith(u'*'))
                footings << line.simplified();
        }
        // SQLite's own group sums serve as the reference, laid out like the footings: group, sums
        // and asterisks split by single blanks.
        const QString expected = QString::fromUtf8(run(db, ".mode list\n.separator ' '\n"
                                                           "select region, sum(qty), printf('%.2f', sum(amount)) || ' *'"
                                                           " from t group by region order by region;\n"
                                                           "select sum(qty), printf('%.2f', sum(amount)) || ' **' from t;\n"));
        QStringList want;
        for (QString line : expected.split(u'\n', Qt::SkipEmptyParts)) {
            // The edit words print a trailing minus; SQLite a leading one.
            QStringList words = line.split(u' ');
            for (QString &w : words) {
                // The minus moves to the end first, then a leading "0." loses its zero to match
                // zero suppression. So "-0.35" becomes "0.35-" and then ".35-".
                if (w.startsWith(u'-'))
                    w = w.mid(1) + u'-';
                if (w.startsWith(QLatin1String("0.")))
                    w = w.mid(1);
            }
            want << words.join(u' ');
        }
        QCOMPARE(footings, want);
    }

    // Whole numbers are summed exactly past 64 bits; a total that 128 bits cannot hold prints as
    // "#" with a warning rather than as a wrong figure.
    void wholeNumberTotalsStayExact_data()
    {
        // The column v has no declared type, so SQLite keeps each value as given, text included.
        // The runtime has to read whole numbers from text as well, blanks around them too.
        QTest::addColumn<QByteArray>("rows");     // (g, v) values for the INSERT
        QTest::addColumn<QString>("edit");        // the total's edit word
        QTest::addColumn<QStringList>("footings"); // "group:figure", group empty for the grand total
        QTest::addColumn<QString>("warning");
        const QString commas = QStringLiteral("   ,   ,   ,   ,   ,   ,   ,  0-");
        // The figure as that edit word prints it: right-aligned, the minus in the last place.
        auto edited = [&commas](const QString &digits, bool negative) {
            // QString::arg with a positive width right-aligns the digits in all but the last
            // place, and the sign or a blank takes that last place.
            return QStringLiteral("%1%2").arg(digits, int(commas.size()) - 1).arg(QChar(negative ? u'-' : u' '));
        };
        // Worked: group b is the largest qint64 plus 1, one past that type. Group c is twice
        // -9223372036854775807 plus 5, which is -18446744073709551609. The grand total,
        // 18014398509481986 + 9223372036854775808 - 18446744073709551609, is -9205357638345293815.
        QTest::newRow("groups and grand total past 64 bits")
            << QByteArray("('a', 9007199254740993), ('a', 9007199254740993), ('b', 9223372036854775807), ('b', 1),"
                          " ('c', -9223372036854775807), ('c', -9223372036854775807), ('c', 5)")
            << commas
            << QStringList{"a:" + edited("18,014,398,509,481,986", false), "b:" + edited("9,223,372,036,854,775,808", false),
                           "c:" + edited("18,446,744,073,709,551,609", true), ":" + edited("9,205,357,638,345,293,815", true)}
            << "";
        QTest::newRow("past 64 bits and back")
            << QByteArray("('a', 9223372036854775807), ('a', 1), ('a', -9223372036854775807)") << "" << QStringList{"a:1", ":1"}
            << "";
        QTest::newRow("most negative and beyond")
            << QByteArray("('a', -9223372036854775807 - 1), ('a', -1)") << ""
            << QStringList{"a:-9223372036854775809", ":-9223372036854775809"} << "";
        QTest::newRow("whole numbers held as text beyond 64 bits")
            << QByteArray("('a', 9223372036854775807), ('a', '9223372036854775808'), ('a', ' 170141183460469231731687303715884105727 '),"
                          " ('a', '-170141183460469231731687303715884105727')")
            << "" << QStringList{"a:18446744073709551615", ":18446744073709551615"} << "";
        QTest::newRow("beyond 128 bits prints as #")
            << QByteArray("('a', '170141183460469231731687303715884105727'), ('a', '170141183460469231731687303715884105727')")
            << QString(44, u' ') + u'0' << QStringList{"a:" + QString(45, u'#'), ":" + QString(45, u'#')}
            << "total row 1 (field 2 v): 2 numbers did not fit its 45 characters and print as \"#\"";
    }
    void wholeNumberTotalsStayExact()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, edit);
        QFETCH(QStringList, footings);
        QFETCH(QString, warning);
        const QString db = m_dir.filePath(QStringLiteral("big.db3"));
        // Each row starts from a fresh file, so the table holds only that row's values.
        QFile::remove(db);
        run(db, "CREATE TABLE b ( g TEXT, v );\nINSERT INTO b VALUES " + rows + ";\n");
        Design d;
        d.dataSet = db;
        d.linWid = QStringLiteral("80");
        d.query = QStringLiteral("select * from b order by rowid");
        d.breaks = {{"1", "1"}};
        d.totals = {{"2", "5", edit}};
        d.columns = {{"1", "1", "  "}};
        const Run r = report(d);
        QCOMPARE(r.code, 0);
        QStringList expected;
        for (const QString &f : footings) {
            // section() splits "group:figure" at the first colon, and an empty group marks the
            // grand total.
            const QString group = f.section(u':', 0, 0), figure = f.section(u':', 1);
            // The expected footing puts the group at 1 and the figure at 5, then one blank and "*"
            // for the group or "**" for the grand total.
            expected << at({{1, group}, {5, figure}, {5 + int(figure.size()) + 1, QString(group.isEmpty() ? 2 : 1, u'*')}});
        }
        QStringList got;
        for (const QString &line : lines(r.out))
            if (line.endsWith(u'*'))
                got << line;
        QCOMPARE(got, expected);
        if (warning.isEmpty())
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        else
            QVERIFY2(r.err.contains(warning), qPrintable(r.err));
    }

    void csvDataSet()
    {
        // The rows hold a quoted comma, a doubled quote, a negative number, a quoted line break
        // and an empty last field.
        write(QStringLiteral("people.csv"), "name,city,score\r\n"
                                            "\"Smith, Jane\",Leeds,12.5\r\n"
                                            "\"O\"\"Neill\",Bath,7\r\n"
                                            "Ann,Leeds,-1\r\n"
                                            "\"Multi\nline\",York,\r\n");
        Design d;
        d.dataSet = QStringLiteral("people.csv");
        d.query = QStringLiteral("select * from people order by city, name");
        d.breaks = {{"2", "1"}};
        d.totals = {{"3", "20", "   0. -"}};
        d.columns = {{"1", "1", ""}, {"2", "13", ""}, {"3", "20", "   0. -"}};
        const Run r = report(d);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Worked: rows sort by city and then name. The "   0. -" word gives one decimal, so Leeds
        // adds 12.5 + -1 = 11.5 and the grand total is 7 + 11.5 = 18.5. The quoted line break
        // prints as a blank. The empty score prints nothing on its detail line, and its group
        // total prints as .0. Since r.out is compared whole, the report has no other lines.
        const QStringList expected{
            at({{1, "O\"Neill"}, {13, "Bath"}, {20, "   7.0"}}),
            at({{13, "Bath"}, {20, "   7.0"}, {28, "*"}}),
            at({{1, "Ann"}, {13, "Leeds"}, {20, "   1.0-"}}),
            at({{1, "Smith, Jane"}, {13, "Leeds"}, {20, "  12.5"}}),
            at({{13, "Leeds"}, {20, "  11.5"}, {28, "*"}}),
            at({{1, "Multi line"}, {13, "York"}}),
            at({{13, "York"}, {20, "    .0"}, {28, "*"}}),
            at({{20, "  18.5"}, {28, "**"}}),
        };
        QCOMPARE(r.out, expected.join(u'\n') + u'\n');
    }

    // A CSV field is stored as a number only when it reads as one plainly; a zero before another
    // digit marks a code ("007", "010"), which stays text, as do quoted fields.
    void csvFieldsAreTypedByTheirText_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored");
        QTest::newRow("zero") << QByteArray("0") << "integer" << "0";
        QTest::newRow("whole number") << QByteArray("42") << "integer" << "42";
        QTest::newRow("negative whole number") << QByteArray("-17") << "integer" << "-17";
        QTest::newRow("fraction below one") << QByteArray("0.5") << "real" << "0.5";
        QTest::newRow("negative fraction") << QByteArray("-0.25") << "real" << "-0.25";
        QTest::newRow("point first") << QByteArray(".75") << "real" << "0.75";
        QTest::newRow("exponent") << QByteArray("1.5e3") << "real" << "1500.0";
        QTest::newRow("code 007") << QByteArray("007") << "text" << "007";
        QTest::newRow("code 010") << QByteArray("010") << "text" << "010";
        QTest::newRow("negative code") << QByteArray("-010") << "text" << "-010";
        QTest::newRow("code with a point") << QByteArray("00.5") << "text" << "00.5";
        QTest::newRow("code 010.5") << QByteArray("010.5") << "text" << "010.5";
        QTest::newRow("plus sign") << QByteArray("+5") << "text" << "+5";
        QTest::newRow("quoted number") << QByteArray("\"12\"") << "text" << "12";
        QTest::newRow("words") << QByteArray("ten") << "text" << "ten";
        QTest::newRow("empty") << QByteArray("") << "null" << "";
    }
    void csvFieldsAreTypedByTheirText()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, type);
        QFETCH(QString, stored);
        DataSource source;
        QString error;
        // DataSource is opened directly, without a report, on a CSV with LF line ends; the table
        // takes its name, typed, from the file.
        QVERIFY2(source.open(write(QStringLiteral("typed.csv"), "id,v\n1," + field + "\n"), &error), qPrintable(error));
        sqlite3_stmt *stmt = source.prepare(QStringLiteral("select typeof(v), v from typed"), &error);
        QVERIFY2(stmt, qPrintable(error));
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        // sqlite3_column_text returns a null pointer for NULL, and fromUtf8 turns that into an
        // empty string, which is the "" expected for the empty field.
        const QString gotType = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        const QString gotValue = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        sqlite3_finalize(stmt);
        QCOMPARE(gotType, type);
        QCOMPARE(gotValue, stored);
    }

    // A column's field number counts the fields of its table as the designer lists them, whatever
    // order the query selects them in, for tables as sqlite3 and the tools around it write them.
    void fieldNumbersFollowTheTablesListing_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QString>("table");
        const QByteArray rows = "INSERT INTO %1 VALUES (1, 'pen', 3), (2, 'ink', 5);\n";
        // %2 becomes the CSV's path. The table name is given quoted and goes into the query as
        // written.
        QTest::newRow("made by .import --csv") << QByteArray(".import --csv %2 shop\n") << "\"shop\"";
        QTest::newRow("several lines") << "CREATE TABLE m (\n  id INTEGER,\n  item TEXT,\n  qty INTEGER\n);\n" + rows
                                       << "m";
        QTest::newRow("no blank after the paren") << "CREATE TABLE s(id INTEGER, item TEXT, qty INTEGER);\n" + rows
                                                  << "s";
        QTest::newRow("quoted names") << "CREATE TABLE q (\"id\" INTEGER, [item] TEXT, `qty` INT);\n" + rows << "q";
        QTest::newRow("constraints")
            << "CREATE TABLE c (\n  id INTEGER PRIMARY KEY,\n  item TEXT NOT NULL CHECK (item <> ''),\n"
               "  qty INTEGER DEFAULT (1),\n  UNIQUE (item, qty)\n) STRICT;\n" + rows
            << "c";
    }
    void fieldNumbersFollowTheTablesListing()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QString, table);
        const QString csv = write(QStringLiteral("listing.csv"), "id,item,qty\n1,pen,3\n2,ink,5\n");
        // The file is named by the table's second character when the name is longer than one,
        // which skips the quote in "shop". Both "shop" and s map to listing-s.db3, so the file is
        // removed before each row.
        const QString db = m_dir.filePath(QStringLiteral("listing-%1.db3").arg(table.at(table.size() > 1 ? 1 : 0)));
        QFile::remove(db);
        run(db, sql.replace("%1", table.toUtf8()).replace("%2", csv.toUtf8()));
        Design d;
        d.dataSet = db;
        // Worked: the query selects qty, item, id, but the columns ask for fields 3, 2 and 1 of
        // the table's listing, which are qty, item and id. So the first line is 3, pen, 1.
        // Numbering by query order would put the id first.
        d.query = QStringLiteral("select qty, item, id from %1 order by id").arg(table);
        d.columns = {{"3", "1", ""}, {"2", "10", ""}, {"1", "20", ""}};
        const Run r = report(d);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(lines(r.out), (QStringList{at({{1, "3"}, {10, "pen"}, {20, "1"}}), at({{1, "5"}, {10, "ink"}, {20, "2"}})}));
    }

    void htmlEscapesDataValues()
    {
        Design d;
        d.name = QStringLiteral("web");
        d.query = QStringLiteral("html`select * from sales where id = 6");
        // With html` the heading rows are written as markup, unescaped. The output goes beside the
        // report as web.htm.
        d.headings = {{"1", "<html><head><title>web</title></head><body ><b>Web</b><pre>"}};
        d.columns = {{"3", "1", ""}, {"5", "40", " 0.  "}};
        const QString rpt = write(QStringLiteral("web.rpt"), d.bytes());
        const Run r = kelvo({rpt});
        QCOMPARE(r.code, 0);
        QFile f(m_dir.filePath(QStringLiteral("web.htm")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file starts with a UTF-8 byte-order mark, and the runtime adds a meta charset right
        // after <head>.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF<html><head><meta charset=\"utf-8\"><title>web</title></head><body ><b>Web</b><pre>\n"));
        const QString html = QString::fromUtf8(bytes);
        QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
        // The rep value holding markup appears only escaped, so the data cannot add tags to the
        // page.
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(html.endsWith(QStringLiteral("</pre></body></html>\n")));

        // Without heading rows the runtime writes a page of its own.
        d.headings.clear();
        d.name = QStringLiteral("A & B");
        const Run bare = kelvo({QStringLiteral("-o"), QStringLiteral("-"), write(QStringLiteral("web2.rpt"), d.bytes())});
        // The page the runtime writes escapes the name in its title, so "&" becomes "&amp;".
        QVERIFY(bare.out.contains(QStringLiteral("<title>A &amp; B</title></head><body><pre>")));
    }

    // Report files from the old 8-bit platform hold Windows-1252; the report is UTF-8 throughout.
    void reportsAreUtf8Throughout_data()
    {
        QTest::addColumn<bool>("html");
        QTest::newRow("text") << false;
        QTest::newRow("html") << true;
    }
    void reportsAreUtf8Throughout()
    {
        QFETCH(bool, html);
        Design d;
        d.query = QStringLiteral("select 'Zoë' as name");
        if (html) {
            d.query.prepend(QStringLiteral("html`"));
            d.headings = {{"1", "<b>Title</b><pre>"}};
        }
        // A heading in Windows-1252 bytes ("Café €", and 0x81, which it leaves undefined), then
        // a data value in UTF-8.
        d.headings.append(QStringList{"1", "HEADMARK"});
        d.columns = {{"1", "1", ""}};
        // The marker is swapped in after bytes(), which encodes UTF-8 and so cannot give these
        // single bytes.
        const QByteArray bytes = d.bytes().replace("HEADMARK", "Caf\xE9 \x80 \x81");
        const QString rpt = write(QStringLiteral("cp1252.rpt"), bytes);
        const Run r = kelvo({QStringLiteral("-o"), QStringLiteral("-"), rpt});
        QCOMPARE(r.code, 0);
        QVERIFY2(QByteArray(r.out.toUtf8()).isValidUtf8(), qPrintable(r.out));
        // The undefined byte becomes the replacement character U+FFFD, and the defined ones become
        // their characters.
        QVERIFY2(r.out.contains(QStringLiteral("Café € \uFFFD")), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("Zoë")));
        QCOMPARE(r.out.contains(QStringLiteral("<meta charset=\"utf-8\">")), html);
    }

    // Lines ending in LF alone (as editors here write them) read as lines; output as with CR LF.
    void lfOnlyReportFile()
    {
        Design d;
        d.headings = {{"1", "Sales"}};
        d.columns = {{"1", "1", "  0"}, {"3", "5", ""}};
        // The same design written with CR LF gives the output that the LF-only file must match.
        const Run crlf = report(d, QStringLiteral("crlf.rpt"));
        QCOMPARE(crlf.code, 0);
        QByteArray bytes = d.bytes();
        bytes.replace("\r\n", "\n");
        const Run r = kelvo({QStringLiteral("-o"), QStringLiteral("-"), write(QStringLiteral("lf.rpt"), bytes)});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, crlf.out);
    }

    void outputGoesBesideTheReport()
    {
        Design d;
        // Even with "../" parts, the output lands in the report file's folder as escape.txt.
        d.name = QStringLiteral("../../escape");
        d.columns = {{"1", "1", "  0"}};
        const QString rpt = write(QStringLiteral("named.rpt"), d.bytes());
        QCOMPARE(kelvo({rpt}).code, 0);
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("escape.txt"))));
        d.name.clear();
        write(QStringLiteral("unnamed.rpt"), d.bytes());
        // unnamed.rpt is in the same folder as rpt, so its path is made from rpt's folder.
        QCOMPARE(kelvo({rpt.left(rpt.lastIndexOf(u'/')) + QStringLiteral("/unnamed.rpt")}).code, 0);
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("unnamed.txt"))));
    }

    // Every value keeps to its column: text is cut, a number that does not fit prints as "#",
    // and each affected column or total gets one warning while the report still comes out.
    void valuesKeepToTheirWidths_data()
    {
        QTest::addColumn<QList<QStringList>>("columns");
        QTest::addColumn<QList<QStringList>>("totals");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("warnings");
        // Worked: the city field at 1 gets positions 1-10 and a blank at 11 before the next column
        // at 12, so it is cut to 10 characters.
        QTest::newRow("text cut before the next column")
            << QList<QStringList>{{"2", "1", ""}, {"3", "12", ""}} << QList<QStringList>{}
            << QStringList{"Chicago/Wh PWK", "Peoria     PIA"}
            << QStringList{"column row 1 (field 2 city): 1 text value longer than its 10 characters was cut "
                           "(the longest has 35)"};
        // The nine-character edit word at 25 would reach 33, but the line ends at 30, so six "#"
        // print.
        QTest::newRow("number cut by the line width")
            << QList<QStringList>{{"3", "1", ""}, {"4", "25", "  ,  0.  "}} << QList<QStringList>{}
            << QStringList{"PWK                     ######", "PIA                     ######"}
            << QStringList{"column row 2 (field 4 amount): 2 numbers did not fit its 6 characters and print as \"#\""};
        // A number without an edit word gets the room up to the blank before the next column, here
        // 4 places. 56411.2 does not fit in 4, while 12.5 does.
        QTest::newRow("number without edit word wider than its room")
            << QList<QStringList>{{"4", "1", ""}, {"3", "6", ""}} << QList<QStringList>{}
            << QStringList{"#### PWK", "12.5 PIA"}
            << QStringList{"column row 1 (field 4 amount): 1 number did not fit its 4 characters"};
        // "  0" has three places: 56411.2 overflows, and 12.5 rounds half away from zero to 13.
        // The total, 56423.7, overflows its four places.
        QTest::newRow("edit word too small, total too")
            << QList<QStringList>{{"4", "1", "  0"}} << QList<QStringList>{{"4", "10", "   0"}}
            << QStringList{"###", " 13", "         #### *"}
            << QStringList{"column row 1 (field 4 amount): 1 number did not fit its 3 characters",
                           "total row 1 (field 4 amount): 1 number did not fit its 4 characters"};
        // The later column is written over the earlier one: the code fills 5-7 inside the city's
        // 10 places. The code column, with no edit word and nothing after it, spans up to the line
        // width at 30.
        QTest::newRow("overlapping columns")
            << QList<QStringList>{{"2", "1", "          "}, {"3", "5", ""}} << QList<QStringList>{}
            << QStringList{"ChicPWK/Wh", "PeorPIA"}
            << QStringList{"column row 2 (field 3) overlaps column row 1 (field 2): positions 5-30 and 1-10",
                           "column row 1 (field 2 city): 1 text value longer than its 10 characters was cut"};
        // Worked: 56411.20 + 12.50 = 56423.70 for the total. The first line is wider than 30, so
        // the slot raises the width to 60.
        QTest::newRow("everything fits")
            << QList<QStringList>{{"2", "1", ""}, {"4", "37", "  ,  0.  "}} << QList<QStringList>{{"4", "37", "  ,  0.  "}}
            << QStringList{at({{1, "Chicago/Wheeling/Prospect Palwaukee"}, {37, "56,411.20"}}), at({{1, "Peoria"}, {37, "    12.50"}}),
                           at({{37, "56,423.70"}, {47, "*"}})}
            << QStringList{};
    }
    void valuesKeepToTheirWidths()
    {
        QFETCH(QList<QStringList>, columns);
        QFETCH(QList<QStringList>, totals);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, warnings);
        Design d;
        d.query = QStringLiteral("select * from cities order by id");
        d.linWid = QStringLiteral("30");
        // Each row runs at width 30 unless its first expected line is longer.
        if (expected.first().size() > 30)
            d.linWid = QStringLiteral("60");
        d.columns = columns;
        d.totals = totals;
        const Run r = report(d);
        QCOMPARE(r.code, 0);
        QCOMPARE(lines(r.out), expected);
        const QStringList got = lines(r.err);
        QCOMPARE(got.size(), warnings.size());
        // Warnings must come in the listed order, one per line, each marked as a warning.
        for (qsizetype i = 0; i < warnings.size(); ++i) {
            QVERIFY2(got.at(i).startsWith(QStringLiteral("kelvo: warning: ")), qPrintable(got.at(i)));
            QVERIFY2(got.at(i).contains(warnings.at(i)), qPrintable(got.at(i)));
        }
    }

    void warningsReachAUserWithoutTerminal()
    {
        Design d;
        d.name = QStringLiteral("narrow");
        d.query = QStringLiteral("select * from cities order by id");
        d.columns = {{"2", "1", ""}, {"3", "12", ""}};
        FakeLauncher launcher;
        // With no terminal, the runtime opens the report and then a page that lists the warnings,
        // so two paths are recorded with the report first.
        QCOMPARE(kelvo({write(QStringLiteral("narrow.rpt"), d.bytes())}, &launcher).code, 0);
        QCOMPARE(launcher.opened.size(), 2);
        QCOMPARE(launcher.opened.first(), m_dir.filePath(QStringLiteral("narrow.txt")));
        QFile page(launcher.opened.last());
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(page.readAll().contains("column row 1 (field 2 city): 1 text value longer than its 10 characters"));
        page.remove();

        // Overlapping columns are named on the page too, though no value was cut or lost.
        d.columns = {{"3", "1", "       "}, {"1", "5", "  0"}};
        launcher.opened.clear();
        QCOMPARE(kelvo({write(QStringLiteral("narrow.rpt"), d.bytes())}, &launcher).code, 0);
        QCOMPARE(launcher.opened.size(), 2);
        QFile overlapPage(launcher.opened.last());
        QVERIFY(overlapPage.open(QIODevice::ReadOnly));
        QVERIFY(overlapPage.readAll().contains("column row 2 (field 1) overlaps column row 1 (field 3): positions 5-7 and 1-7"));
        overlapPage.remove();
    }

    // Pages for a user without a terminal go to one folder; a run started so removes the pages
    // that earlier runs left there once they are old, and nothing else.
    void oldPagesAreRemovedWhenTheNextRunStarts()
    {
        // Each page is written, flushed, and then dated back by ageSeconds from now. The name
        // kelvo-error-*.htm marks a page as the runtime's own.
        QTemporaryDir pages;
        const QDateTime now = QDateTime::currentDateTime();
        auto leave = [&](const QString &name, qint64 ageSeconds) {
            const QString path = pages.filePath(name);
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<html></html>\n");
            QVERIFY(f.flush()); // a later flush would set the time again
            QVERIFY(f.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        };
        leave(QStringLiteral("kelvo-error-Aa1Bb2.htm"), 24 * 3600);
        leave(QStringLiteral("kelvo-error-Cc3Dd4.htm"), 30); // a run a moment ago: the desktop may still open it
        leave(QStringLiteral("notes.htm"), 24 * 3600);       // not a page of the runtime
        // m_clock is set to the same now used for the file times, so the runtime measures ages
        // against that same moment.
        m_pageFolder = pages.path();
        m_clock = now;
        Design d;
        d.name = QStringLiteral("narrowpages");
        d.query = QStringLiteral("select * from cities order by id");
        d.columns = {{"2", "1", ""}, {"3", "12", ""}};
        FakeLauncher launcher;
        const int code = kelvo({write(QStringLiteral("narrowpages.rpt"), d.bytes())}, &launcher).code;
        // Both are cleared before any check, because a failing QCOMPARE returns from the slot and
        // would leave them set for later tests.
        m_pageFolder.clear();
        m_clock = QDateTime();
        QCOMPARE(code, 0);
        QVERIFY(!QFile::exists(pages.filePath(QStringLiteral("kelvo-error-Aa1Bb2.htm"))));
        QVERIFY(QFile::exists(pages.filePath(QStringLiteral("kelvo-error-Cc3Dd4.htm"))));
        QVERIFY(QFile::exists(pages.filePath(QStringLiteral("notes.htm"))));
        // This run's own page is in the folder and stays for the desktop to open.
        QCOMPARE(launcher.opened.size(), 2);
        QCOMPARE(QFileInfo(launcher.opened.last()).absolutePath(), QDir(pages.path()).absolutePath());
        QVERIFY(QFile::exists(launcher.opened.last()));
    }

    // --check names each fault's row on a line of its own; the exit code tells the kind.
    void checkFindsEachFault_data()
    {
        QTest::addColumn<QByteArray>("design");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        Design base;
        // base fits: the code prints at 1 and the amount's nine-character word at 10-18, inside a
        // width of 30.
        base.query = QStringLiteral("select * from cities order by id");
        base.linWid = QStringLiteral("30");
        base.columns = {{"3", "1", ""}, {"4", "10", "  ,  0.  "}};
        QTest::newRow("fits") << base.bytes() << 0 << "";
        Design d = base;
        d.columns = {{"4", "1", "  ,  0.  "}, {"3", "5", ""}};
        // The amount takes 1-9 and the code from 5 to the line width at 30.
        QTest::newRow("number column over a text column")
            << d.bytes() << 2 << "column row 2 (field 3) overlaps column row 1 (field 4): positions 5-30 and 1-9";
        d = base;
        d.breaks = {{"2", "1"}};
        // The total has no position given and meets the break's label on positions 1-4.
        d.totals = {{"1", "", "   0"}};
        QTest::newRow("total over the break's label")
            << d.bytes() << 2 << "total row 1 (field 1) is written over the label of break row 1 (field 2): positions 1-4";
        d = base;
        d.columns = {{"3", "1", ""}, {"4", "25", "  ,  0.  "}};
        // Worked: 25 plus 9 characters minus 1 gives 33.
        QTest::newRow("column past the line width") << d.bytes() << 2 << "column row 2 (field 4) runs to position 33, past the line width 30";
        d = base;
        d.columns = {{"3", "1", ""}, {"2", "31", ""}};
        QTest::newRow("column starts past the line width") << d.bytes() << 2 << "column row 2 (field 2) starts at position 31";
        d = base;
        d.breaks = {{"2", "1"}};
        d.totals = {{"4", "22", "  ,  0.  "}};
        // The total fills 22-30. After one blank, the grand total's "**" reaches 33.
        QTest::newRow("footing asterisks") << d.bytes() << 2 << "the footing asterisks run to position 33, past the line width 30";
        d = base;
        d.pgStart = QStringLiteral("100");
        d.pgNoPos = QStringLiteral("29");
        // Page 100 has three digits, so from 29 it ends at 31.
        QTest::newRow("page number") << d.bytes() << 2 << "the page number runs to position 31, past the line width 30";
        d = base;
        d.datePos = QStringLiteral("25");
        // The date takes ten characters, so from 25 it ends at 34.
        QTest::newRow("date") << d.bytes() << 2 << "the date runs to position 34, past the line width 30";
        d = base;
        d.pgNoPos = QStringLiteral("14");
        d.datePos = QStringLiteral("12");
        // The date covers 12-21, so a one-digit page number at 14 or 21 is hidden, while one at 23
        // is clear.
        QTest::newRow("page number under the date")
            << d.bytes() << 2 << "the date (positions 12-21) is written over the page number (positions 14-14)";
        d.pgNoPos = QStringLiteral("21");
        QTest::newRow("page number touching the date's end")
            << d.bytes() << 2 << "the date (positions 12-21) is written over the page number (positions 21-21)";
        d.pgNoPos = QStringLiteral("23");
        QTest::newRow("page number after the date") << d.bytes() << 0 << "";
        d = base;
        d.headings = {{"2", "Title"}, {"1", "Code  Amount"}};
        d.linPg = QStringLiteral("3");
        // "Title" with spacing 2 takes two lines and the column heading one, so 3 heading lines
        // fill all 3 lines of the page.
        QTest::newRow("lines per page") << d.bytes() << 2 << "3 lines per page leave no room for a detail line after the 3 heading lines";
        d = base;
        d.columns = {{"3", "1", ""}, {"4", "10", "  0.00"}};
        QTest::newRow("constant zero in an edit word")
            << d.bytes() << 2 << "column row 2 (field 4): edit word \"  0.00\" has a \"0\" at place 5, after its stop character at place 3";
        d = base;
        d.columns = {{"2", "1", ""}, {"4", "10", "  ,  0.  "}};
        // Layout faults give 2, and faults that only the data show, as here, give 3. The city at 1
        // has 8 places before the blank ahead of the amount at 10.
        QTest::newRow("text longer than its column")
            << d.bytes() << 3 << "column row 1 (field 2 city): 1 text value longer than its 8 characters was cut (the longest has 35)";
        d = base;
        d.columns = {{"3", "1", ""}, {"4", "10", "  0"}};
        QTest::newRow("number too wide for its edit word") << d.bytes() << 3 << "column row 2 (field 4 amount): 1 number did not fit";
        d = base;
        d.columns = {{"3", "1", ""}, {"7", "10", ""}};
        // cities has 4 fields, so field 7 names none.
        QTest::newRow("field number names no column") << d.bytes() << 3 << "column row 2: field 7 is not a field of table cities";
    }
    void checkFindsEachFault()
    {
        QFETCH(QByteArray, design);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run r = kelvo({QStringLiteral("--check"), write(QStringLiteral("fault.rpt"), design)});
        QCOMPARE(r.code, code);
        if (code == 0) {
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
            return;
        }
        // The fault comes first; what the data then show (values cut or printed as "#") may follow.
        const QStringList got = lines(r.err);
        QVERIFY(!got.isEmpty());
        for (const QString &line : got)
            QVERIFY2(line.startsWith(QStringLiteral("kelvo: ") + m_dir.filePath(QStringLiteral("fault.rpt: "))), qPrintable(line));
        QVERIFY2(got.first().contains(message), qPrintable(got.first()));
    }

    // A normal run still writes the report, but says that the date hides the page number.
    void pageNumberUnderTheDateIsWarned()
    {
        Design d;
        d.query = QStringLiteral("select * from cities order by id");
        d.linWid = QStringLiteral("30");
        d.columns = {{"3", "1", ""}};
        d.pgNoPos = QStringLiteral("14");
        d.datePos = QStringLiteral("12");
        // A normal run only warns about what --check would call a fault, and still writes the
        // report with exit code 0.
        const Run r = report(d);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.contains(QStringLiteral("warning: ")) && r.err.contains(QStringLiteral("is written over the page number")),
                 qPrintable(r.err));
    }

    void startedWithoutTerminalOpensTheResult()
    {
        Design d;
        d.name = QStringLiteral("shown");
        d.columns = {{"1", "1", "  0"}};
        FakeLauncher launcher;
        // With no options and a launcher, the finished report is the only thing opened.
        QCOMPARE(kelvo({write(QStringLiteral("shown.rpt"), d.bytes())}, &launcher).code, 0);
        QCOMPARE(launcher.opened, QStringList{m_dir.filePath(QStringLiteral("shown.txt"))});

        d.query = QStringLiteral("select * from nowhere");
        launcher.opened.clear();
        // A failed run opens a page that holds the error message instead.
        QCOMPARE(kelvo({write(QStringLiteral("broken.rpt"), d.bytes())}, &launcher).code, 3);
        QCOMPARE(launcher.opened.size(), 1);
        QFile page(launcher.opened.first());
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(page.readAll().contains("no such table: nowhere"));
        page.remove();

        // With options, the caller reads the terminal: nothing is opened.
        launcher.opened.clear();
        kelvo({QStringLiteral("--check"), m_dir.filePath(QStringLiteral("shown.rpt"))}, &launcher);
        QVERIFY(launcher.opened.isEmpty());

        // Started without any path (nothing saved yet in the designer): a page says so.
        const Run none = kelvo({}, &launcher);
        QCOMPARE(none.code, 1);
        QCOMPARE(launcher.opened.size(), 1);
        QFile saveFirst(launcher.opened.first());
        QVERIFY(saveFirst.open(QIODevice::ReadOnly));
        QVERIFY(saveFirst.readAll().contains("Save the report first"));
        saveFirst.remove();
    }

    // --check writes no output file in any of these runs, as the last check shows.
    void checkValidatesWithoutWriting()
    {
        Design d;
        d.name = QStringLiteral("checked");
        d.breaks = {{"2", "1"}};
        d.columns = {{"1", "1", "  0"}, {"4", "55", "     0.  "}};
        Run r = kelvo({QStringLiteral("--check"), write(QStringLiteral("checked.rpt"), d.bytes())});
        QCOMPARE(r.code, 2);
        // 55 plus 9 characters minus 1 gives 63.
        QVERIFY(r.err.contains(QStringLiteral("column row 2 (field 4) runs to position 63, past the line width 60")));
        // The id takes 1-3 and the quantity word from 3, so they meet at 3.
        d.columns = {{"1", "1", "  0"}, {"4", "3", "   0"}};
        r = kelvo({QStringLiteral("--check"), write(QStringLiteral("checked.rpt"), d.bytes())});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QStringLiteral("overlap")));
        d.columns = {{"1", "1", "  0"}, {"4", "5", "   0"}};
        r = kelvo({QStringLiteral("--check"), write(QStringLiteral("checked.rpt"), d.bytes())});
        QCOMPARE(r.code, 0);
        // A design that fits reports on standard output how many rows it checked.
        QVERIFY(r.out.contains(QStringLiteral("the design fits the data (6 rows)")));
        // Sorted by rep, the regions come out of order: the markup rep sorts before capital
        // letters, so its West row comes before the East rows.
        d.query = QStringLiteral("select * from sales order by rep");
        d.breaks = {{"2", "1"}};
        r = kelvo({QStringLiteral("--check"), write(QStringLiteral("checked.rpt"), d.bytes())});
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains(QStringLiteral("not sorted by break field 2 (region)")), qPrintable(r.err));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("checked.txt"))));
    }

    void unsortedDataWarnsAndStillPrints()
    {
        Design d;
        d.query = QStringLiteral("select * from sales order by id");
        d.breaks = {{"3", "1"}};
        d.columns = {{"1", "1", "  0"}};
        // By id, the reps rise until row 6, whose value begins with "<" and sorts before capital
        // letters. So row 6 is the first row out of order.
        const Run r = report(d);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.contains(QStringLiteral("warning:")) && r.err.contains(QStringLiteral("row 6")), qPrintable(r.err));
    }

    void sourceDateEpoch()
    {
        // Text that reads as a number of seconds sets the report date, and empty or non-numeric
        // text leaves the given clock time unchanged.
        QCOMPARE(reportDateTime("1796774400", QDateTime()).date(), QDate(2026, 12, 9));
        const QDateTime clock(QDate(2026, 1, 2), QTime(3, 4));
        QCOMPARE(reportDateTime("", clock), clock);
        QCOMPARE(reportDateTime("soon", clock), clock);
    }
};

// QTEST_GUILESS_MAIN makes only a QCoreApplication, which is why the PDF row in exitCodes expects
// a refusal.
QTEST_GUILESS_MAIN(TestKelvo)
#include "tst_kelvo.moc"
