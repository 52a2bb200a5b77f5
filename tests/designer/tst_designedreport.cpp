/*
 * Designs a report end to end in the Kelvo window, driving it only by typed keys and mouse clicks
 * against a real SQLite data base. It then saves the design twice and runs each saved file through
 * the kelvo runtime. The helpers read the expected files from the test data folder, putting the
 * work folder in for @WORK@, and turn saved files and runtime output into lines. compareLines
 * reports the first differing line by its number before comparing the line counts. The first save
 * follows one click on TypeOut and the second follows another click, which gives the text form of
 * the same design.
 */
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "designer/kelvorig.h"
#include "fakes/kelvorun.h"
#include "fakes/sqlitefixture.h"

namespace {

const QString Data = QStringLiteral(KV_TEST_DATA "/designed/");

/// An expected file's lines, with @WORK@ standing for the test's work folder.
QStringList expectedLines(const QString &name, const QString &work)
{
    // When the file cannot be opened, readAll gives nothing and the result is an empty list, which
    // the line count comparison then catches.
    QFile f(Data + name);
    if (!f.open(QIODevice::ReadOnly))
        qWarning("no expected file %s", qPrintable(name));
    QString text = QString::fromUtf8(f.readAll()).replace(QStringLiteral("@WORK@"), work);
    QStringList lines = text.split(u'\n');
    // A final LF leaves an empty last item, which is not a line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

/// A report file's lines; every line must end in CR LF.
QStringList savedLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("(not written)")};
    const QString text = QString::fromUtf8(f.readAll());
    // Every LF must end a CR LF pair, and the text must end in one. Otherwise a single marker line
    // takes the file's place, so the comparison fails at the first line.
    if (!text.endsWith(QStringLiteral("\r\n")) || text.count(u'\n') != text.count(QStringLiteral("\r\n")))
        return {QStringLiteral("(a line does not end in CR LF)")};
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Splitting at CR LF leaves an empty item after the last line.
    lines.removeLast();
    return lines;
}

/// What kelvo writes for a report file, as lines.
QStringList kelvoReport(const QString &rpt)
{
    const KelvoRun run =
        runKelvoHere({QStringLiteral("-o"), QStringLiteral("-"), rpt}, QDateTime(QDate(2026, 12, 12), QTime(14, 5)));
    // A failed run becomes a single line holding the exit code and the error output, which then
    // shows as the first differing line.
    if (run.code != ExitDone)
        return {QStringLiteral("exit %1: %2").arg(run.code).arg(QString::fromUtf8(run.err))};
    QStringList lines = QString::fromUtf8(run.out).split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void compareLines(const QStringList &actual, const QStringList &expected)
{
    // Only the lines both lists share are compared here; a difference in count is left to the
    // check that follows.
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QVERIFY2(actual[i] == expected[i],
                 qPrintable(QStringLiteral("line %1:\n  actual   \"%2\"\n  expected \"%3\"").arg(i + 1).arg(actual[i], expected[i])));
    QCOMPARE(actual.size(), expected.size());
}

} // namespace

/// A report designed in the window by keys and clicks, saved, and run by the report runtime.
class TestDesignedReport : public QObject
{
    Q_OBJECT

private slots:
    void designedSavedAndRun()
    {
        // The data base is built with the sqlite3 shell, and the window asks that shell about the
        // schema.
        QVERIFY2(!SqliteFixture::realShell().isEmpty(), "the sqlite3 shell is needed");
        KelvoRig rig;
        const QString work = rig.work.path();
        const QString db = rig.work.filePath(QStringLiteral("shop.db3"));
        // Five sales rows in two regions, North and East.
        SqliteFixture::run(db, "CREATE TABLE sales ( id INTEGER, region TEXT, item TEXT, qty INTEGER, amount NUMERIC );\n"
                               "INSERT INTO sales VALUES (1, 'North', 'Lamp', 2, 49.00), (2, 'East', 'Chair', 1, 139.00),\n"
                               "(3, 'North', 'Pen', 10, 32.50), (4, 'East', 'Desk', 2, 410.00), (5, 'North', 'Chair', 3, 417.00);\n");
        rig.start();
        rig.enter(QStringLiteral("TxtRptName"), QStringLiteral("regions"));
        // The open dialog's answer is queued before the click, since GetFile_1 asks the dialog for
        // the data set and then lists its tables and fields.
        rig.dialogs.openAnswers << db;
        QTest::mouseClick(rig.find<QLabel>(QStringLiteral("GetFile_1")), Qt::LeftButton);

        // The query, typed over three lines with two names taken from the pickers.
        auto *entry = rig.find<QPlainTextEdit>(QStringLiteral("txtQueryScroll"));
        auto *fields = rig.find<PickerBox>(QStringLiteral("cmbFldNam"));
        auto *tables = rig.find<PickerBox>(QStringLiteral("cmdTables"));
        // A click in TxtQuery brings up the larger entry txtQueryScroll, where the query is typed.
        QTest::mouseClick(rig.find(QStringLiteral("TxtQuery")), Qt::LeftButton);
        QTest::keyClicks(entry, QStringLiteral("select region, "));
        // imgFldInsert opens the field picker; the name chosen there goes into the query after
        // "region, ".
        QTest::mouseClick(rig.find<QLabel>(QStringLiteral("imgFldInsert")), Qt::LeftButton);
        fields->setEditText(QString());
        QTest::keyClicks(fields->lineEdit(), QStringLiteral("item"));
        QTest::keyClick(fields->lineEdit(), Qt::Key_Return);
        QTest::keyClicks(entry, QStringLiteral(", qty, amount"));
        QTest::keyClick(entry, Qt::Key_Return);
        QTest::keyClicks(entry, QStringLiteral("from "));
        QTest::mouseClick(rig.find<QLabel>(QStringLiteral("imgTabInsert")), Qt::LeftButton);
        // Return takes the table picker's text as it stands; the data set has one table, sales, so
        // sales is inserted.
        QTest::keyClick(tables->lineEdit(), Qt::Key_Return);
        QTest::keyClick(entry, Qt::Key_Return);
        QTest::keyClicks(entry, QStringLiteral("order by region, item"));
        // Escape leaves the entry; by then the table named after from has been stored in
        // TxtRecSet.
        QTest::keyClick(entry, Qt::Key_Escape);
        QCOMPARE(rig.find(QStringLiteral("TxtRecSet"))->text(), QStringLiteral("sales"));

        // The start page box is emptied first, so the 1 typed next stands alone.
        rig.find(QStringLiteral("txtPgStart"))->clear();
        rig.enter(QStringLiteral("txtPgStart"), QStringLiteral("1"));
        rig.enter(QStringLiteral("TxtLinWid"), QStringLiteral("60"));
        rig.enter(QStringLiteral("TxtCtrPos"), QStringLiteral("55"));
        rig.enter(QStringLiteral("TxtDatePos"), QStringLiteral("40"));
        rig.enter(QStringLiteral("TxtLinPg"), QStringLiteral("50"));
        rig.enter(QStringLiteral("TxtPgLen"), QStringLiteral("54"));
        rig.enter(QStringLiteral("TxtDetSpace"), QStringLiteral("1"));

        auto *typeOut = rig.find<QPushButton>(QStringLiteral("TypeOut"));
        QTest::mouseClick(typeOut, Qt::LeftButton);
        // The picture path is the dialog's answer for GetFile_2; no such file is made.
        rig.dialogs.openAnswers << rig.work.filePath(QStringLiteral("logo.gif"));
        QTest::mouseClick(rig.find<QLabel>(QStringLiteral("GetFile_2")), Qt::LeftButton);

        rig.enter(QStringLiteral("TxtHeading_0"), QStringLiteral("Sales by region"));
        rig.enter(QStringLiteral("TxtHdSpace_0"), QStringLiteral("2"));
        rig.enter(QStringLiteral("TxtHdPos_0"), QStringLiteral("1"));
        // A new row's edit word starts as the row above's: it is typed over.
        auto editWord = [&](const QString &box, const QString &word) {
            rig.find(box)->clear();
            rig.enter(box, word);
        };
        // Each pick clicks the row's name box, which opens that row's picker, and chooses a name
        // from the fields listed earlier.
        rig.pick(QStringLiteral("TxtDatNam_0"), QStringLiteral("xDatNam_0"), QStringLiteral("region"));
        rig.enter(QStringLiteral("AsDes_0"), QStringLiteral("1"));
        rig.pick(QStringLiteral("TxtTotNam_0"), QStringLiteral("xTotNam_0"), QStringLiteral("amount"));
        editWord(QStringLiteral("TxtTotEdit_0"), QStringLiteral("  ,   ,  0.  "));
        rig.enter(QStringLiteral("TxtTotPos_0"), QStringLiteral("40"));
        rig.pick(QStringLiteral("TxtColNam_0"), QStringLiteral("xColNam_0"), QStringLiteral("region"));
        editWord(QStringLiteral("TxtColEdit_0"), QString());
        rig.enter(QStringLiteral("TxtColPos_0"), QStringLiteral("1"));
        rig.pick(QStringLiteral("TxtColNam_1"), QStringLiteral("xColNam_1"), QStringLiteral("item"));
        editWord(QStringLiteral("TxtColEdit_1"), QString());
        rig.enter(QStringLiteral("TxtColPos_1"), QStringLiteral("10"));
        rig.pick(QStringLiteral("TxtColNam_2"), QStringLiteral("xColNam_2"), QStringLiteral("qty"));
        editWord(QStringLiteral("TxtColEdit_2"), QStringLiteral("   0"));
        rig.enter(QStringLiteral("TxtColPos_2"), QStringLiteral("25"));
        rig.pick(QStringLiteral("TxtColNam_3"), QStringLiteral("xColNam_3"), QStringLiteral("amount"));
        editWord(QStringLiteral("TxtColEdit_3"), QStringLiteral("  ,   ,  0.  "));
        rig.enter(QStringLiteral("TxtColPos_3"), QStringLiteral("40"));
        QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.shown.join(u'|')));

        const QString htmlRpt = rig.work.filePath(QStringLiteral("regions_html.rpt"));
        rig.dialogs.saveAnswers << htmlRpt;
        // The action named ses saves the report, taking its path from the queued save dialog
        // answer.
        rig.action("ses")->trigger();
        compareLines(savedLines(htmlRpt), expectedLines(QStringLiteral("regions_html.rpt"), work));
        compareLines(kelvoReport(htmlRpt), expectedLines(QStringLiteral("regions.htm"), work));

        // The same design as text.
        QTest::mouseClick(typeOut, Qt::LeftButton);
        const QString textRpt = rig.work.filePath(QStringLiteral("regions_text.rpt"));
        rig.dialogs.saveAnswers << textRpt;
        rig.action("ses")->trigger();
        compareLines(savedLines(textRpt), expectedLines(QStringLiteral("regions_text.rpt"), work));
        compareLines(kelvoReport(textRpt), expectedLines(QStringLiteral("regions.txt"), work));
        QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.shown.join(u'|')));
    }
};

QTEST_MAIN(TestDesignedReport)
#include "tst_designedreport.moc"
