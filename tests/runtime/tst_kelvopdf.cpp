// Runs the kelvo program itself, as a user does, with no display and no platform chosen for it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "fakes/sqlitefixture.h"

using namespace SqliteFixture;

namespace {

// Outcome of one kelvo run; code stays -1 when the process does not end with a normal exit, so a
// crash never passes a check for a particular exit code.
struct Run
{
    int code = -1;
    // Kept as raw bytes because a PDF written to standard output is compared byte for byte with a
    // file written by another run.
    QByteArray out;
    QString err;
};

/// The words of each line, blanks between them made one: what survives any tool's reading of a page.
QStringList wordLines(const QStringList &lines)
{
    // Blank lines are dropped and runs of blanks are collapsed, so "  East   Rep 1  " and "East
    // Rep 1" compare equal, while an empty line and a line of spaces both vanish.
    QStringList w;
    for (const QString &l : lines)
        if (!l.trimmed().isEmpty())
            w << l.simplified();
    return w;
}

// Runs an external command-line tool and returns only its standard output decoded as UTF-8; exit
// code and error output are ignored, so a tool that is absent or fails yields an empty or partial
// string and the caller's match fails.
QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestKelvoPdf : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole test case: the database, every report file and every
    // output land here and are removed with the object.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    /// A report file as the designer writes it.
    QString design(const QString &name, int pageLength, const QString &query, bool html = false)
    {
        // Header lines of the report file; the data source is named relatively as shop.db3, which
        // initTestCase creates in the same folder, and the page length appears twice. With html
        // set, the query gains the "html`" prefix and the heading lines below become markup
        // instead of plain titles.
        QStringList lines{QStringLiteral("sales"), QStringLiteral("shop.db3"),
                          (html ? QStringLiteral("html`") : QString()) + query,
                          QStringLiteral("1"), QStringLiteral("40"), QStringLiteral("0"),
                          QString::number(pageLength), QStringLiteral("48"), QString::number(pageLength),
                          QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("1"),
                          QStringLiteral("1")};
        // Each following group starts with a number line; these two carry the title and the column
        // heading, plain text or html depending on the flag.
        lines << QStringLiteral("2")
              << (html ? QStringLiteral("<html><body><h2>Sales &amp; more</h2>") : QStringLiteral("Sales by region"));
        lines << QStringLiteral("2") << (html ? QStringLiteral("<pre>") : QStringLiteral("Region     Rep       Qty     Amount"));
        lines << QStringLiteral("2") << QStringLiteral("2");                         // break on region
        lines << QStringLiteral("5") << QStringLiteral("34") << QStringLiteral("   ,   0.  "); // total of amount
        // Three groups follow for the region, rep and qty columns, ending with the amount group
        // again, matching the five columns of the sales table.
        lines << QStringLiteral("2") << QStringLiteral("1") << QString();
        lines << QStringLiteral("3") << QStringLiteral("12") << QString();
        lines << QStringLiteral("4") << QStringLiteral("22") << QStringLiteral("   0");
        lines << QStringLiteral("5") << QStringLiteral("34") << QStringLiteral("   ,   0.  ");
        const QString file = path(name);
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Lines are joined with CRLF and one more CRLF is appended so the last field is also
        // terminated.
        f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        return file;
    }

    // Display variables are removed so the program starts as it would on a machine with no
    // display. QT_QPA_PLATFORM is set only when a platform is named. SOURCE_DATE_EPOCH defaults to
    // a fixed value so PDF output is reproducible between runs; an empty epoch leaves whatever the
    // environment already holds.
    Run kelvo(const QStringList &args, const QByteArray &platform = {}, const QByteArray &epoch = "1700000000")
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        if (!epoch.isEmpty())
            env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QString::fromLatin1(epoch));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KELVO_PROGRAM), args);
        p.waitForFinished(120000);
        Run r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase()
    {
        // 130 rows inside one transaction. Region comes from i / 33, so ids 0–32 are East, 33–65
        // North, 66–98 South and 99–129 West. Example: i = 120 gives West, "Rep 1" (120 % 7), qty
        // 10 (1560 % 50) and amount 2070.
        QByteArray sql = "CREATE TABLE sales ( id INTEGER, region TEXT, rep TEXT, qty INTEGER, amount REAL );\nBEGIN;\n";
        for (int i = 0; i < 130; ++i)
            sql += QStringLiteral("INSERT INTO sales VALUES (%1, '%2', 'Rep %3', %4, %5);\n")
                       .arg(i)
                       .arg(QStringList{"East", "North", "South", "West"}.at(i / 33))
                       .arg(i % 7)
                       .arg(i * 13 % 50)
                       .arg(i * 17.25)
                       .toUtf8();
        run(path(QStringLiteral("shop.db3")), sql + "COMMIT;\n");
    }

    // Page for page the text report: as many pages, the same lines, the font embedded.
    void samePagesAsTheTextReport_data()
    {
        QTest::addColumn<QByteArray>("platform");
        QTest::newRow("no platform named") << QByteArray();
        // Naming xcb while DISPLAY has been removed checks that the PDF path does not need a
        // working display platform.
        QTest::newRow("a display platform named, no display") << QByteArray("xcb");
    }
    void samePagesAsTheTextReport()
    {
        QFETCH(QByteArray, platform);
        const int length = 30;
        const QString rpt = design(QStringLiteral("text.rpt"), length, QStringLiteral("select * from sales order by region"));
        // The text report written to standard output is the reference that the PDF is compared
        // against.
        const Run text = kelvo({QStringLiteral("-o"), QStringLiteral("-"), rpt});
        QCOMPARE(text.code, 0);
        const Run pdf = kelvo({QStringLiteral("-o"), path(QStringLiteral("r.pdf")), rpt}, platform);
        QVERIFY2(pdf.code == 0, qPrintable(pdf.err));
        QVERIFY2(pdf.err.isEmpty(), qPrintable(pdf.err));

        QStringList lines = QString::fromUtf8(text.out).split(u'\n');
        // The text ends with a newline, so the split leaves an empty last element that would
        // otherwise count as a line.
        lines.removeLast();
        // Ceiling division of lines by page length; for example 131 lines at 30 per page give (131
        // + 29) / 30 = 5 pages.
        const int pages = int((lines.size() + length - 1) / length);
        QVERIFY(pages >= 5);
        const QString info = tool(QStringLiteral("pdfinfo"), {path(QStringLiteral("r.pdf"))});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))), qPrintable(info));
        // The title matches "sales", the first line that design writes.
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Title:\\s+sales\\n"))));
        const QString fonts = tool(QStringLiteral("pdffonts"), {path(QStringLiteral("r.pdf"))});
        // The last column "yes" means the font is embedded; either of two common monospace
        // families is accepted.
        QVERIFY2(fonts.contains(QRegularExpression(QStringLiteral("(DejaVuSansMono|LiberationMono)\\S*\\s+CID TrueType\\s+Identity-H\\s+yes"))),
                 qPrintable(fonts));

        // pdftotext ends every page with a form feed, so splitting leaves one empty part after the
        // last page, hence pages + 1.
        const QStringList got = tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path(QStringLiteral("r.pdf")), QStringLiteral("-")}).split(u'\f');
        QCOMPARE(got.size(), pages + 1);
        for (int p = 0; p < pages; ++p)
            QCOMPARE(wordLines(got[p].split(u'\n')), wordLines(lines.mid(p * length, length)));
    }

    // The same report rendered to a file and to standard output under the same epoch must be
    // byte-identical, and a different epoch must change the bytes.
    void sameEpochSameBytes()
    {
        const QString rpt = design(QStringLiteral("same.rpt"), 30, QStringLiteral("select * from sales order by region"));
        const Run a = kelvo({QStringLiteral("-o"), path(QStringLiteral("a.pdf")), rpt});
        // Standard output has no file name to infer the format from, so pdf is named explicitly.
        const Run b = kelvo({QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("--format"), QStringLiteral("pdf"), rpt});
        QCOMPARE(a.code, 0);
        QCOMPARE(b.code, 0);
        QVERIFY(b.out.startsWith("%PDF-"));
        QVERIFY(readBytes(path(QStringLiteral("a.pdf"))) == b.out);
        const Run c = kelvo({QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("--format"), QStringLiteral("pdf"), rpt}, {}, "1800000000");
        QVERIFY(c.out != b.out);
    }

    void htmlReport()
    {
        const QString rpt = design(QStringLiteral("web.rpt"), 9999, QStringLiteral("select * from sales order by region"), true);
        const Run r = kelvo({QStringLiteral("-o"), path(QStringLiteral("web.pdf")), rpt});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path(QStringLiteral("web.pdf")), QStringLiteral("-")});
        // The entity must come out decoded and the tags must not appear as text.
        QVERIFY(text.contains(QStringLiteral("Sales & more")));
        QVERIFY(!text.contains(QStringLiteral("<h2>")));
        // Ids 99–129 are West, and ids such as 101 and 108 have i % 7 == 3, so this row must
        // exist.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("West\\s+Rep 3\\s+"))));
        QVERIFY(text.count(u'\f') >= 2);
    }

    void optionsAndExitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Option errors exit with 1 and a failed write with 4; each message only needs to appear
        // somewhere in the error output.
        QTest::newRow("unknown format") << QStringList{"--format", "docx", "-o", "-"} << 1 << "unknown format 'docx'";
        QTest::newRow("format against extension") << QStringList{"--format", "text", "-o", "x.pdf"} << 1
                                                  << "--format text disagrees with the output's name";
        QTest::newRow("html asked of a text report") << QStringList{"--format", "html", "-o", "-"} << 1
                                                     << "is designed for text output, not html";
        QTest::newRow("unknown paper") << QStringList{"--paper", "legal", "-o", "x.pdf"} << 1 << "unknown paper 'legal'";
        QTest::newRow("folder missing") << QStringList{"-o", "/nonexistent/folder/x.pdf"} << 4
                                        << "cannot write /nonexistent/folder/x.pdf";
        // An empty message matches any error output, so this row checks only the exit code and
        // that no file was written.
        QTest::newRow("check writes nothing") << QStringList{"--check", "-o", "checked.pdf"} << 0 << "";
    }
    void optionsAndExitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        // Only checked.pdf is moved into the temporary folder, so the final existence check covers
        // it; other output names are left as given.
        for (QString &a : args)
            if (a == QLatin1String("checked.pdf"))
                a = path(a);
        const QString rpt = design(QStringLiteral("opts.rpt"), 30, QStringLiteral("select * from sales order by region"));
        const Run r = kelvo(args << rpt);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Checked after every row: no option combination may leave checked.pdf behind.
        QVERIFY(!QFile::exists(path(QStringLiteral("checked.pdf"))));
    }

    void besideTheReportByDefault()
    {
        const QString rpt = design(QStringLiteral("beside.rpt"), 30, QStringLiteral("select * from sales order by region"));
        // Removed first so the check below sees only this run's output; the expected name follows
        // the report title "sales", not the report file name.
        QFile::remove(path(QStringLiteral("sales.pdf")));
        const Run r = kelvo({QStringLiteral("--format"), QStringLiteral("pdf"), rpt});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(readBytes(path(QStringLiteral("sales.pdf"))).startsWith("%PDF-"));
    }

    void paperAndOrientation()
    {
        const QString rpt = design(QStringLiteral("paper.rpt"), 30, QStringLiteral("select * from sales order by region"));
        QCOMPARE(kelvo({QStringLiteral("--paper"), QStringLiteral("letter"), QStringLiteral("-o"), path(QStringLiteral("l.pdf")), rpt}).code, 0);
        // pdfinfo prints the page size in points with the paper name.
        QVERIFY(tool(QStringLiteral("pdfinfo"), {path(QStringLiteral("l.pdf"))}).contains(QStringLiteral("612 x 792 pts (letter)")));
        QCOMPARE(kelvo({QStringLiteral("--paper"), QStringLiteral("A4"), QStringLiteral("-o"), path(QStringLiteral("a4.pdf")), rpt}).code, 0);
        QVERIFY(tool(QStringLiteral("pdfinfo"), {path(QStringLiteral("a4.pdf"))}).contains(QStringLiteral("(A4)")));
    }

    // A query that fails half-way leaves the PDF that was there, and no half-written one.
    void failedRunKeepsTheOldFile()
    {
        const QString good = design(QStringLiteral("good.rpt"), 30, QStringLiteral("select * from sales order by region"));
        const QString out = path(QStringLiteral("kept.pdf"));
        QCOMPARE(kelvo({QStringLiteral("-o"), out, good}).code, 0);
        const QByteArray before = readBytes(out);
        // abs() of the smallest integer fails while the rows are read, after pages were written.
        const QString bad = design(QStringLiteral("bad.rpt"), 30,
                                   QStringLiteral("select id, region, rep, qty, case when id = 120 then abs(-9223372036854775807 - 1) "
                                                  "else amount end as amount from sales"));
        const Run r = kelvo({QStringLiteral("-o"), out, bad});
        // A query failure exits with 3.
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains(QStringLiteral("integer overflow")), qPrintable(r.err));
        QVERIFY(readBytes(out) == before);
        // Only kept.pdf may match, so no temporary or partial sibling file is left after the
        // failure.
        const QStringList left = QDir(m_dir.path()).entryList({QStringLiteral("kept*")}, QDir::Files);
        QCOMPARE(left, QStringList{QStringLiteral("kept.pdf")});
    }

    void warningsStillShown()
    {
        // Ordering by qty while the report breaks on region triggers the "not sorted" warning, yet
        // the run must still succeed and write the PDF.
        const QString rpt = design(QStringLiteral("unsorted.rpt"), 30, QStringLiteral("select * from sales order by qty"));
        const Run r = kelvo({QStringLiteral("-o"), path(QStringLiteral("u.pdf")), rpt});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.contains(QStringLiteral("kelvo: warning: ")) && r.err.contains(QStringLiteral("not sorted")), qPrintable(r.err));
        QVERIFY(QFile::exists(path(QStringLiteral("u.pdf"))));
    }
};

// The test runs with a core application only, so the test process itself also needs no display.
QTEST_GUILESS_MAIN(TestKelvoPdf)
#include "tst_kelvopdf.moc"
