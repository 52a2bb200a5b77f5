/*
 * Tests the building and saving of report definition files. buildRptLines turns an RptDef plus the
 * window's inputs (headings, spacing, HTML choice, pictures) into fourteen fixed lines followed by
 * the rows of each section. It stores defaults back into the record, and it refuses counts beyond
 * the rows that exist with an error and no lines. The HTML cases check the markup wrapped around
 * headings and that stripHeadingMarkup undoes it, so that saving, loading and saving again gives
 * the same lines. The save tests drive WriteRptFil through FakeDialogs and FakeMessages, using a
 * file size limit and a child process without root rights to make writes fail or meet real
 * permissions.
 */
#include <csignal>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "fakes/fakeports.h"
#include "rptdef/rptwriter.h"
#include "rptdef/textnum.h"

namespace {

// Pieces of the markup the writer puts around the first heading; the tests join them into the
// lines they expect.
const QString PageHeadNoBackground =
    QStringLiteral("<html><head><title>Sales</title></head><body >");
const QString PageHeadBackground =
    QStringLiteral("<html><head><title>Sales</title></head><body background=\"paper.jpg\">");
const QString LogoCell =
    QStringLiteral("<td valign=top width=10%><img src=\"logo.gif\" width=50 height=50></td>");
const QString HeadTable = QStringLiteral("<table width=100% cols=2><tr>");
const QString Cell80 = QStringLiteral("<td valign=top width=80%>");
const QString Cell100 = QStringLiteral("<td valign=top width=100%>");
const QString HeadClose = QStringLiteral("</b></font></td></tr></table>");

// A file that cannot be opened reads as empty, so it fails a comparison instead of stopping the
// run.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Lowers the file size limit for one scope, so that a write beyond it fails as on a full disk.
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored first, because crossing the limit otherwise ends the process with that
    // signal; ignored, the write just fails. Only the soft limit is lowered, so the destructor can
    // raise it back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back both the limit and the signal handling as they were when the scope began.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

/// Runs a step with the permissions of an ordinary user: in a child process that gives up root
/// where the test runs as root. Returns the step's result, or -1 when the child failed.
int runUnprivileged(const std::function<int()> &step)
{
    // Without root the process already has ordinary permissions, so the step runs here directly.
    if (geteuid() != 0)
        return step();
    const pid_t child = fork();
    if (child == 0) {
        // Supplementary groups are dropped first, then the group, then the user, because once the
        // user id is given up the groups can no longer be changed. Exit code 3 marks a drop that
        // failed.
        const uid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0
            || setresuid(nobody, nobody, nobody) != 0)
            _exit(3);
        // _exit skips the exit handlers the child inherited. The step's result becomes the exit
        // status, so it must fit in 0 to 255.
        _exit(step());
    }
    int status = 0;
    // A failed fork, a failed wait or a child ended by a signal all give -1.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

class TestRptWriter : public QObject
{
    Q_OBJECT

private slots:
    void untouchedDefinitionGivesFourteenLines()
    {
        RptDef def;
        const RptLines built = buildRptLines(def, WriterInputs{});
        QVERIFY(built.error.isEmpty());
        const QStringList expected{"", "", "", "1", "0", "0", "9999", "80", "9999", "1", "0", "0", "0", "0"};
        QCOMPARE(built.lines, expected);
        QCOMPARE(rptFileBytes(built.lines),
                 QByteArray("\r\n\r\n\r\n1\r\n0\r\n0\r\n9999\r\n80\r\n9999\r\n1\r\n0\r\n0\r\n0\r\n0\r\n"));
        // The defaults are stored back into the record.
        QCOMPARE(def.PgStart, QStringLiteral("1"));
        QCOMPARE(def.LinWid, QStringLiteral("80"));
        QCOMPARE(def.LinPg, QStringLiteral("9999"));
    }

    // A value that reads as 1 or more keeps its text, as "3rd" does. One below 1 is replaced by
    // the member's default, and that default is stored back: "0.5" becomes "80", and "-2" becomes
    // "0".
    void membersOfOneOrMoreAreWrittenAsStored()
    {
        RptDef def;
        def.PgStart = QStringLiteral("3rd");
        def.LinWid = QStringLiteral("0.5");
        def.PgNoPos = QStringLiteral("-2");
        const QStringList lines = buildRptLines(def, {}).lines;
        QCOMPARE(lines.at(3), QStringLiteral("3rd"));
        QCOMPARE(lines.at(4), QStringLiteral("0"));
        QCOMPARE(lines.at(7), QStringLiteral("80"));
        QCOMPARE(def.LinWid, QStringLiteral("80"));
    }

    // Heading, break and column counts are truncated, while the total count is rounded half to
    // even first: "2.5" gives 2 everywhere, but "2.7" gives 3 totals. A word or an empty count
    // gives 0; " 1" and "1x" give 1.
    void sectionsFollowTheirOrderAndCounts_data()
    {
        QTest::addColumn<QString>("NoHds");
        QTest::addColumn<QString>("NoBrk");
        QTest::addColumn<QString>("TotNo");
        QTest::addColumn<QString>("NoCols");
        QTest::addColumn<int>("headings");
        QTest::addColumn<int>("breaks");
        QTest::addColumn<int>("totals");
        QTest::addColumn<int>("columns");
        QTest::newRow("plain") << "2" << "1" << "1" << "3" << 2 << 1 << 1 << 3;
        QTest::newRow("2.5 truncates, total rounds to even") << "2.5" << "2.5" << "2.5" << "2.5" << 2 << 2 << 2 << 2;
        QTest::newRow("2.7 total rounds up") << "1" << "0" << "2.7" << "0" << 1 << 0 << 3 << 0;
        QTest::newRow("words and blanks") << "two" << "" << " 1" << "1x" << 0 << 0 << 1 << 1;
        // Below 1 a count is written as its default "0", so it counts nothing, rounding or not.
        QTest::newRow("total 0.7 is below 1") << "0.7" << "0.7" << "0.7" << "0.7" << 0 << 0 << 0 << 0;
        QTest::newRow("total 0.5 is below 1") << "1" << "0" << "0.5" << "1" << 1 << 0 << 0 << 1;
    }
    void sectionsFollowTheirOrderAndCounts()
    {
        QFETCH(QString, NoHds);
        QFETCH(QString, NoBrk);
        QFETCH(QString, TotNo);
        QFETCH(QString, NoCols);
        QFETCH(int, headings);
        QFETCH(int, breaks);
        QFETCH(int, totals);
        QFETCH(int, columns);
        RptDef def;
        def.NoHds = NoHds;
        def.NoBrk = NoBrk;
        def.TotNo = TotNo;
        def.NoCols = NoCols;
        // Three rows of each section get distinct text, so any row written out of place or beyond
        // its count shows in the comparison.
        for (int r = 0; r < 3; ++r) {
            def.BrkNam[r] = QStringLiteral("b%1").arg(r);
            def.BrkSpace[r] = QStringLiteral("bs%1").arg(r);
            def.TotNam[r] = QStringLiteral("t%1").arg(r);
            def.TotPos[r] = QStringLiteral("tp%1").arg(r);
            def.TotEdit[r] = QStringLiteral("te%1").arg(r);
            def.ColNam[r] = QStringLiteral("c%1").arg(r);
            def.ColPos[r] = QStringLiteral("cp%1").arg(r);
            def.ColEdit[r] = QStringLiteral("ce%1").arg(r);
        }
        WriterInputs in;
        in.TxtHeading = QStringList{"H0", "H1", "H2"};
        in.TxtHdSpace = QStringList{"s0", "s1", "s2"};
        const RptLines built = buildRptLines(def, in);
        QVERIFY2(built.error.isEmpty(), qPrintable(built.error));

        // The fixed lines are taken from the result itself; only the section rows are spelled out.
        // Heading rows come from the input boxes, spacing line first.
        QStringList expected = built.lines.mid(0, 14);
        for (int r = 0; r < headings; ++r)
            expected << in.TxtHdSpace.at(r) << in.TxtHeading.at(r);
        for (int r = 0; r < breaks; ++r)
            expected << def.BrkNam[r] << def.BrkSpace[r];
        for (int r = 0; r < totals; ++r)
            expected << def.TotNam[r] << def.TotPos[r] << def.TotEdit[r];
        for (int r = 0; r < columns; ++r)
            expected << def.ColNam[r] << def.ColPos[r] << def.ColEdit[r];
        QCOMPARE(built.lines, expected);
        QCOMPARE(built.lines.size(), 14 + 2 * headings + 2 * breaks + 3 * totals + 3 * columns);
        // The counts' own lines keep their text, and a reader of those lines counts the same rows.
        QCOMPARE(built.lines.at(10), NumVal(NoHds) < 1 ? QStringLiteral("0") : NoHds);
        QCOMPARE(wholeCount(roundHalfEven(NumVal(built.lines.at(13)))), totals);
        QCOMPARE(wholeCount(NumVal(built.lines.at(11))), columns);
    }

    // With HTML output the query line gets the "html`" prefix unless it already starts with it in
    // any case, so "html select" is still prefixed. Text output writes the query as it stands.
    void queryPrefix_data()
    {
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("line");
        QTest::newRow("html adds prefix") << true << "select * from t" << "html`select * from t";
        QTest::newRow("html empty query") << true << "" << "html`";
        QTest::newRow("html keeps capital prefix") << true << "HTML`select 1" << "HTML`select 1";
        QTest::newRow("text keeps prefix") << false << "html`select 1" << "html`select 1";
        QTest::newRow("text plain") << false << "select 1" << "select 1";
        QTest::newRow("html near prefix") << true << "html select" << "html`html select";
    }
    void queryPrefix()
    {
        QFETCH(bool, html);
        QFETCH(QString, query);
        QFETCH(QString, line);
        RptDef def;
        def.Query = query;
        WriterInputs in;
        in.HtmlOut = html;
        QCOMPARE(buildRptLines(def, in).lines.at(2), line);
        // Only the written line gets the prefix; the record keeps its query.
        QCOMPARE(def.Query, query);
    }

    // The first heading opens the page, titled with the report name. It gets a background
    // attribute only when one is given, and either a 10% logo cell beside a 100% text cell or an
    // 80% text cell alone, in font size 5. Later headings get size 4 and then size 3, and only the
    // last ends with "<pre>". With no heading there is no markup at all.
    void htmlHeadings_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one heading, plain")
            << "" << "" << QStringList{"Sales"}
            << QStringList{PageHeadNoBackground + HeadTable + Cell80 + "<font size=5><b>Sales" + HeadClose + "<pre>"};
        QTest::newRow("logo and background")
            << "logo.gif" << "paper.jpg" << QStringList{"Sales"}
            << QStringList{PageHeadBackground + HeadTable + LogoCell + Cell100 + "<font size=5><b>Sales" + HeadClose + "<pre>"};
        QTest::newRow("three headings")
            << "" << "paper.jpg" << QStringList{"A", "B", "C"}
            << QStringList{PageHeadBackground + HeadTable + Cell80 + "<font size=5><b>A" + HeadClose,
                           "<font size=4><b>B</b></font>", "<font size=3><b>C</b></font><pre>"};
        QTest::newRow("no heading") << "logo.gif" << "paper.jpg" << QStringList{} << QStringList{};
    }
    void htmlHeadings()
    {
        QFETCH(QString, logo);
        QFETCH(QString, background);
        QFETCH(QStringList, headings);
        QFETCH(QStringList, expected);
        RptDef def;
        // NoHds matches the boxes given, since more heading lines than boxes are refused.
        def.NoHds = QString::number(headings.size());
        WriterInputs in;
        in.HtmlOut = true;
        in.TxtRptName = QStringLiteral("Sales");
        in.txtLogo = logo;
        in.txtBackGrnd = background;
        in.TxtHeading = headings;
        for (int r = 0; r < headings.size(); ++r)
            in.TxtHdSpace << QStringLiteral("1");
        const QStringList lines = buildRptLines(def, in).lines;
        QCOMPARE(lines.size(), 14 + 2 * headings.size());
        QStringList headingLines;
        for (int r = 0; r < headings.size(); ++r) {
            QCOMPARE(lines.at(14 + 2 * r), QStringLiteral("1")); // spacing lines stay plain
            headingLines << lines.at(15 + 2 * r);
        }
        QCOMPARE(headingLines, expected);
        for (const QString &line : lines)
            QVERIFY(!line.contains(QStringLiteral("<html>")) || !headings.isEmpty());
    }

    // stripHeadingMarkup removes only the exact wrapping the writer gives that row, and reports
    // the logo and background it found. Row 0 accepts any title, row 1 only the size 4 font, later
    // rows the size 3 font. A trailing "<pre>" goes only with a matching wrap, and stripping
    // repeats while the wrapping still matches, as the "twice" rows show. Anything else comes back
    // whole: the 80% cell with a logo, text after the table, or a line that does not end in the
    // closing tags.
    void stripHeadingMarkup_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("background");
        const QString plainFirst = PageHeadNoBackground + HeadTable + Cell80 + "<font size=5><b>Sales" + HeadClose;
        const QString decoratedFirst = PageHeadBackground + HeadTable + LogoCell + Cell100 + "<font size=5><b>Sales" + HeadClose;
        QTest::newRow("first, last") << 0 << plainFirst + "<pre>" << "Sales" << "" << "";
        QTest::newRow("first, not last") << 0 << plainFirst << "Sales" << "" << "";
        QTest::newRow("first, logo and background") << 0 << decoratedFirst + "<pre>" << "Sales" << "logo.gif" << "paper.jpg";
        QTest::newRow("first, other title")
            << 0 << QStringLiteral("<html><head><title>Old</title></head><body >") + HeadTable + Cell80 + "<font size=5><b>A b" + HeadClose
            << "A b" << "" << "";
        QTest::newRow("first, empty text") << 0 << PageHeadNoBackground + HeadTable + Cell80 + "<font size=5><b>" + HeadClose << "" << "" << "";
        QTest::newRow("first, decorated twice")
            << 0 << PageHeadNoBackground + HeadTable + Cell80 + "<font size=5><b>" + decoratedFirst + "<pre>" + HeadClose + "<pre>"
            << "Sales" << "logo.gif" << "paper.jpg";
        QTest::newRow("first, logo cell with the 80% cell")
            << 0 << PageHeadNoBackground + HeadTable + LogoCell + Cell80 + "<font size=5><b>Sales" + HeadClose
            << PageHeadNoBackground + HeadTable + LogoCell + Cell80 + "<font size=5><b>Sales" + HeadClose << "" << "";
        QTest::newRow("first, text after the table") << 0 << plainFirst + "<pre>x" << plainFirst + "<pre>x" << "" << "";
        QTest::newRow("first, second row's font") << 0 << "<font size=4><b>B</b></font>" << "<font size=4><b>B</b></font>" << "" << "";
        QTest::newRow("second") << 1 << "<font size=4><b>B</b></font>" << "B" << "" << "";
        QTest::newRow("second, last") << 1 << "<font size=4><b>B</b></font><pre>" << "B" << "" << "";
        QTest::newRow("second, twice") << 1 << "<font size=4><b><font size=4><b>B</b></font><pre></b></font><pre>" << "B" << "" << "";
        QTest::newRow("second, page head") << 1 << plainFirst << plainFirst << "" << "";
        QTest::newRow("second, later font") << 1 << "<font size=3><b>B</b></font>" << "<font size=3><b>B</b></font>" << "" << "";
        QTest::newRow("third") << 2 << "<font size=3><b>C</b></font><pre>" << "C" << "" << "";
        QTest::newRow("tenth") << 9 << "<font size=3><b>C</b></font>" << "C" << "" << "";
        QTest::newRow("text ending in the closing tags")
            << 1 << "<font size=4><b>x</b></font></b></font>" << "x</b></font>" << "" << "";
        QTest::newRow("own markup kept") << 1 << "<font size=4><b>A</b></font> and <b>B</b>"
                                         << "<font size=4><b>A</b></font> and <b>B</b>" << "" << "";
        QTest::newRow("plain text") << 0 << "Sales by region" << "Sales by region" << "" << "";
        QTest::newRow("pre alone") << 2 << "Sales<pre>" << "Sales<pre>" << "" << "";
        QTest::newRow("empty") << 1 << "" << "" << "" << "";
    }
    void stripHeadingMarkup()
    {
        QFETCH(int, row);
        QFETCH(QString, line);
        QFETCH(QString, text);
        QFETCH(QString, logo);
        QFETCH(QString, background);
        // The :: reaches the free function, which this slot's own name hides.
        const HeadingMarkup bare = ::stripHeadingMarkup(row, line);
        QCOMPARE(bare.text, text);
        QCOMPARE(bare.logo, logo);
        QCOMPARE(bare.background, background);
    }

    // Heading boxes filled from a saved HTML report (as a load fills them) save back unchanged;
    // a report name or picture chosen since then takes effect; text output keeps them as read.
    void htmlHeadingsSavedAgain_data()
    {
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("background");
        QTest::newRow("one heading") << QStringList{"Sales"} << "" << "";
        QTest::newRow("three headings, pictures") << QStringList{"A", "B", "C"} << "logo.gif" << "paper.jpg";
        QTest::newRow("four headings, logo") << QStringList{"A", "", "C & <i>D</i>", "E"} << "logo.gif" << "";
        QTest::newRow("markup of its own") << QStringList{"<font size=4><b>x</b></font>", "<b>y</b><pre>"} << "" << "p.jpg";
    }
    void htmlHeadingsSavedAgain()
    {
        QFETCH(QStringList, headings);
        QFETCH(QString, logo);
        QFETCH(QString, background);
        // Builds a save as the window would hold it: NoHds equal to the number of boxes and
        // spacing 1 for each.
        auto build = [](const QStringList &boxes, bool html, const QString &name, const QString &logo,
                        const QString &background) {
            RptDef def;
            def.NoHds = QString::number(boxes.size());
            WriterInputs in;
            in.HtmlOut = html;
            in.TxtRptName = name;
            in.txtLogo = logo;
            in.txtBackGrnd = background;
            in.TxtHeading = boxes;
            for (int r = 0; r < boxes.size(); ++r)
                in.TxtHdSpace << QStringLiteral("1");
            return buildRptLines(def, in).lines;
        };
        // After the fourteen fixed lines each heading is a spacing line followed by a text line,
        // so the heading texts are the lines at 15, 17 and so on.
        auto headingLines = [](const QStringList &lines) {
            QStringList out;
            for (int i = 15; i < lines.size(); i += 2)
                out << lines.at(i);
            return out;
        };
        const QStringList saved = build(headings, true, QStringLiteral("Sales"), logo, background);
        const QStringList read = headingLines(saved);
        // The pictures' boxes are not filled by a load: the pictures come from the first heading.
        QCOMPARE(build(read, true, QStringLiteral("Sales"), QString(), QString()), saved);
        QCOMPARE(build(read, true, QStringLiteral("Sales"), logo, background), saved);
        // Text output writes the loaded lines unchanged, their markup included.
        QCOMPARE(headingLines(build(read, false, QStringLiteral("Sales"), QString(), QString())), read);
        // A new name and new pictures replace the old ones.
        QCOMPARE(build(read, true, QStringLiteral("New"), QStringLiteral("new.png"), QStringLiteral("bg.png")),
                 build(headings, true, QStringLiteral("New"), QStringLiteral("new.png"), QStringLiteral("bg.png")));
        // One heading more: the old last row loses its "<pre>", the new one gets it.
        QCOMPARE(headingLines(build(read + QStringList{"Z"}, true, QStringLiteral("Sales"), logo, background)),
                 headingLines(build(headings + QStringList{"Z"}, true, QStringLiteral("Sales"), logo, background)));
    }

    // Only two heading boxes exist, so three headings are refused. Eleven breaks, eleven totals
    // after rounding and 42 columns are refused too, while "10.5" totals round to 10 and fit. The
    // error names the count it refused.
    void countsBeyondWhatExistsAreRefused_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("mention");
        QTest::newRow("headings") << "NoHds" << "3" << "3 heading lines, but 2 heading rows exist";
        QTest::newRow("breaks") << "NoBrk" << "11" << "11 level breaks";
        QTest::newRow("totals") << "TotNo" << "10.5" << "10 totals"; // rounds to even: fits
        QTest::newRow("totals round up") << "TotNo" << "10.7" << "11 totals";
        QTest::newRow("columns") << "NoCols" << "42" << "42 columns";
    }
    void countsBeyondWhatExistsAreRefused()
    {
        QFETCH(QString, member);
        QFETCH(QString, count);
        QFETCH(QString, mention);
        RptDef def;
        if (member == QLatin1String("NoHds"))
            def.NoHds = count;
        else if (member == QLatin1String("NoBrk"))
            def.NoBrk = count;
        else if (member == QLatin1String("TotNo"))
            def.TotNo = count;
        else
            def.NoCols = count;
        const RptDef before = def;
        WriterInputs in;
        in.TxtHeading = QStringList{"A", "B"};
        in.TxtHdSpace = QStringList{"", ""};
        const RptLines built = buildRptLines(def, in);
        // The count that fits gives the fourteen fixed lines and ten total rows of three lines
        // each.
        if (mention == QLatin1String("10 totals")) {
            QVERIFY(built.error.isEmpty());
            QCOMPARE(built.lines.size(), 14 + 30);
            return;
        }
        QVERIFY2(built.error.contains(mention), qPrintable(built.error));
        QVERIFY(built.lines.isEmpty());
        QCOMPARE(def.PgStart, before.PgStart); // nothing stored back
    }

    // A save offers two filters, writes CRLF lines, sets RptPath and stores defaults back, such as
    // a PgLen of 9999.
    void saveWritesFileAndSetsPath()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sales.rpt"));
        FakeDialogs dialogs;
        dialogs.saveAnswers << path;
        FakeMessages messages;
        RptDef def;
        def.RptName = QStringLiteral("sales");
        QString RptPath;
        QVERIFY(WriteRptFil(def, {}, dialogs, messages, RptPath));
        QCOMPARE(RptPath, path);
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(dialogs.lastFilters.size(), 2);
        QCOMPARE(dialogs.lastFilters.at(0).description, QStringLiteral("Orlo Columnar Report File"));
        QCOMPARE(dialogs.lastFilters.at(0).pattern, QStringLiteral("*.rpt"));
        QCOMPARE(dialogs.lastFilters.at(1).description, QStringLiteral("All files"));
        QCOMPARE(dialogs.lastFilters.at(1).pattern, QStringLiteral("*.*"));
        QVERIFY(readAll(path).startsWith("sales\r\n\r\n\r\n1\r\n"));
        QCOMPARE(def.PgLen, QStringLiteral("9999"));
        // The first dialog starts in the working folder, the next in the saved report's folder.
        QCOMPARE(dialogs.lastSaveFolder, QString());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        dialogs.saveAnswers << dir.filePath(QStringLiteral("sub/copy.rpt"));
        QVERIFY(WriteRptFil(def, {}, dialogs, messages, RptPath));
        QCOMPARE(dialogs.lastSaveFolder, dir.path());
        QVERIFY(!WriteRptFil(def, {}, dialogs, messages, RptPath)); // no answer: cancelled
        // The third dialog, left unanswered, still opened in "sub", the folder of the save before
        // it.
        QCOMPARE(dialogs.lastSaveFolder, dir.filePath(QStringLiteral("sub")));
    }

    // With no answer queued the dialog returns an empty name. The save asks once, writes nothing,
    // leaves RptPath alone and stores no defaults.
    void cancelWritesNothing()
    {
        FakeDialogs dialogs;
        FakeMessages messages;
        RptDef def;
        QString RptPath = QStringLiteral("old.rpt");
        QVERIFY(!WriteRptFil(def, {}, dialogs, messages, RptPath));
        QCOMPARE(RptPath, QStringLiteral("old.rpt"));
        QVERIFY(def.PgStart.isEmpty());
        QCOMPARE(dialogs.saved, 1);
    }

    // One heading with no heading box is refused while the lines are built, so the message comes
    // before any dialog opens.
    void refusedSaveAsksForNoFile()
    {
        FakeDialogs dialogs;
        FakeMessages messages;
        RptDef def;
        def.NoHds = QStringLiteral("1");
        QString RptPath;
        QVERIFY(!WriteRptFil(def, {}, dialogs, messages, RptPath));
        QCOMPARE(dialogs.saved, 0);
        QCOMPARE(messages.shown.size(), 1);
    }

    // Where the folder takes no new file but the report file itself may be written, the save
    // writes the file in place. Permissions bind root only through a child that gives them up.
    void saveInAReadOnlyFolderWritesInPlace()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/sales.rpt");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old report\r\n");
        }
        // Others may pass through the temporary folder, so a child running as nobody can reach the
        // locked folder inside it.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
        // The report file is writable by others but its folder is not, so only a write in place
        // can succeed.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                        | QFileDevice::WriteOther);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther);

        const QByteArray bytes("new report\r\n");
        const int result = runUnprivileged([&] {
            // The fault only shows where a new file cannot be made in the folder.
            if (QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly))
                return 2;
            QString error;
            return writeFileAtomically(path, bytes, &error) ? 0 : 1;
        });
        // Write permission is given back so the temporary folder can be removed.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(result, 0);
        QCOMPARE(readAll(path), bytes);
        // Only the report is left in the folder: no probe and no other new file.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("sales.rpt")});
    }

    // There are two ways for the write to fail: a folder that does not exist, and a 64-byte file
    // size limit below the size of the file the 200-character query makes.
    void failedSaveKeepsOldFileAndPath_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("missing folder") << false;
        QTest::newRow("full disk") << true;
    }
    void failedSaveKeepsOldFileAndPath()
    {
        QFETCH(bool, fullDisk);
        QTemporaryDir dir;
        const QString path = fullDisk ? dir.filePath(QStringLiteral("sales.rpt"))
                                      : dir.filePath(QStringLiteral("no such folder/sales.rpt"));
        const QByteArray old("old report\r\n");
        if (fullDisk) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        FakeDialogs dialogs;
        dialogs.saveAnswers << path;
        FakeMessages messages;
        RptDef def;
        def.Query = QString(200, u'q'); // larger than the limit below
        QString RptPath = QStringLiteral("before.rpt");
        bool saved;
        {
            // RLIM_INFINITY leaves the size unlimited in the missing-folder case, so both cases go
            // through the same guard.
            const FileSizeLimit limit(fullDisk ? 64 : RLIM_INFINITY);
            saved = WriteRptFil(def, {}, dialogs, messages, RptPath);
        }
        // A failed save shows one message naming the path, keeps RptPath and stores no defaults.
        // Under the limit it also leaves the old file's bytes in place with no other file beside
        // them.
        QVERIFY(!saved);
        QCOMPARE(RptPath, QStringLiteral("before.rpt"));
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY(messages.shown.first().contains(path));
        QVERIFY(def.PgStart.isEmpty());
        if (fullDisk) {
            QCOMPARE(readAll(path), old);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("sales.rpt")});
        }
    }
};

QTEST_GUILESS_MAIN(TestRptWriter)
#include "tst_rptwriter.moc"
