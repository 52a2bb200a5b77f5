/*
 * Tests the loading of report definition files. It covers how RptLineReader splits raw bytes into
 * lines, how loadRptFile fills an RptDef while driving a LoadSink one window step at a time, the
 * single message a broken file gives, and how ReadRptFil ties the open dialog to a load. Files are
 * written byte for byte into one temporary folder, usually from fixedLines plus the rows of each
 * section. RecordingSink turns every step into a string, so the whole order of a load compares as
 * one list. RowTally is checked both for the row counters it keeps and for passing each step on
 * unchanged to the sink behind it.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "fakes/fakeports.h"
#include "rptdef/rptreader.h"
#include "rptdef/rptwriter.h"

namespace {

/// Records every window step of a load, in order.
class RecordingSink final : public LoadSink
{
public:
    // Each step becomes one string such as "show 3=..." or "text 0.1.1=Head 1". Sections appear as
    // their enum's number, then the row, then the box index.
    void showScalar(int line, const QString &text) override { steps << QStringLiteral("show %1=%2").arg(line).arg(text); }
    // Logs the query line the field list is refreshed from, then returns the errors a test preset.
    // The load turns each of these errors into a message and counts it in its result.
    QList<LoadError> refreshFieldList(const QString &queryLine) override
    {
        steps << QStringLiteral("refresh ") + queryLine;
        return refreshErrors;
    }
    void createRow(RptSection section, int row) override
    {
        steps << QStringLiteral("create %1.%2").arg(int(section)).arg(row);
    }
    void showRowName(RptSection section, int row, const QString &name) override
    {
        steps << QStringLiteral("name %1.%2=%3").arg(int(section)).arg(row).arg(name);
    }
    void showRowText(RptSection section, int row, int index, const QString &text) override
    {
        steps << QStringLiteral("text %1.%2.%3=%4").arg(int(section)).arg(row).arg(index).arg(text);
    }
    QStringList steps;
    // Empty by default, so a refresh normally succeeds.
    QList<LoadError> refreshErrors;
};

// Joins the lines the way a save does, each ending in CRLF, so the test files match saved ones.
QByteArray crlf(const QStringList &lines)
{
    return rptFileBytes(lines);
}

QStringList fixedLines(const QString &NoHds, const QString &NoCols, const QString &NoBrk, const QString &TotNo)
{
    return {"sales", "shop.db3", "select * from sales", "1", "60", "1", "9999", "80", "9999", "1",
            NoHds, NoCols, NoBrk, TotNo};
}

} // namespace

class TestRptReader : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and holds every file the tests write; writing the same name
    // again replaces the file.
    QTemporaryDir m_dir;

    // Truncates and writes the exact bytes, so tests control every line end, then returns the full
    // path.
    QString writeFile(const QByteArray &bytes, const QString &name = QStringLiteral("r.rpt"))
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

private slots:
    // A CR or a CRLF ends a line. A lone LF stays inside the line, except in a file with no CR at
    // all, where each LF ends a line. A last line without an end still counts. An empty file gives
    // no lines, while CR CR LF gives one empty line between two.
    void lineRule_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("lone cr") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("lone lf belongs to line") << QByteArray("a\nb\r\nc") << QStringList{"a\nb", "c"};
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << QStringList{"", ""};
        QTest::newRow("cr cr lf") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("no line end") << QByteArray("abc") << QStringList{"abc"};
        QTest::newRow("lf only") << QByteArray("a\nb\n\nc\n") << QStringList{"a", "b", "", "c"};
        QTest::newRow("lf only, no final end") << QByteArray("a\nb") << QStringList{"a", "b"};
        QTest::newRow("one cr keeps lf in lines") << QByteArray("a\nb\nc\r") << QStringList{"a\nb\nc"};
    }
    // readLine returns false once the bytes are used up; each true call hands over the next line.
    void lineRule()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        RptLineReader reader(bytes);
        QStringList read;
        QString line;
        while (reader.readLine(line))
            read << line;
        QCOMPARE(read, lines);
    }

    // The save stores its defaults in the file, so LinPg comes back as 9999 and NoCols as 0. With
    // every count at 0 the load never creates or fills a row.
    void untouchedFileLoadsWithoutMessage()
    {
        RptDef written;
        const QString path = writeFile(rptFileBytes(buildRptLines(written, {}).lines));
        RptDef def;
        FieldList fields;
        RecordingSink sink;
        FakeMessages messages;
        QCOMPARE(loadRptFile(path, def, fields, sink, messages), 0);
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(def.LinPg, QStringLiteral("9999"));
        QCOMPARE(def.NoCols, QStringLiteral("0"));
        for (const QString &step : sink.steps)
            QVERIFY2(!step.startsWith(QStringLiteral("create")) && !step.startsWith(QStringLiteral("text")), qPrintable(step));
    }

    void stepsRunInFileOrder()
    {
        QStringList lines = fixedLines("2", "03", "1", "1");
        lines << "1" << "Head 0" << "2" << "Head 1";   // headings
        lines << "2" << "1";                           // break
        lines << "3" << "40" << " , $0.  ";            // total
        lines << "1" << "1" << "" << "2" << "20" << "0" << "3" << "30" << " ,  0"; // columns
        const QString path = writeFile(crlf(lines));
        RptDef def;
        FieldList fields;
        fields.FldTab[1] = QStringLiteral("id");
        fields.FldTab[2] = QStringLiteral("item");
        fields.FldTab[3] = QStringLiteral("qty");
        RecordingSink sink;
        FakeMessages messages;
        QCOMPARE(loadRptFile(path, def, fields, sink, messages), 0);

        const QStringList expected{
            "show 1=sales", "show 2=shop.db3", "show 3=select * from sales", "refresh select * from sales",
            "show 4=1", "show 5=60", "show 6=1", "show 7=9999", "show 8=80", "show 9=9999", "show 10=1",
            "show 11=2", "show 12=03", "show 13=1", "show 14=1",
            "text 0.0.0=1", "text 0.0.1=Head 0", "create 0.1", "text 0.1.0=2", "text 0.1.1=Head 1",
            "name 1.0=item", "text 1.0.1=1",
            "name 2.0=qty", "text 2.0.1=40", "text 2.0.2= , $0.  ",
            "show 12=3",
            "name 3.0=id", "text 3.0.1=1", "text 3.0.2=",
            "create 3.1", "name 3.1=item", "text 3.1.1=20", "text 3.1.2=0",
            "create 3.2", "name 3.2=qty", "text 3.2.1=30", "text 3.2.2= ,  0"};
        QCOMPARE(sink.steps, expected);
        QCOMPARE(def.NoCols, QStringLiteral("3"));
        QCOMPARE(def.NoHds, QStringLiteral("2"));
        QCOMPARE(def.Heading[1], QStringLiteral("Head 1"));
        QCOMPARE(def.HdSpace[1], QStringLiteral("2"));
        // The record keeps the text of the file, the field number "2", not the name the window
        // shows.
        QCOMPARE(def.BrkNam[0], QStringLiteral("2"));
        QCOMPARE(def.TotEdit[0], QStringLiteral(" , $0.  "));
        QCOMPARE(def.ColNam[2], QStringLiteral("3"));
        QCOMPARE(def.ColEdit[2], QStringLiteral(" ,  0"));
    }

    // A count is read as a number and truncated, so "2.5" reads two heading rows. Text that is no
    // number reads none.
    void countsAsText_data()
    {
        QTest::addColumn<QString>("NoHds");
        QTest::addColumn<int>("headings");
        QTest::newRow("2.5 gives two") << "2.5" << 2;
        QTest::newRow("empty gives none") << "" << 0;
        QTest::newRow("word gives none") << "two" << 0;
    }
    void countsAsText()
    {
        QFETCH(QString, NoHds);
        QFETCH(int, headings);
        // The lines after the headings go to the next section when the count reads fewer rows.
        QStringList lines = fixedLines(NoHds, "0", "2", "0");
        lines << "1" << "A" << "1" << "B";
        const QString path = writeFile(crlf(lines));
        RptDef def;
        FieldList fields;
        NullLoadSink sink;
        FakeMessages messages;
        loadRptFile(path, def, fields, sink, messages);
        // The count line keeps the text read, not the number of rows it gave.
        QCOMPARE(def.NoHds, NoHds);
        if (headings == 2) {
            QCOMPARE(def.Heading[1], QStringLiteral("B"));
            QVERIFY(messages.shown.size() == 1); // the two break rows find no lines
        } else {
            QCOMPARE(def.BrkNam[0], QStringLiteral("1"));
            QCOMPARE(def.BrkSpace[0], QStringLiteral("A"));
            QCOMPARE(def.BrkSpace[1], QStringLiteral("B"));
            QVERIFY(messages.shown.isEmpty());
        }
    }

    // "03" reads three column rows. It is then rewritten as "3", both in the record and in the
    // window.
    void noColsIsNormalised()
    {
        QStringList lines = fixedLines("0", "03", "0", "0");
        lines << "1" << "5" << "" << "1" << "9" << "" << "1" << "13" << "";
        const QString path = writeFile(crlf(lines));
        RptDef def;
        FieldList fields;
        RecordingSink sink;
        FakeMessages messages;
        loadRptFile(path, def, fields, sink, messages);
        QCOMPARE(def.NoCols, QStringLiteral("3"));
        QCOMPARE(def.ColPos[2], QStringLiteral("13"));
        QVERIFY(sink.steps.contains(QStringLiteral("show 12=3")));
        QVERIFY(messages.shown.isEmpty());
    }

    // In these cases the first number of the message is 2 where the file runs out and 3 where a
    // count exceeds the room. The second is 0 before any row, the row reached (2) when the file
    // ends inside a row, the count itself (62), or 42 for a huge column count.
    void brokenFilesStopWithOneMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The query the load stored before stopping, empty when it never reached the query line.
        QTest::addColumn<QString>("lastQuery");
        QTest::newRow("empty file") << QByteArray() << "err in report.no.cols , err,i  2 0" << "";
        QTest::newRow("ends in fixed lines") << QByteArray("a\r\nb\r\nselect 1\r\n4\r\n")
                                             << "err in report.no.cols , err,i  2 0" << "select 1";
        QTest::newRow("ends in a row")
            << crlf(fixedLines("0", "2", "0", "0") + QStringList{"1", "5", "", "2"})
            << "err in report.no.cols , err,i  2 2" << "select * from sales";
        QTest::newRow("heading count beyond room")
            << crlf(fixedLines("62", "0", "0", "0")) << "err in report.no.cols , err,i  3 62"
            << "select * from sales";
        QTest::newRow("column count huge")
            << crlf(fixedLines("0", "99999999999", "0", "0")) << "err in report.no.cols , err,i  3 42"
            << "select * from sales";
        // These bytes form a single line, so the load stops inside the fixed lines with the same
        // message as an early end.
        QTest::newRow("garbage") << QByteArray("\x00\xff\xfe garbage \x01\x02", 15)
                                 << "err in report.no.cols , err,i  2 0" << "";
    }
    void brokenFilesStopWithOneMessage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QString, lastQuery);
        const QString path = writeFile(bytes);
        RptDef def;
        // A preset query shows whether the load overwrote it before stopping. An empty file leaves
        // it untouched.
        def.Query = QStringLiteral("kept");
        FieldList fields;
        NullLoadSink sink;
        FakeMessages messages;
        QCOMPARE(loadRptFile(path, def, fields, sink, messages), 1);
        QCOMPARE(messages.shown, QStringList{message});
        QCOMPARE(def.Query, lastQuery.isEmpty() && bytes.isEmpty() ? QStringLiteral("kept") : def.Query);
        if (!lastQuery.isEmpty())
            QCOMPARE(def.Query, lastQuery);
    }

    // Four break rows show how a stored field number turns into the name shown. A number outside
    // the table costs one message but not the load.
    void fieldNumbersShowNames()
    {
        QStringList lines = fixedLines("0", "0", "4", "0");
        lines << "0" << "" << "2.5" << "" << "200" << "" << "3" << "";
        const QString path = writeFile(crlf(lines));
        RptDef def;
        FieldList fields;
        fields.FldTab[2] = QStringLiteral("item");
        fields.FldTab[3] = QStringLiteral("qty");
        RecordingSink sink;
        FakeMessages messages;
        loadRptFile(path, def, fields, sink, messages);
        QVERIFY(sink.steps.contains(QStringLiteral("name 1.0=")));      // 0 gives an empty name
        QVERIFY(sink.steps.contains(QStringLiteral("name 1.1=item")));  // 2.5 rounds to 2
        QVERIFY(!sink.steps.contains(QStringLiteral("name 1.2=")));     // 200 is outside the table
        QVERIFY(sink.steps.contains(QStringLiteral("name 1.3=qty")));   // and the load goes on
        // The one message names the third row, the one holding 200.
        QCOMPARE(messages.shown, QStringList{QStringLiteral("err in report.no.cols , err,i  4 3")});
        QCOMPARE(def.BrkNam[2], QStringLiteral("200"));
    }

    // Each refresh error adds a message and counts in the result of 2. The load still reads every
    // fixed line, as TotNo shows.
    void refreshErrorsAreReportedAndLoadGoesOn()
    {
        const QString path = writeFile(crlf(fixedLines("0", "0", "0", "0")));
        RptDef def;
        FieldList fields;
        RecordingSink sink;
        sink.refreshErrors = {LoadError::NoClosingParen, LoadError::FieldWithoutBlank};
        FakeMessages messages;
        QCOMPARE(loadRptFile(path, def, fields, sink, messages), 2);
        QCOMPARE(messages.shown, (QStringList{"err in report.no.cols , err,i  5 0", "err in report.no.cols , err,i  6 0"}));
        QCOMPARE(def.TotNo, QStringLiteral("0"));
    }

    void saveLoadRoundTripIsByteExact()
    {
        // Any 8-bit bytes survive: UTF-8, Latin-1, a lone LF inside a line, HTML markup.
        QByteArray bytes;
        const QList<QByteArray> lines{
            "Caf\xc3\xa9 report", "/data/shop \xe9t\xe9.db3", "html`select * from sales where x = 'a\nb'",
            "1", "60", "1", "9999", "80", "9999", "1", "1", "1", "1", "1",
            "2", "<html><head><title>x</title></head><body ><pre>",
            "3", "1", "4", "40", " , $0.  \xa3", "1", "10", ""};
        for (const QByteArray &line : lines)
            bytes += line + "\r\n";
        const QString path = writeFile(bytes);

        RptDef def;
        FieldList fields;
        NullLoadSink sink;
        FakeMessages messages;
        QCOMPARE(loadRptFile(path, def, fields, sink, messages), 0);

        // The writer takes headings from the window's boxes, not from the record, so the loaded
        // heading and spacing are passed in. HtmlOut stays off, so the query keeps the prefix it
        // was read with and the heading line is written as read.
        WriterInputs in;
        in.TxtHeading = QStringList{def.Heading[0]};
        in.TxtHdSpace = QStringList{def.HdSpace[0]};
        // A copy is used because building stores defaults back into the record it is given.
        RptDef copy = def;
        QCOMPARE(rptFileBytes(buildRptLines(copy, in).lines), bytes);
    }

    // The row counters a load leaves: each section's last loaded row (0 when none), also when the
    // load stops part of the way through.
    void rowCountersAfterLoad_data()
    {
        QTest::addColumn<QStringList>("lines");
        // -1 marks a section in which no row was loaded, while its counter after the load is then
        // 0.
        QTest::addColumn<QList<int>>("lastRows"); // headings, breaks, totals, columns
        QTest::addColumn<QList<int>>("counters");
        QTest::newRow("untouched") << fixedLines("0", "0", "0", "0") << QList<int>{-1, -1, -1, -1}
                                   << QList<int>{0, 0, 0, 0};
        QTest::newRow("one row each") << fixedLines("1", "1", "1", "1") + QStringList{"1", "H", "2", "1", "3", "10", "0",
                                                                                     "4", "20", "0"}
                                      << QList<int>{0, 0, 0, 0} << QList<int>{0, 0, 0, 0};
        // "2.5" reads two heading rows, so the last is row 1. "03" reads three columns, so the
        // last is row 2.
        QTest::newRow("2.5 headings, 03 columns")
            << fixedLines("2.5", "03", "0", "0") + QStringList{"1", "A", "1", "B", "1", "1", "", "2", "9", "", "3", "20", ""}
            << QList<int>{1, -1, -1, 2} << QList<int>{1, 0, 0, 2};
        // The file stops after the first line of break row 1. A row that was begun still counts as
        // loaded.
        QTest::newRow("ends inside break row 1")
            << fixedLines("0", "2", "3", "1") + QStringList{"1", "1", "2"} << QList<int>{-1, 1, -1, -1}
            << QList<int>{0, 1, 0, 0};
        // Total row 0 is complete, then row 1 is created and the file ends, so row 1 counts.
        QTest::newRow("ends right after creating total row 1")
            << fixedLines("0", "0", "0", "2") + QStringList{"1", "1", "0"} << QList<int>{-1, -1, 1, -1}
            << QList<int>{0, 0, 1, 0};
        // Eleven breaks exceed the room, so the load stops before any row.
        QTest::newRow("too many breaks: nothing rebuilt") << fixedLines("0", "0", "11", "0") << QList<int>{-1, -1, -1, -1}
                                                         << QList<int>{0, 0, 0, 0};
    }
    // RowTally sits between the load and an inner sink and counts rows from the steps passing
    // through.
    void rowCountersAfterLoad()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, lastRows);
        QFETCH(QList<int>, counters);
        RptDef def;
        FieldList fields;
        NullLoadSink inner;
        RowTally tally(inner);
        FakeMessages messages;
        loadRptFile(writeFile(crlf(lines)), def, fields, tally, messages);
        const RptSection sections[] = {RptSection::Heading, RptSection::Break, RptSection::Total, RptSection::Column};
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(tally.lastRow(sections[k]), lastRows[k]);
            QCOMPARE(tally.counterAfterLoad(sections[k]), counters[k]);
        }
    }

    // The same file is loaded once straight into a sink and once through a RowTally. The sink
    // behind the tally must receive an identical list of steps.
    void rowTallyPassesEveryStepOn()
    {
        RecordingSink direct, behind;
        RowTally tally(behind);
        FakeMessages m1, m2;
        RptDef d1, d2;
        FieldList fields;
        const QString path = writeFile(crlf(fixedLines("2", "1", "1", "1")
                                            + QStringList{"1", "A", "2", "B", "1", "1", "3", "20", "0", "4", "9", ""}));
        loadRptFile(path, d1, fields, direct, m1);
        loadRptFile(path, d2, fields, tally, m2);
        QCOMPARE(behind.steps, direct.steps);
    }

    // A relative data set is joined to the report's folder. Absolute and empty paths pass through
    // unchanged, and blanks are kept as they stand.
    void dataSetBesideTheReport_data()
    {
        QTest::addColumn<QString>("datSet");
        QTest::addColumn<QString>("reportPath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative") << "shop.db3" << "/r/sales.rpt" << "/r/shop.db3";
        QTest::newRow("relative folder") << "data/shop.db3" << "/r/sales.rpt" << "/r/data/shop.db3";
        QTest::newRow("absolute stays") << "/d/shop.db3" << "/r/sales.rpt" << "/d/shop.db3";
        QTest::newRow("empty stays empty") << "" << "/r/sales.rpt" << "";
        QTest::newRow("blanks kept") << "my shop.db3" << "/my r/s.rpt" << "/my r/my shop.db3";
    }
    void dataSetBesideTheReport()
    {
        QFETCH(QString, datSet);
        QFETCH(QString, reportPath);
        QFETCH(QString, expected);
        QCOMPARE(dataSetBeside(datSet, reportPath), expected);
    }

    // The first answer is a cancel (an empty name), the second a file that does not exist. Neither
    // changes the path, and neither reaches the sink or shows a message.
    void dialogCancelOrMissingFileChangesNothing()
    {
        FakeDialogs dialogs;
        dialogs.openAnswers << QString() << m_dir.filePath(QStringLiteral("missing.rpt"));
        FakeMessages messages;
        RptDef def;
        FieldList fields;
        RecordingSink sink;
        QString RptPath = QStringLiteral("old.rpt");
        QVERIFY(!ReadRptFil(def, fields, sink, dialogs, messages, RptPath));
        QVERIFY(!ReadRptFil(def, fields, sink, dialogs, messages, RptPath));
        QCOMPARE(RptPath, QStringLiteral("old.rpt"));
        QVERIFY(sink.steps.isEmpty());
        QVERIFY(messages.shown.isEmpty());
    }

    // The chosen file is loaded and its path stored in RptPath. The first filter offered is *.rpt.
    void dialogLoadSetsPath()
    {
        const QString path = writeFile(crlf(fixedLines("0", "0", "0", "0")), QStringLiteral("ok.rpt"));
        FakeDialogs dialogs;
        dialogs.openAnswers << path;
        FakeMessages messages;
        RptDef def;
        FieldList fields;
        NullLoadSink sink;
        QString RptPath;
        QVERIFY(ReadRptFil(def, fields, sink, dialogs, messages, RptPath));
        QCOMPARE(RptPath, path);
        QCOMPARE(def.RptName, QStringLiteral("sales"));
        QCOMPARE(dialogs.lastFilters.at(0).pattern, QStringLiteral("*.rpt"));
    }

    void unreadableFileIsReported()
    {
        // A folder passes the existence test but cannot be read as a file.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.rpt")));
        RptDef def;
        FieldList fields;
        NullLoadSink sink;
        FakeMessages messages;
        // A folder cannot be read as a file, so the load returns 1 and the message's first number
        // is 1.
        QCOMPARE(loadRptFile(m_dir.filePath(QStringLiteral("folder.rpt")), def, fields, sink, messages), 1);
        QCOMPARE(messages.shown, QStringList{QStringLiteral("err in report.no.cols , err,i  1 0")});
    }
};

QTEST_GUILESS_MAIN(TestRptReader)
#include "tst_rptreader.moc"
