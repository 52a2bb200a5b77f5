/*
 * Tests loading and saving report specification files through the designer window's File menu
 * commands, with Rig answering the open and save dialogs from queued paths. ReportFolder is a
 * temporary folder holding a copy of the sample data set and any report files a test writes. fixed
 * and salesLines build report line lists that rptFileBytes turns into file bytes, and members
 * flattens a record into one list so two records compare member by member. The tests check boxes,
 * the record, row counts and messages after a load, and that a load followed by a save gives back
 * the same bytes. Later slots cover Run, Help and About, and a full design, save, load, change and
 * run round trip through the built runtime.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/menucommands.h"
#include "designer/kelvorig.h"
#include "designer/outputtype.h"
#include "designer/qtports.h"
#include "fakes/kelvorun.h"
#include "fakes/sqlitefixture.h"
#include "platform/text8.h"
#include "rptdef/rptwriter.h"
#include "runtime/kelvo.h"

namespace {

/// The designer window, opened, with the report file commands as a user gives them.
struct Rig : KelvoRig
{
    // open() runs here, so every test starts with a shown window before its first action.
    explicit Rig(LauncherPort *realLauncher = nullptr, const QString &programFolder = QString())
        : KelvoRig(realLauncher, programFolder)
    {
        open();
    }

    /// File, Get Report Specification, answering the dialog with path.
    void load(const QString &path)
    {
        // The answer is queued before the action fires, so the open dialog has its reply waiting;
        // an empty answer acts as a cancel in nothingChosenChangesNothing.
        dialogs.openAnswers << path;
        action("ges")->trigger();
    }

    /// File, Save Report Specification, answering the dialog with path.
    void save(const QString &path)
    {
        // Same order as load(): the save dialog's reply is queued, then the "ses" action fires.
        dialogs.saveAnswers << path;
        action("ses")->trigger();
    }

    /// The text a control shows, whatever its kind.
    QString text(const QString &name) const
    {
        // Controls are looked up by object name anywhere under the window, so rows, pickers and
        // buttons use the one helper.
        QObject *o = window->findChild<QObject *>(name);
        if (auto *picker = qobject_cast<PickerBox *>(o))
            return picker->currentText();
        if (auto *box = qobject_cast<QLineEdit *>(o))
            return box->text();
        if (auto *plain = qobject_cast<QPlainTextEdit *>(o))
            return plain->toPlainText();
        if (auto *button = qobject_cast<QPushButton *>(o))
            return button->text();
        // A missing control warns and returns "<no control>", which matches no expected text, so
        // the calling check fails with the name printed.
        qWarning("no control %s", qPrintable(name));
        return QStringLiteral("<no control>");
    }

    /// Types text into a box and commits it with Enter.
    void enter(const QString &name, const QString &text)
    {
        // Return after the text commits it as a user would; completing the last row's position box
        // this way also adds a new row, as completionAfterLoadAddsRows shows. Empty text still
        // sends Return.
        EntryBox *b = box(name);
        b->setFocus();
        QTest::keyClicks(b, text);
        QTest::keyClick(b, Qt::Key_Return);
    }

    /// Opens a row's name picker with a click in its name box, types the name and chooses it.
    void pickName(const QString &nameBox, const QString &pickerName, const QString &name)
    {
        // The click in the name box brings its picker up. The name is typed after any text the
        // picker shows, unlike the select-all pick in pickingALongerNameSavesItsNumber.
        QTest::mouseClick(box(nameBox), Qt::LeftButton);
        PickerBox *p = picker(pickerName);
        QTest::keyClicks(p->lineEdit(), name);
        QTest::keyClick(p->lineEdit(), Qt::Key_Return);
    }

    EntryBox *box(const QString &name) const { return window->findChild<EntryBox *>(name); }
    PickerBox *picker(const QString &name) const { return window->findChild<PickerBox *>(name); }
};

// The query of the sample report, ordered so that region can be the break field.
const QString Sales = QStringLiteral("select * from sales order by region, rep, saledate");

/// The fourteen fixed lines of a report on the sample data set, with the four counts given.
QStringList fixed(const QString &query, const QString &NoHds, const QString &NoCols, const QString &NoBrk,
                  const QString &TotNo, const QString &DatSet = QStringLiteral("shop.db3"))
{
    // The lines are report name, data set, query, then seven fixed layout values: page start 1,
    // TxtCtrPos 60, TxtDatePos 1, two 9999 values around line width 72, and detail spacing 1. The
    // four counts come last. A relative data set is looked up beside the report file.
    return {"sales", DatSet, query, "1", "60", "1", "9999", "72", "9999", "1", NoHds, NoCols, NoBrk, TotNo};
}

/// A report with two headings, a break on region, a total of amount and three columns.
QStringList salesLines()
{
    // After the 14 lines come heading pairs (space, text), a break pair (field number, AsDes), a
    // total triple (field number, position, edit word) and column triples (field number, position,
    // edit word). In shop.db3, field 3 is region, 5 is product and 8 is amount.
    return fixed(Sales, "2", "3", "1", "1")
           + QStringList{"1", "Sales by region", "2", "Region  Product  Amount", // headings
                         "3", "2",                                             // break: region
                         "8", "40", "  ,   .  ",                               // total: amount
                         "3", "1", "",                                         // columns: region,
                         "5", "12", "",                                        // product,
                         "8", "30", "  ,   .  "};                              // amount
}

/// A folder holding the sample data set (from the build) and report files written into it.
struct ReportFolder
{
    ReportFolder()
    {
        // Only the data set is copied; the build-time samples folder is left unchanged.
        QFile::copy(QStringLiteral(KV_SAMPLES_BUILD_DIR "/shop.db3"), dir.filePath(QStringLiteral("shop.db3")));
    }
    QString write(const QString &name, const QStringList &lines)
    {
        return writeBytes(name, rptFileBytes(lines));
    }
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // Truncate makes a second write under the same name replace the first contents entirely.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
    // QTemporaryDir removes the folder and its files when the ReportFolder is destroyed at the end
    // of each test.
    QTemporaryDir dir;
};

/// Every member of two records, as report file lines would show them, for comparison.
QStringList members(const RptDef &d)
{
    QStringList all;
    for (int n = 1; n <= RptDef::ScalarLines; ++n)
        all << d.scalar(n);
    // Generic lambda, so one helper appends every array kind the record has.
    auto add = [&all](const auto &array) {
        for (const QString &v : array)
            all << v;
    };
    add(d.Heading), add(d.HdSpace), add(d.BrkNam), add(d.BrkSpace), add(d.TotNam), add(d.TotPos), add(d.TotEdit);
    add(d.ColNam), add(d.ColPos), add(d.ColEdit);
    return all;
}

using Shown = QList<std::pair<QString, QString>>;

} // namespace

// Registering Shown lets it be a QTest data column and be fetched with QFETCH in edgeCases.
Q_DECLARE_METATYPE(Shown)

class TestReportLoader : public QObject
{
    Q_OBJECT

private slots:
    // One full load of salesLines: every box it fills, the record's field numbers, the rebuilt row
    // counts and the field list.
    void loadShowsEveryValueAndRebuildsRows()
    {
        ReportFolder folder;
        const QString path = folder.write(QStringLiteral("sales.rpt"), salesLines());
        Rig rig;
        rig.load(path);

        QCOMPARE(rig.messages.shown, QStringList{});
        QCOMPARE(rig.window->RptPath(), path);
        // Pairs of control name and expected text, checked in order so the first mismatch is
        // reported by name.
        const Shown shown{
            {"TxtRptName", "sales"}, {"TxtDatSet", "shop.db3"}, {"TxtQuery", Sales}, {"txtQueryScroll", Sales},
            {"TxtRecSet", "sales"}, {"txtPgStart", "1"}, {"TxtCtrPos", "60"}, {"TxtDatePos", "1"},
            // Values longer than a box takes when typed are shown whole.
            {"TxtLinPg", "9999"}, {"TxtPgLen", "9999"}, {"TxtLinWid", "72"}, {"TxtDetSpace", "1"},
            {"TxtNoHds", "2"}, {"TxtNoCols", "3"}, {"TxtNoBrk", "1"}, {"TxtTotNo", "1"},
            {"TxtHdSpace_0", "1"}, {"TxtHeading_0", "Sales by region"}, {"TxtHdPos_0", "0"},
            {"TxtHdSpace_1", "2"}, {"TxtHeading_1", "Region  Product  Amount"}, {"TxtHdPos_1", "0"},
            {"TxtDatNam_0", "region"}, {"xDatNam_0", "region"}, {"AsDes_0", "2"},
            {"TxtTotNam_0", "amount"}, {"xTotNam_0", "amount"}, {"TxtTotPos_0", "40"}, {"TxtTotEdit_0", "  ,   .  "},
            {"TxtColNam_0", "region"}, {"xColNam_0", "region"}, {"TxtColPos_0", "1"}, {"TxtColEdit_0", ""},
            {"TxtColNam_1", "product"}, {"TxtColPos_1", "12"}, {"TxtColNam_2", "amount"}, {"TxtColPos_2", "30"},
            {"TxtColEdit_2", "  ,   .  "},
        };
        for (const auto &[name, text] : shown)
            QVERIFY2(rig.text(name) == text, qPrintable(name + QStringLiteral(": ") + rig.text(name)));

        // The record agrees with the boxes; the field numbers are found again from the names.
        const RptDef &d = rig.window->def();
        // The record stores field numbers, not names; after the load they are found again from the
        // data set's schema by name (region 3, amount 8).
        QCOMPARE(d.BrkNam[0], QStringLiteral("3"));
        QCOMPARE(d.TotNam[0], QStringLiteral("8"));
        QCOMPARE((QStringList{d.ColNam[0], d.ColNam[1], d.ColNam[2]}), (QStringList{"3", "5", "8"}));
        QCOMPARE(d.ColPos[1], QStringLiteral("12"));
        QCOMPARE(d.TotEdit[0], QStringLiteral("  ,   .  "));
        // FldCount holds the count as text with a leading blank, " 8" for eight fields.
        QCOMPARE(rig.window->fields().FldCount, QStringLiteral(" 8"));
        QCOMPARE(rig.window->fields().FldTab[8], QStringLiteral("amount"));

        // Each counter is one less than its row count: 2 heading rows give 1, 3 column rows give
        // 2, and break and total give 0 with their single row.
        QCOMPARE(rig.window->rowCount(RowKind::Heading), 2);
        QCOMPARE(rig.window->rowCount(RowKind::Column), 3);
        QCOMPARE(rig.window->counter(RowKind::Heading), 1);
        QCOMPARE(rig.window->counter(RowKind::Column), 2);
        QCOMPARE(rig.window->counter(RowKind::Break), 0);
        QCOMPARE(rig.window->counter(RowKind::Total), 0);
        // A later row copies row 0's list of names.
        QCOMPARE(rig.picker(QStringLiteral("xColNam_2"))->count(), 8);
        // The relative data set was looked up beside the report, not in the work folder.
        QVERIFY(!QFile::exists(rig.work.filePath(QStringLiteral("shop.db3"))));
    }

    // What one load shows, for report files that exercise the reading's rules.
    void edgeCases_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<Shown>("shown");
        QTest::addColumn<bool>("askedShell");
        QTest::addColumn<QList<int>>("rows"); // headings, breaks, columns, totals in the window

        // A file of defaults: no query means no schema lookup, and one empty row of each kind
        // remains.
        QTest::newRow("untouched 14 lines")
            << QStringList{"", "", "", "1", "0", "0", "9999", "80", "9999", "1", "0", "0", "0", "0"} << QStringList{}
            << Shown{{"TxtRptName", ""}, {"TxtQuery", ""}, {"TxtRecSet", ""}, {"txtPgStart", "1"}, {"TxtNoHds", "0"},
                     {"TxtNoCols", "0"}, {"TxtHeading_0", ""}}
            << false << QList<int>{1, 1, 1, 1};
        QTest::newRow("HTML prefix in both query boxes")
            << fixed(QStringLiteral("html`") + Sales, "0", "0", "0", "0") << QStringList{}
            << Shown{{"TxtQuery", "html`" + Sales}, {"txtQueryScroll", "html`" + Sales}, {"TxtRecSet", "sales"}}
            << true << QList<int>{1, 1, 1, 1};
        // "2.5" is shown as read but yields two heading rows, A and B.
        QTest::newRow("2.5 headings give two rows")
            << fixed(Sales, "2.5", "0", "0", "0") + QStringList{"1", "A", "1", "B", "1", "C"} << QStringList{}
            << Shown{{"TxtNoHds", "2.5"}, {"TxtHeading_1", "B"}, {"TxtHdPos_1", "0"}} << true
            << QList<int>{2, 1, 1, 1};
        // "03" is shown as "3"; field numbers 2 and 3 come back as saledate and region.
        QTest::newRow("03 columns show as 3")
            << fixed(Sales, "0", "03", "0", "0") + QStringList{"1", "1", "", "2", "5", "", "3", "9", ""} << QStringList{}
            << Shown{{"TxtNoCols", "3"}, {"TxtColNam_1", "saledate"}, {"TxtColNam_2", "region"}} << true << QList<int>{1, 1, 3, 1};
        QTest::newRow("where clause") << fixed(QStringLiteral("select * from sales where qty > 0"), "0", "0", "0", "0")
                                      << QStringList{} << Shown{{"TxtRecSet", "sales"}} << true << QList<int>{1, 1, 1, 1};
        // The word taken after "from" in "datefrom" is qty, which has no schema, so the message
        // appears yet the shell was still asked.
        QTest::newRow("from inside a word") << fixed(QStringLiteral("select datefrom, qty from sales"), "0", "0", "0", "0")
                                            << QStringList{"No schema found."} << Shown{{"TxtRecSet", "qty"}} << true
                                            << QList<int>{1, 1, 1, 1};
        QTest::newRow("query without from") << fixed(QStringLiteral("select 1"), "0", "0", "0", "0") << QStringList{}
                                            << Shown{{"TxtRecSet", ""}} << false << QList<int>{1, 1, 1, 1};
        // With no data set line the query box's own message shows, the shell is not asked and
        // column 0 gets no name although its number 3 was read.
        QTest::newRow("empty data set line")
            << fixed(Sales, "0", "1", "0", "0", QString()) + QStringList{"3", "1", ""}
            << QStringList{"You must select a dataset to run a query against."} // the query box's own rule
            << Shown{{"TxtRecSet", "sales"}, {"TxtColNam_0", ""}, {"TxtColPos_0", "1"}} << false
            << QList<int>{1, 1, 1, 1};
        // Field number 0 leaves both break name boxes empty, while AsDes still shows 2.
        QTest::newRow("break number 0")
            << fixed(Sales, "0", "0", "1", "0") + QStringList{"0", "2"} << QStringList{}
            << Shown{{"TxtDatNam_0", ""}, {"xDatNam_0", ""}, {"AsDes_0", "2"}} << true << QList<int>{1, 1, 1, 1};
        // Field 250 names no field: the message is shown, column 1 keeps its position 9 but no
        // name, and two column rows are built.
        QTest::newRow("field number beyond the table")
            << fixed(Sales, "0", "2", "0", "0") + QStringList{"3", "1", "", "250", "9", ""}
            << QStringList{"err in report.no.cols , err,i  4 2"}
            << Shown{{"TxtColNam_0", "region"}, {"TxtColNam_1", ""}, {"TxtColPos_1", "9"}} << true
            << QList<int>{1, 1, 2, 1};
        // TotNo says 2 but the file stops inside the second total. Its name qty (field 6) is
        // shown, its position stays empty and a message is reported.
        QTest::newRow("ends inside the totals")
            << fixed(Sales, "0", "1", "0", "2") + QStringList{"8", "40", "0", "6"}
            << QStringList{"err in report.no.cols , err,i  2 2"}
            << Shown{{"TxtTotNam_1", "qty"}, {"TxtTotPos_1", ""}, {"TxtNoCols", "1"}} << true << QList<int>{1, 1, 1, 2};
    }
    void edgeCases()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, messages);
        QFETCH(Shown, shown);
        QFETCH(bool, askedShell);
        QFETCH(QList<int>, rows);
        ReportFolder folder;
        Rig rig;
        rig.load(folder.write(QStringLiteral("edge.rpt"), lines));
        QCOMPARE(rig.messages.shown, messages);
        for (const auto &[name, text] : shown)
            QVERIFY2(rig.text(name) == text, qPrintable(name + QStringLiteral(": ") + rig.text(name)));
        // ZQMqry.sql appears in the work folder only when the load asked the shell for the schema,
        // which the askedShell column records.
        QCOMPARE(QFile::exists(rig.work.filePath(QStringLiteral("ZQMqry.sql"))), askedShell);
        const QList<int> inWindow{rig.window->rowCount(RowKind::Heading), rig.window->rowCount(RowKind::Break),
                                  rig.window->rowCount(RowKind::Column), rig.window->rowCount(RowKind::Total)};
        QCOMPARE(inWindow, rows);
    }

    // A relative data set that does not exist beside the report gives "No schema found." and is
    // created neither there nor in the work folder.
    void missingDataSetCreatesNothing()
    {
        ReportFolder folder;
        Rig rig;
        rig.load(folder.write(QStringLiteral("gone.rpt"), fixed(Sales, "0", "1", "0", "0", QStringLiteral("nothere.db3"))
                                                              + QStringList{"3", "1", ""}));
        QCOMPARE(rig.messages.shown, QStringList{QStringLiteral("No schema found.")});
        QCOMPARE(rig.text(QStringLiteral("TxtDatSet")), QStringLiteral("nothere.db3"));
        QCOMPARE(rig.text(QStringLiteral("TxtRecSet")), QStringLiteral("sales"));
        QVERIFY(!QFile::exists(folder.dir.filePath(QStringLiteral("nothere.db3"))));
        QVERIFY(!QFile::exists(rig.work.filePath(QStringLiteral("nothere.db3"))));
        QCOMPARE(rig.window->def().ColNam[0], QStringLiteral("3")); // no field list: the number read stays
    }

    // A second load of the same file gives the same record and boxes, but the name lists grow
    // again: 8 fields listed twice make 16 entries in both pickers.
    void loadingTwiceListsNamesTwice()
    {
        ReportFolder folder;
        const QString path = folder.write(QStringLiteral("sales.rpt"), salesLines());
        Rig rig;
        rig.load(path);
        const QStringList first = members(rig.window->def());
        QStringList boxes;
        for (const char *name : {"TxtHeading_1", "TxtDatNam_0", "TxtColNam_2", "TxtColEdit_2", "TxtTotNam_0", "TxtNoCols"})
            boxes << rig.text(QLatin1String(name));
        rig.load(path);
        QCOMPARE(members(rig.window->def()), first);
        for (const char *name : {"TxtHeading_1", "TxtDatNam_0", "TxtColNam_2", "TxtColEdit_2", "TxtTotNam_0", "TxtNoCols"})
            QCOMPARE(rig.text(QLatin1String(name)), boxes.takeFirst());
        QCOMPARE(rig.picker(QStringLiteral("cmbFldNam"))->count(), 16);
        QCOMPARE(rig.picker(QStringLiteral("xDatNam_0"))->count(), 16);
        QCOMPARE(rig.window->rowCount(RowKind::Column), 3);
        QCOMPARE(rig.messages.shown, QStringList{});
    }

    // Five column rows exist before a two-column load: rows 0 and 1 are overwritten, rows 2 to 4
    // stay visible with their positions 102 to 104, and ColPos[3] still holds "103" in the record.
    void twoColumnsIntoFiveRows()
    {
        ReportFolder folder;
        Rig rig;
        for (int i = 1; i <= 4; ++i)
            rig.window->NewColFrm(i);
        for (int i = 0; i <= 4; ++i)
            rig.box(QStringLiteral("TxtColPos_%1").arg(i))->setText(QString::number(100 + i));
        rig.load(folder.write(QStringLiteral("two.rpt"),
                              fixed(Sales, "0", "2", "0", "0") + QStringList{"3", "1", "", "5", "12", ""}));
        QCOMPARE(rig.window->rowCount(RowKind::Column), 5);
        QCOMPARE(rig.text(QStringLiteral("TxtColPos_1")), QStringLiteral("12"));
        for (int i = 2; i <= 4; ++i) {
            QVERIFY(rig.box(QStringLiteral("TxtColPos_%1").arg(i))->isVisibleTo(rig.window->findChild<QWidget *>(QStringLiteral("picInner_2"))));
            QCOMPARE(rig.text(QStringLiteral("TxtColPos_%1").arg(i)), QString::number(100 + i));
        }
        QCOMPARE(rig.window->def().NoCols, QStringLiteral("2"));
        QCOMPARE(rig.window->def().ColPos[3], QStringLiteral("103"));
        QCOMPARE(rig.window->counter(RowKind::Column), 1);
    }

    // A load leaves logo, background, run-before rows, their count, the table list and the output
    // mode as they were; only the report's own lines change.
    void whatALoadLeavesAlone()
    {
        ReportFolder folder;
        QFile::copy(QStringLiteral(KV_SAMPLES_SOURCE_DIR "/sales_html.rpt"), folder.dir.filePath(QStringLiteral("h.rpt")));
        Rig rig;
        rig.box(QStringLiteral("txtLogo"))->setText(QStringLiteral("logo.png"));
        rig.box(QStringLiteral("txtBackGrnd"))->setText(QStringLiteral("paper.jpg"));
        rig.box(QStringLiteral("TxtExeBefore_0"))->setText(QStringLiteral("echo before"));
        // Return in the first run-before box adds a second before row, which the load must leave
        // at 2 rows.
        QTest::keyClick(rig.box(QStringLiteral("TxtExeBefore_0")), Qt::Key_Return);
        rig.picker(QStringLiteral("cmdTables"))->addItems({QStringLiteral("t1"), QStringLiteral("t2")});

        // An HTML report into a window in text mode, and a text report into one in HTML mode.
        rig.load(folder.dir.filePath(QStringLiteral("h.rpt")));
        QCOMPARE(rig.messages.shown, QStringList{});
        QCOMPARE(rig.window->outputType().HtmlOut(), false);
        QCOMPARE(rig.text(QStringLiteral("TypeOut")), QStringLiteral("Creating Text Output"));
        // The TypeOut button switches the output mode; its text shows which one is active.
        QTest::mouseClick(rig.window->findChild<QPushButton *>(QStringLiteral("TypeOut")), Qt::LeftButton);
        QVERIFY(rig.window->outputType().HtmlOut());
        rig.load(folder.write(QStringLiteral("text.rpt"), salesLines()));
        QCOMPARE(rig.messages.shown, QStringList{});
        QVERIFY(rig.window->outputType().HtmlOut());
        QCOMPARE(rig.text(QStringLiteral("TypeOut")), QStringLiteral("Creating Html Output"));
        rig.load(folder.dir.filePath(QStringLiteral("h.rpt")));

        QCOMPARE(rig.text(QStringLiteral("txtLogo")), QStringLiteral("logo.png"));
        QCOMPARE(rig.text(QStringLiteral("txtBackGrnd")), QStringLiteral("paper.jpg"));
        QCOMPARE(rig.text(QStringLiteral("TxtExeBefore_0")), QStringLiteral("echo before"));
        QCOMPARE(rig.text(QStringLiteral("TxtNoBefore")), QStringLiteral("1"));
        QCOMPARE(rig.window->rowCount(RowKind::Before), 2);
        QCOMPARE(rig.picker(QStringLiteral("cmdTables"))->count(), 2);
        // The heading boxes hold the decorated lines as read.
        QVERIFY(rig.text(QStringLiteral("TxtHeading_0")).startsWith(QStringLiteral("<html><head><title>sales_html")));
        QVERIFY(rig.text(QStringLiteral("TxtHeading_0")).endsWith(QStringLiteral("<pre>")));
    }

    // Completing the last loaded row adds a new row; no completion empties a loaded row.
    void completionAfterLoadAddsRows()
    {
        ReportFolder folder;
        Rig rig;
        rig.load(folder.write(QStringLiteral("sales.rpt"), salesLines()));

        QTest::keyClick(rig.box(QStringLiteral("TxtColPos_2")), Qt::Key_Return);
        QCOMPARE(rig.window->rowCount(RowKind::Column), 4);
        QCOMPARE(rig.text(QStringLiteral("TxtColNam_3")), QString());
        QCOMPARE(rig.text(QStringLiteral("TxtColPos_3")), QString());
        QCOMPARE(rig.text(QStringLiteral("TxtColEdit_3")), QStringLiteral("  ,   .  ")); // the edit word above
        QCOMPARE(rig.text(QStringLiteral("TxtNoCols")), QStringLiteral("3"));

        // Completing an earlier row again adds at the end and leaves the loaded rows as they are.
        QTest::keyClick(rig.box(QStringLiteral("TxtColPos_0")), Qt::Key_Return);
        QCOMPARE(rig.window->rowCount(RowKind::Column), 5);
        for (const auto &[name, text] : Shown{{"TxtColNam_0", "region"}, {"TxtColNam_1", "product"}, {"TxtColPos_1", "12"},
                                              {"TxtColNam_2", "amount"}, {"TxtColPos_2", "30"}})
            QCOMPARE(rig.text(name), text);

        // The same holds for headings and totals: one row each is added and the counts stay at
        // their loaded values.
        QTest::keyClick(rig.box(QStringLiteral("TxtHdPos_1")), Qt::Key_Return);
        QCOMPARE(rig.window->rowCount(RowKind::Heading), 3);
        QCOMPARE(rig.text(QStringLiteral("TxtHeading_1")), QStringLiteral("Region  Product  Amount"));
        QCOMPARE(rig.text(QStringLiteral("TxtNoHds")), QStringLiteral("2"));

        QTest::keyClick(rig.box(QStringLiteral("TxtTotPos_0")), Qt::Key_Return);
        QCOMPARE(rig.window->rowCount(RowKind::Total), 2);
        QCOMPARE(rig.text(QStringLiteral("TxtTotNam_0")), QStringLiteral("amount"));
        QCOMPARE(rig.text(QStringLiteral("TxtTotNo")), QStringLiteral("1"));
        QCOMPARE(rig.messages.shown, QStringList{});
    }

    // Two rows per sample file, plain and with a UTF-8 byte order mark before it.
    void samplesSaveUnchanged_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QByteArray>("prefix");
        const QDir samples(QStringLiteral(KV_SAMPLES_SOURCE_DIR));
        for (const QString &name : samples.entryList({QStringLiteral("*.rpt")}, QDir::Files)) {
            QTest::newRow(qPrintable(name)) << samples.filePath(name) << QByteArray();
            // Editors on some systems begin a UTF-8 file with a byte order mark; it stays.
            QTest::newRow(qPrintable(name + QStringLiteral(" with a byte order mark")))
                << samples.filePath(name) << QByteArray("\xEF\xBB\xBF");
        }
        // At least two samples must exist, so the save test covers more than a single file.
        QVERIFY(samples.entryList({QStringLiteral("*.rpt")}, QDir::Files).size() >= 2);
    }
    void samplesSaveUnchanged()
    {
        QFETCH(QString, sample);
        QFETCH(QByteArray, prefix);
        ReportFolder folder;
        // The byte order mark is put in front of the sample's bytes, and the saved file must match
        // this exact sequence, mark included.
        const QByteArray bytes = prefix + SqliteFixture::readBytes(sample);
        Rig rig;
        rig.load(folder.writeBytes(QStringLiteral("in.rpt"), bytes));
        QCOMPARE(rig.messages.shown, QStringList{});
        // A positive searchCount shows the data set's fields were read, so the numbers in the file
        // were matched against real names.
        QVERIFY(rig.window->fields().searchCount() > 0);
        const QString out = folder.dir.filePath(QStringLiteral("out.rpt"));
        rig.save(out);
        QCOMPARE(SqliteFixture::readBytes(out), bytes);
        QCOMPARE(rig.window->RptPath(), out);
        // The save dialog started in the loaded report's folder.
        QCOMPARE(rig.dialogs.lastSaveFolder, folder.dir.path());
    }

    // In HTML mode a loaded HTML report saves back as it was, also when saved and loaded again;
    // a report name changed since is the page's new title.
    void htmlReportSavesUnchangedInHtmlMode()
    {
        ReportFolder folder;
        const QString in = folder.dir.filePath(QStringLiteral("in.rpt"));
        QVERIFY(QFile::copy(QStringLiteral(KV_SAMPLES_SOURCE_DIR "/sales_html.rpt"), in));
        const QByteArray bytes = SqliteFixture::readBytes(in);
        Rig rig;
        QTest::mouseClick(rig.window->findChild<QPushButton *>(QStringLiteral("TypeOut")), Qt::LeftButton);
        QVERIFY(rig.window->outputType().HtmlOut());
        QString from = in;
        // Each pass loads the file just saved, so the second pass checks that a saved HTML report
        // loads and saves to the same bytes again.
        for (const char *name : {"once.rpt", "twice.rpt"}) {
            rig.load(from);
            from = folder.dir.filePath(QLatin1String(name));
            rig.save(from);
            QCOMPARE(SqliteFixture::readBytes(from), bytes);
        }
        QCOMPARE(rig.messages.shown, QStringList{});

        rig.box(QStringLiteral("TxtRptName"))->setText(QStringLiteral("Renamed"));
        rig.save(from);
        const QByteArray renamed = SqliteFixture::readBytes(from);
        // Renaming changes only the title: one <html> remains, and swapping the title back gives
        // the original bytes.
        QCOMPARE(renamed.count("<html>"), 1);
        QVERIFY(renamed.contains("<title>Renamed</title>"));
        QCOMPARE(QByteArray(renamed).replace("<title>Renamed</title>", "<title>sales_html</title>"), bytes);
    }

    // A field whose name holds an earlier field's name ("paid" and "id", "net_amount" and
    // "amount") keeps its own number through a load and a save.
    void containedNamesKeepTheirNumbers_data()
    {
        QTest::addColumn<QByteArray>("schema");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("paid after id")
            << QByteArray("create table pay ( id INTEGER PRIMARY KEY, customer TEXT, paid NUMERIC );"
                          "insert into pay values (1, 'Ann', 10.5), (2, 'Bob', 20);")
            << fixed(QStringLiteral("select * from pay"), "0", "2", "1", "1", QStringLiteral("pay.db"))
                   + QStringList{"2", "1", "3", "30", "   .  ", "2", "1", "", "3", "20", "   .  "};
        QTest::newRow("net_amount after amount")
            << QByteArray("create table inv ( id INTEGER, qty INTEGER, price REAL, amount REAL, net_amount REAL,"
                          " region TEXT ); insert into inv values (1, 2, 3.5, 7, 5.6, 'North');")
            << fixed(QStringLiteral("select * from inv order by region"), "0", "4", "1", "2", QStringLiteral("inv.db"))
                   + QStringList{"6", "1", "4", "30", "  ,   .  ", "5", "45", "  ,   .  ",
                                 "6", "1", "", "1", "10", "", "4", "20", "  ,   .  ", "5", "35", "  ,   .  "};
    }
    void containedNamesKeepTheirNumbers()
    {
        QFETCH(QByteArray, schema);
        QFETCH(QStringList, lines);
        ReportFolder folder;
        // The data set is made beside the report under the relative name the report gives, where
        // the load looks for it.
        SqliteFixture::run(folder.dir.filePath(lines.at(1)), schema);
        const QString in = folder.write(QStringLiteral("in.rpt"), lines);
        Rig rig;
        rig.load(in);
        QCOMPARE(rig.messages.shown, QStringList{});
        const QString out = folder.dir.filePath(QStringLiteral("out.rpt"));
        rig.save(out);
        // A saved file equal to the one loaded shows every field number survived the round of
        // names.
        QCOMPARE(SqliteFixture::readBytes(out), SqliteFixture::readBytes(in));
    }

    // Numbers follow the create table order counting from 1: region 6, net_amount 5, id 1. A
    // longer name that holds a shorter one must keep its own number.
    void pickingALongerNameSavesItsNumber()
    {
        ReportFolder folder;
        const QString db = folder.dir.filePath(QStringLiteral("inv.db"));
        SqliteFixture::run(db, "create table inv ( id INTEGER, qty INTEGER, price REAL, amount REAL, net_amount REAL,"
                               " region TEXT );");
        Rig rig;
        // A fresh row's picker may show a name already: the name is typed over it.
        auto pick = [&rig](const QString &row, const QString &name) {
            QTest::mouseClick(rig.box(QStringLiteral("Txt") + row), Qt::LeftButton);
            PickerBox *p = rig.picker(QStringLiteral("x") + row);
            // Selecting all first makes the typed name replace any name the fresh row's picker
            // already shows.
            p->lineEdit()->selectAll();
            QTest::keyClicks(p->lineEdit(), name);
            QTest::keyClick(p->lineEdit(), Qt::Key_Return);
            QCOMPARE(rig.text(QStringLiteral("Txt") + row), name);
        };
        rig.dialogs.openAnswers << db;
        // GetFile_1 opens the data set dialog, answered with the new database.
        QTest::mouseClick(rig.window->findChild<QWidget *>(QStringLiteral("GetFile_1")), Qt::LeftButton);
        pick(QStringLiteral("ColNam_0"), QStringLiteral("region"));
        // Completing column 0's edit and position boxes adds row 1, whose name is picked next.
        rig.enter(QStringLiteral("TxtColEdit_0"), QString());
        rig.enter(QStringLiteral("TxtColPos_0"), QStringLiteral("1"));
        pick(QStringLiteral("ColNam_1"), QStringLiteral("net_amount"));
        QCOMPARE(rig.window->def().ColNam[0], QStringLiteral("6"));
        QCOMPARE(rig.window->def().ColNam[1], QStringLiteral("5"));
        pick(QStringLiteral("TotNam_0"), QStringLiteral("net_amount"));
        pick(QStringLiteral("DatNam_0"), QStringLiteral("id"));
        QCOMPARE(rig.window->def().TotNam[0], QStringLiteral("5"));
        QCOMPARE(rig.window->def().BrkNam[0], QStringLiteral("1"));
    }

    // After a load, the query page's own query runs on the data set the load used: the report
    // names it relative to its own folder, not to the work folder.
    void scratchQueryUsesTheLoadedDataSet()
    {
        ReportFolder folder;
        Rig rig;
        rig.load(folder.write(QStringLiteral("sales.rpt"), salesLines()));
        QCOMPARE(rig.messages.shown, QStringList{});
        auto *page = rig.window->findChild<QPlainTextEdit *>(QStringLiteral("txtQueryBox"));
        rig.action("makeQ")->trigger();
        QTest::mouseClick(page->viewport(), Qt::LeftButton);
        // Both statements go in on one line; the second names a missing table so an error is mixed
        // into the output.
        QTest::keyClicks(page, QStringLiteral("select region, count(*) from sales group by 1; select * from nope;"));
        QTest::mouseClick(rig.window->findChild<QWidget *>(QStringLiteral("cmdQuery")), Qt::LeftButton);
        const QString results = rig.text(QStringLiteral("txtQueryResults"));
        // The expected rows come from running the first statement directly on the data set beside
        // the report; more than 4 bytes shows real rows came back.
        const QByteArray expected =
            SqliteFixture::run(folder.dir.filePath(QStringLiteral("shop.db3")), "select region, count(*) from sales group by 1;");
        QVERIFY(expected.size() > 4);
        // Both statements stand on one line: the shell may write the error before the results.
        QVERIFY2(results.contains(QString::fromUtf8(expected)), qPrintable(results));
        QVERIFY2(results.contains(QStringLiteral("no such table: nope\n")), qPrintable(results));
        // The relative data set was resolved beside the report and no copy was made in the work
        // folder.
        QVERIFY(!QFile::exists(rig.work.filePath(QStringLiteral("shop.db3"))));
        QCOMPARE(rig.messages.shown, QStringList{});
    }

    // A file that cannot be loaded whole is reported once and keeps what was read; the window
    // goes on working and loads a good file afterwards.
    void brokenFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("rptName");
        QTest::newRow("empty") << QByteArray() << QStringList{"err in report.no.cols , err,i  2 0"} << "";
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe\r\n\x00zz", 9)
                                << QStringList{"err in report.no.cols , err,i  2 0"} << Text8::decode(QByteArray("\x00\x01\xff\xfe", 4));
        QTest::newRow("count beyond the record")
            << rptFileBytes(fixed(Sales, "99999", "0", "0", "0")) << QStringList{"err in report.no.cols , err,i  3 62"}
            << "sales";
        QTest::newRow("huge field number")
            << rptFileBytes(fixed(Sales, "0", "1", "0", "0") + QStringList{"99999999999999999999", "1", ""})
            << QStringList{"err in report.no.cols , err,i  4 1"} << "sales";
    }
    void brokenFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, messages);
        QFETCH(QString, rptName);
        ReportFolder folder;
        Rig rig;
        const QString bad = folder.writeBytes(QStringLiteral("bad.rpt"), bytes);
        rig.load(bad);
        QCOMPARE(rig.messages.shown, messages);
        QCOMPARE(rig.window->RptPath(), bad);
        QCOMPARE(rig.text(QStringLiteral("TxtRptName")), rptName);

        // Cleared so that only the good load's messages are checked.
        rig.messages.shown.clear();
        rig.load(folder.write(QStringLiteral("good.rpt"), salesLines()));
        QCOMPARE(rig.messages.shown, QStringList{});
        QCOMPARE(rig.text(QStringLiteral("TxtColNam_2")), QStringLiteral("amount"));
    }

    // Rows for a cancelled dialog (empty answer), a missing file and a folder.
    void nothingChosenChangesNothing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("cancelled") << QString();
        QTest::newRow("no such file") << QStringLiteral("nothere.rpt");
        QTest::newRow("a folder") << QStringLiteral(".");
    }
    void nothingChosenChangesNothing()
    {
        QFETCH(QString, answer);
        ReportFolder folder;
        Rig rig;
        rig.load(folder.write(QStringLiteral("sales.rpt"), salesLines()));
        const QStringList before = members(rig.window->def());
        // An empty answer is passed on as it is, so the dialog returns nothing; other answers
        // become paths in the report folder.
        rig.load(answer.isEmpty() ? answer : folder.dir.filePath(answer));
        // Both loads opened the dialog, and the second still offered two filters, "*.rpt" first.
        QCOMPARE(rig.dialogs.opened, 2);
        QCOMPARE(rig.dialogs.lastFilters.size(), 2);
        QCOMPARE(rig.dialogs.lastFilters.first().pattern, QStringLiteral("*.rpt"));
        // The report path and the record keep the first load's values, and no message is shown.
        QCOMPARE(rig.window->RptPath(), folder.dir.filePath(QStringLiteral("sales.rpt")));
        QCOMPARE(members(rig.window->def()), before);
        QCOMPARE(rig.messages.shown, QStringList{});
    }

    // Run before any load starts the runtime with no argument; after a load it passes the report's
    // path as one argument, even with the blank in "my sales.rpt".
    void runHandsTheLoadedReportToTheRuntime()
    {
        ReportFolder folder;
        Rig rig(nullptr, QStringLiteral("/opt/orlo/bin"));
        rig.action("kVrunit")->trigger();
        const QString path = folder.write(QStringLiteral("my sales.rpt"), salesLines());
        rig.load(path);
        rig.action("kVrunit")->trigger();
        QCOMPARE(rig.launcher.starts, (QList<QStringList>{{QStringLiteral("/opt/orlo/bin/kelvo")},
                                                           {QStringLiteral("/opt/orlo/bin/kelvo"), path}}));
        QCOMPARE(rig.messages.shown, QStringList{});
    }

    // With a launcher over an empty program folder, Run shows a message naming the runtime path it
    // looked for.
    void runWithTheRuntimeMissing()
    {
        QTemporaryDir program;
        QtLauncherPort launcher;
        Rig rig(&launcher, program.path());
        rig.action("kVrunit")->trigger();
        QCOMPARE(rig.messages.shown,
                 QStringList{QStringLiteral("Cannot find the report generator runtime ") + program.filePath(QStringLiteral("kelvo"))});
    }

    void helpAndAboutFromTheMenu()
    {
        QTemporaryDir program;
        QDir(program.path()).mkdir(QStringLiteral("docs"));
        // Opening for writing creates an empty file, enough for Help to find and open it.
        QFile(program.filePath(QStringLiteral("docs/Helvarn.htm"))).open(QIODevice::WriteOnly);
        Rig rig(nullptr, program.path());
        rig.action("eohlp")->trigger();
        QCOMPARE(rig.launcher.opened, QStringList{program.filePath(QStringLiteral("docs/Helvarn.htm"))});
        rig.action("abt1")->trigger();
        QCOMPARE(rig.messages.shown, QStringList{aboutText()});
    }

    // The designer's round trip: a design typed into the window is saved, loaded into a fresh
    // window, changed and saved again, and Run starts the built runtime on it.
    void designSaveLoadChangeRun()
    {
        ReportFolder folder;
        const QString db = folder.dir.filePath(QStringLiteral("shop.db3"));
        const QString rpt = folder.dir.filePath(QStringLiteral("round trip.rpt"));
        const QString query = QStringLiteral("select * from sales order by region, rep, saledate");

        Rig first;
        first.dialogs.openAnswers << db;
        QTest::mouseClick(first.window->findChild<QWidget *>(QStringLiteral("GetFile_1")), Qt::LeftButton);
        first.enter(QStringLiteral("TxtRptName"), QStringLiteral("e2e"));
        // The query goes in through the entry box, which Escape closes and stores.
        QTest::mouseClick(first.box(QStringLiteral("TxtQuery")), Qt::LeftButton);
        QTest::keyClicks(first.window->findChild<QPlainTextEdit *>(QStringLiteral("txtQueryScroll")), query);
        QTest::keyClick(first.window->findChild<QPlainTextEdit *>(QStringLiteral("txtQueryScroll")), Qt::Key_Escape);
        first.enter(QStringLiteral("TxtLinWid"), QStringLiteral("72"));
        first.enter(QStringLiteral("TxtHeading_0"), QStringLiteral("Sales by region"));
        first.enter(QStringLiteral("TxtHdSpace_0"), QStringLiteral("2"));
        first.enter(QStringLiteral("TxtHdPos_0"), QStringLiteral("1"));
        first.pickName(QStringLiteral("TxtDatNam_0"), QStringLiteral("xDatNam_0"), QStringLiteral("region"));
        first.enter(QStringLiteral("AsDes_0"), QStringLiteral("2"));
        // Edit word shared by the amount column and its total.
        const QString money = QStringLiteral("  ,   .  ");
        const std::tuple<QString, QString, QString> columns[] = {
            {QStringLiteral("region"), QString(), QStringLiteral("1")},
            {QStringLiteral("product"), QString(), QStringLiteral("12")},
            {QStringLiteral("amount"), money, QStringLiteral("30")}};
        int i = 0;
        for (const auto &[name, edit, pos] : columns) {
            first.pickName(QStringLiteral("TxtColNam_%1").arg(i), QStringLiteral("xColNam_%1").arg(i), name);
            first.enter(QStringLiteral("TxtColEdit_%1").arg(i), edit);
            first.enter(QStringLiteral("TxtColPos_%1").arg(i), pos);
            ++i;
        }
        first.pickName(QStringLiteral("TxtTotNam_0"), QStringLiteral("xTotNam_0"), QStringLiteral("amount"));
        first.enter(QStringLiteral("TxtTotEdit_0"), money);
        first.enter(QStringLiteral("TxtTotPos_0"), QStringLiteral("30"));
        first.save(rpt);
        QCOMPARE(first.messages.shown, QStringList{});

        // kelvo, started as the designer starts it, opens the finished report on the desktop; here
        // a stand-in for the desktop's opener notes what it was given.
        QTemporaryDir desktop;
        const QString openedLog = desktop.filePath(QStringLiteral("opened"));
        // The script appends each argument it gets to openedLog, one line per call.
        SqliteFixture::writeScript(desktop.filePath(QStringLiteral("xdg-open")),
                                   "echo \"$1\" >> '" + openedLog.toUtf8() + "'\n");
        const QByteArray path = qgetenv("PATH");
        // Putting the folder first on PATH makes the runtime find this script before any other of
        // the same name.
        qputenv("PATH", desktop.path().toUtf8() + ':' + path);
        // Set to 0 to match the time given to runKelvoHere below, so both runs can produce the
        // same bytes.
        qputenv("SOURCE_DATE_EPOCH", "0");

        QtLauncherPort launcher;
        // The second window uses a real launcher and the built programs, so Run starts the runtime
        // for real.
        Rig second(&launcher, QStringLiteral(KV_BIN_DIR));
        second.load(rpt);
        QCOMPARE(second.messages.shown, QStringList{});
        QCOMPARE(second.text(QStringLiteral("TxtColNam_1")), QStringLiteral("product"));
        // Cleared because enter() adds text to what the box holds; 15 must replace 12.
        second.box(QStringLiteral("TxtColPos_1"))->clear();
        second.enter(QStringLiteral("TxtColPos_1"), QStringLiteral("15"));
        second.save(rpt);
        // Fields left untouched keep their defaults ("0" for TxtCtrPos and TxtDatePos). The data
        // set line holds the full path chosen in the dialog, and the counts are 1 heading, 3
        // columns, 1 break and 1 total.
        const QStringList expected{"e2e", db, query, "1", "0", "0", "9999", "72", "9999", "1", "1", "3", "1", "1",
                                   "2", "Sales by region", // heading
                                   "3", "2",                // break on region
                                   "8", "30", money,        // total of amount
                                   "3", "1", "", "5", "15", "", "8", "30", money}; // columns
        QCOMPARE(SqliteFixture::readBytes(rpt), rptFileBytes(expected));

        const QString report = folder.dir.filePath(QStringLiteral("e2e.txt"));
        second.action("kVrunit")->trigger();
        QCOMPARE(second.messages.shown, QStringList{});
        // The runtime runs in its own process; the wait lasts up to 30 seconds for it to write
        // e2e.txt beside the report and hand that path to the script.
        QTRY_VERIFY_WITH_TIMEOUT(SqliteFixture::readBytes(openedLog) == report.toUtf8() + '\n', 30000);
        // PATH and SOURCE_DATE_EPOCH are restored before the in-process run below.
        qputenv("PATH", path);
        qunsetenv("SOURCE_DATE_EPOCH");

        // The report is what the runtime makes of the expected report file.
        const QString reference = folder.write(QStringLiteral("reference.rpt"), expected);
        // "-o -" sends the report to run.out, so it can be compared with the file the designer's
        // run wrote.
        const KelvoRun run =
            runKelvoHere({QStringLiteral("-o"), QStringLiteral("-"), reference}, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
        QCOMPARE(run.code, 0);
        const QByteArray written = SqliteFixture::readBytes(report);
        QCOMPARE(written, run.out);
        // And it holds what the data says: the East group's total, under the amount column.
        const QByteArray east =
            SqliteFixture::run(db, "select printf('%.2f', sum(amount)) from sales where region = 'East';").trimmed();
        QVERIFY(written.startsWith("Sales by region\n\n"));
        QVERIFY(east.size() > 6); // thousands: the edit word puts a comma in
        // A comma is put before the last six characters: "12345.67" becomes "12" + "," + "345.67",
        // i.e. "12,345.67"; more than six characters ensures a thousands part exists.
        const QByteArray eastTotal = east.left(east.size() - 6) + ',' + east.right(6);
        // "East" takes columns 1 to 4 and 25 blanks fill 5 to 29, so the total, right-justified in
        // 9 characters, starts at the amount column's position 30.
        const QByteArray footing = "\nEast" + QByteArray(25, ' ') + eastTotal.rightJustified(9, ' ');
        QVERIFY2(written.contains(footing), written.constData());
    }

    void helpDocumentIsBesideTheBuiltPrograms()
    {
        // The build puts the user's guide where Help finds it.
        const QString found = findHelpDocument(QStringLiteral(KV_BIN_DIR));
        QVERIFY2(!found.isEmpty(), KV_BIN_DIR);
        QVERIFY(SqliteFixture::readBytes(found).contains("Get Report Specification"));
    }
};

QTEST_MAIN(TestReportLoader)
#include "tst_reportloader.moc"
