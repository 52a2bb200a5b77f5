/*
 * Drives the report designer window through KelvoRig and checks what it does in answer to user
 * input. Each test slot builds a fresh rig and usually calls start. It then works the widgets it
 * finds by object name, through enter, pick, action, tick and QTest clicks. Last it reads back the
 * window's panels, row counters, stored definition (def), field list, saved files and the rig's
 * record of shown messages, dialogs, tray events and exits. Chooser answers must be queued in
 * rig.dialogs before the click or key that opens the chooser. Height changes show only after a
 * clock tick.
 */
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "designer/kelvorig.h"
#include "designer/picturebox.h"
#include "designer/twips.h"
#include "fakes/sqlitefixture.h"

namespace {

// Reads the Window role of the widget's palette, which is the colour the stay-on-top button test
// compares.
QColor background(QWidget *w)
{
    return w->palette().color(QPalette::Window);
}

} // namespace

// QtTest runs every private slot as a test case; a slot ending in _data supplies the rows that
// QFETCH reads in the slot of the same name.
class TestKelvoWindow : public QObject
{
    Q_OBJECT

private slots:
    // Checks the start-up state: the window's size before and after load, the clock labels, the
    // focus and the first panel and tab.
    void startUp()
    {
        KelvoRig rig;
        QCOMPARE(rig.window->height(), Twips::px(2220));
        QCOMPARE(rig.window->width(), Twips::px(10215));
        // Before load the height is the starting one; load sets ScrnHeight to 2500 but leaves the
        // real height until the clock runs.
        rig.window->load();
        QCOMPARE(rig.find<QLabel>(QStringLiteral("kVdate"))->text(), QStringLiteral("12/12/2026"));
        QCOMPARE(rig.find<QLabel>(QStringLiteral("kVtime"))->text(), QStringLiteral("14:05:37"));
        QCOMPARE(rig.window->ScrnHeight(), 2500);
        QCOMPARE(rig.window->height(), Twips::px(2220)); // the height follows at the first tick
        // After rig.tick the time label reads one second later than load wrote it, and the date
        // label is rewritten in a different format.
        rig.tick();
        QCOMPARE(rig.window->height(), Twips::px(2500));
        QCOMPARE(rig.find<QLabel>(QStringLiteral("kVdate"))->text(), QStringLiteral("Dec 12, 2026"));
        QCOMPARE(rig.find<QLabel>(QStringLiteral("kVtime"))->text(), QStringLiteral("14:05:38"));
        // Focus starts in the report name box, on panel 0 and tab 0.
        QCOMPARE(rig.focused(), QStringLiteral("TxtRptName"));
        QCOMPARE(rig.window->CurPnl(), 0);
        QCOMPARE(rig.find<QTabWidget>(QStringLiteral("SSTab1"))->currentIndex(), 0);
        // The window has no system frame; the later tests click its own Minimize, StayThere and
        // lblExit labels instead.
        QVERIFY(rig.window->windowFlags() & Qt::FramelessWindowHint);
    }

    // Checks the menu actions that start hidden or disabled, the action captions, the tab captions
    // and the limits of some entry boxes.
    void menusAndCaptions()
    {
        KelvoRig rig;
        QCOMPARE(rig.action("newkV")->isVisible(), false);
        QCOMPARE(rig.action("newkV")->isEnabled(), false);
        QCOMPARE(rig.action("prePrn")->isVisible(), false);
        QCOMPARE(rig.action("postPrn")->isEnabled(), false);
        QCOMPARE(rig.action("ses")->text(), QStringLiteral("Save Report Specification"));
        QCOMPARE(rig.action("mTotEd")->text(), QStringLiteral("Report Totals Information"));
        // The disabled dum1 menu carries its caption in a "caption" property; the comparison is
        // exact, so the 54 and 62 padding blanks must match.
        auto *title = rig.window->findChild<QMenu *>(QStringLiteral("dum1"));
        QVERIFY(!title->isEnabled());
        QCOMPARE(title->property("caption").toString(),
                 QString(54, u' ') + QStringLiteral("Orlo Columnar Report Generator") + QString(62, u' '));
        auto *tabs = rig.find<QTabWidget>(QStringLiteral("SSTab1"));
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        // Tab indices 0 to 4 follow this order, which panelSwitching relies on when it maps each
        // panel to a tab.
        QCOMPARE(captions, (QStringList{"Report Headings", "Sub-Total Levels", "Totals", "Report Columns", "Run SQL Query"}));
        QCOMPARE(rig.find(QStringLiteral("txtPgStart"))->text(), QStringLiteral("1"));
        // The maxLength limits cap what a user can type: 32 characters for the report name, 4 for
        // a column position.
        QCOMPARE(rig.find(QStringLiteral("TxtRptName"))->maxLength(), 32);
        QCOMPARE(rig.find(QStringLiteral("TxtColPos_0"))->maxLength(), 4);
        // The command panels lie below the expanded window.
        QVERIFY(rig.find<PictureBox>(QStringLiteral("picOuter_4"))->y() > Twips::px(5700));
    }

    // Each row gives a menu action's name, the CurPnl it must select, the tab it must show and the
    // VBar top passed to Twips::px. Panel and tab numbers differ: mBrkEd selects panel 0 but tab
    // 1, and mColEd selects panel 2 but tab 3.
    void panelSwitching_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("barTop");
        QTest::newRow("headings") << "mRptEd" << 1 << 0 << 3460;
        QTest::newRow("columns") << "mColEd" << 2 << 3 << 3460;
        QTest::newRow("breaks") << "mBrkEd" << 0 << 1 << 3190;
        QTest::newRow("totals") << "mTotEd" << 3 << 2 << 3200;
    }
    // Opening a panel from the menu switches panel, tab and scroll bar at once, but the window
    // grows to 5700 only on a tick that moves the clock on. mCondense shrinks it back to 2500 on
    // the same deferred path and keeps the panel.
    void panelSwitching()
    {
        QFETCH(QString, item);
        QFETCH(int, panel);
        QFETCH(int, tab);
        QFETCH(int, barTop);
        KelvoRig rig;
        rig.start();
        // QAction lookup in the rig takes a C string, so the row's QString is converted to Latin-1
        // here.
        rig.action(item.toLatin1().constData())->trigger();
        QCOMPARE(rig.window->CurPnl(), panel);
        QCOMPARE(rig.find<QTabWidget>(QStringLiteral("SSTab1"))->currentIndex(), tab);
        QCOMPARE(rig.find<QScrollBar>(QStringLiteral("VBar"))->y(), Twips::px(barTop));
        QCOMPARE(rig.window->height(), Twips::px(2500)); // not yet
        // Calling clockTick directly, unlike rig.tick, does not move the clock on, so the pending
        // height stays unapplied.
        rig.window->clockTick();                          // the same second: only the date
        QCOMPARE(rig.window->height(), Twips::px(2500));
        rig.tick();
        QCOMPARE(rig.window->height(), Twips::px(5700));
        // Condensing, like expanding, only sets the target height; the next tick applies it.
        rig.action("mCondense")->trigger();
        QCOMPARE(rig.window->height(), Twips::px(5700));
        rig.tick();
        QCOMPARE(rig.window->height(), Twips::px(2500));
        QCOMPARE(rig.window->CurPnl(), panel); // condensing keeps the panel
    }

    // The VBar value moves only the current panel's inner box, to y equal to minus
    // Twips::px(value). Each panel keeps its own offset, and showing a panel neither resets the
    // bar nor applies its value to the new panel.
    void scrollingMovesOnlyTheCurrentPanel()
    {
        KelvoRig rig;
        rig.start();
        auto *bar = rig.find<QScrollBar>(QStringLiteral("VBar"));
        // HeadingsPanel is inner(1) and ColumnsPanel is inner(2), matching the CurPnl values 1 and
        // 2 in panelSwitching.
        rig.window->showPanel(Kelvo::HeadingsPanel);
        bar->setValue(1000);
        QCOMPARE(rig.window->inner(1)->y(), -Twips::px(1000));
        rig.window->showPanel(Kelvo::ColumnsPanel);
        // After the switch the bar still reads 1000, yet the columns box stays at 0 until the bar
        // moves again.
        QCOMPARE(rig.window->inner(1)->y(), -Twips::px(1000));
        QCOMPARE(rig.window->inner(2)->y(), 0);
        QCOMPARE(bar->value(), 1000);
        bar->setValue(1200);
        QCOMPARE(rig.window->inner(2)->y(), -Twips::px(1200));
        QCOMPARE(rig.window->inner(1)->y(), -Twips::px(1000));
        // A tab click changes no panel: the scroll bar still moves the columns.
        rig.find<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
        // The bar accepts 32767, and the columns box follows it to -Twips::px(32767) even though
        // the tab now shows headings.
        bar->setValue(32767);
        QCOMPARE(rig.window->inner(2)->y(), -Twips::px(32767));
    }

    // Shows how a heading row completes. Enter in the heading moves on to the spacing box, Tab
    // moves on to the position box, and an accepted position counts the row. That updates TxtNoHds
    // and def().NoHds, stores the text and spacing, and builds an empty next row.
    void headingCompletion()
    {
        KelvoRig rig;
        rig.start();
        rig.enter(QStringLiteral("TxtHeading_0"), QStringLiteral("Sales"));
        QCOMPARE(rig.focused(), QStringLiteral("TxtHdSpace_0"));
        rig.enter(QStringLiteral("TxtHdSpace_0"), QStringLiteral("2"), Qt::Key_Tab);
        QCOMPARE(rig.focused(), QStringLiteral("TxtHdPos_0"));
        rig.enter(QStringLiteral("TxtHdPos_0"), QStringLiteral("1"));
        QCOMPARE(rig.window->counter(RowKind::Heading), 1);
        QCOMPARE(rig.find(QStringLiteral("TxtNoHds"))->text(), QStringLiteral("1"));
        QCOMPARE(rig.window->def().NoHds, QStringLiteral("1"));
        QCOMPARE(rig.window->def().Heading[0], QStringLiteral("Sales"));
        QCOMPARE(rig.window->def().HdSpace[0], QStringLiteral("2"));
        // rowCount counts rows built and counter counts rows completed, so one completion leaves
        // two rows.
        QCOMPARE(rig.window->rowCount(RowKind::Heading), 2);
        const Kelvo::Row &row1 = rig.window->row(RowKind::Heading, 1);
        // Rows are 500 apart with frames 400 high: row 1 is at 500, row 3 at 1500.
        QCOMPARE(row1.frame->y(), Twips::px(500));
        QCOMPARE(row1.frame->height(), Twips::px(400));
        for (EntryBox *field : row1.fields)
            QVERIFY(field->text().isEmpty());
        QCOMPARE(rig.focused(), QStringLiteral("TxtHeading_1"));

        // Rows 0 to 2, then row 0 completed again: row 3 at 1500, focus under row 0.
        rig.enter(QStringLiteral("TxtHeading_1"), QStringLiteral("Second"));
        // An empty spacing does not stop the row; the position box completes it.
        rig.enter(QStringLiteral("TxtHdSpace_1"), QString());
        rig.enter(QStringLiteral("TxtHdPos_1"), QStringLiteral("1"));
        QCOMPARE(rig.window->counter(RowKind::Heading), 2);
        // Completing row 0 again counts once more (counter 2 to 3) and builds row 3. Focus then
        // goes to row 1, the row under row 0, whose text is kept.
        QTest::keyClick(rig.find(QStringLiteral("TxtHdPos_0")), Qt::Key_Return);
        QCOMPARE(rig.window->counter(RowKind::Heading), 3);
        QCOMPARE(rig.window->row(RowKind::Heading, 3).frame->y(), Twips::px(1500));
        QCOMPARE(rig.focused(), QStringLiteral("TxtHeading_1"));
        QCOMPARE(rig.find(QStringLiteral("TxtHeading_1"))->text(), QStringLiteral("Second"));
    }

    // A position is refused while the heading is empty: the box is cleared and focus returns to
    // the heading. An empty heading or an empty position keeps focus, and none of these cases
    // counts a row or shows a message.
    void headingRowRules()
    {
        KelvoRig rig;
        rig.start();
        rig.enter(QStringLiteral("TxtHeading_0"), QString()); // empty: focus stays, nothing stored
        QCOMPARE(rig.focused(), QStringLiteral("TxtHeading_0"));
        rig.enter(QStringLiteral("TxtHdPos_0"), QStringLiteral("5")); // no heading text yet
        QCOMPARE(rig.find(QStringLiteral("TxtHdPos_0"))->text(), QString());
        QCOMPARE(rig.focused(), QStringLiteral("TxtHeading_0"));
        // setText fills the heading without key handling, so only the position box's rule is
        // exercised next.
        rig.find(QStringLiteral("TxtHeading_0"))->setText(QStringLiteral("T"));
        rig.enter(QStringLiteral("TxtHdPos_0"), QString()); // empty position: focus stays
        QCOMPARE(rig.focused(), QStringLiteral("TxtHdPos_0"));
        QCOMPARE(rig.window->counter(RowKind::Heading), 0);
        QVERIFY(rig.messages.shown.isEmpty());
    }

    // Works on a rig that was never started. NewBrkFrm for rows 1 to 3 leaves the breaks' inner
    // box at 8340. From row 4 on, every call adds 500 (8840, then 9340) and sets the widget height
    // to match.
    void innerBoxGrowsFromRowFour()
    {
        KelvoRig rig;
        for (int i = 1; i <= 3; ++i)
            rig.window->NewBrkFrm(i);
        QCOMPARE(rig.window->innerHeightTwips(0), 8340);
        rig.window->NewBrkFrm(4);
        QCOMPARE(rig.window->innerHeightTwips(0), 8840);
        QCOMPARE(rig.window->inner(0)->height(), Twips::px(8840));
        rig.window->NewBrkFrm(4); // every such call grows it
        QCOMPARE(rig.window->innerHeightTwips(0), 9340);
        QCOMPARE(rig.window->rowCount(RowKind::Break), 5);
        // Row creators build rows but never count them; only completion moves the counter.
        QCOMPARE(rig.window->counter(RowKind::Break), 0); // creators leave the counters alone
    }

    // Choosing a data set through GetFile_1 fills the data set and record set boxes, def().DatSet,
    // the field count and every name picker. A column row is then completed through the picker,
    // which stores a field number rather than the name.
    void namesFromTheDataSet()
    {
        KelvoRig rig;
        const QString db = rig.work.filePath(QStringLiteral("shop.db3"));
        // SqliteFixture::run executes the script against the named file, so the window reads a
        // real table with four columns.
        SqliteFixture::run(db, "CREATE TABLE sales ( id INTEGER, item TEXT, qty INTEGER, price NUMERIC );\n");
        rig.start();
        // The chooser answer is queued before the click that opens the chooser and takes it.
        rig.dialogs.openAnswers << db;
        QTest::mouseClick(rig.find<QLabel>(QStringLiteral("GetFile_1")), Qt::LeftButton);
        QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.shown.join(u'|')));
        QCOMPARE(rig.find(QStringLiteral("TxtDatSet"))->text(), db);
        QCOMPARE(rig.window->def().DatSet, db);
        QCOMPARE(rig.find(QStringLiteral("TxtRecSet"))->text(), QStringLiteral("sales"));
        // The field count is kept as text padded with a leading blank, so " 4" is compared
        // exactly.
        QCOMPARE(rig.window->fields().FldCount, QStringLiteral(" 4"));
        QCOMPARE(rig.find<PickerBox>(QStringLiteral("xColNam_0"))->count(), 4);
        // The pickers list the names but show only what the user picks or types.
        for (const char *name : {"xDatNam_0", "xTotNam_0", "xColNam_0"})
            QCOMPARE(rig.find<PickerBox>(QLatin1String(name))->currentText(), QString());
        // cmbFldNam shows its own caption text while the row pickers show nothing.
        QCOMPARE(rig.find<PickerBox>(QStringLiteral("cmbFldNam"))->currentText(), QStringLiteral("Field Names"));

        // A column: the picker opens at 20, takes a name, and the row completes.
        rig.window->showPanel(Kelvo::ColumnsPanel);
        // A click on the name box hides it and shows the picker in its place at x 20.
        QTest::mouseClick(rig.find(QStringLiteral("TxtColNam_0")), Qt::LeftButton);
        auto *picker = rig.find<PickerBox>(QStringLiteral("xColNam_0"));
        QVERIFY(picker->isVisibleTo(rig.window.get()));
        QCOMPARE(picker->x(), Twips::px(20));
        QVERIFY(!rig.find(QStringLiteral("TxtColNam_0"))->isVisibleTo(rig.window.get()));
        // Enter on an empty picker is refused and focus stays in the picker.
        QTest::keyClick(picker->lineEdit(), Qt::Key_Return); // empty: stays
        QCOMPARE(rig.focused(), QStringLiteral("xColNam_0"));
        QTest::keyClicks(picker->lineEdit(), QStringLiteral("qty"));
        QTest::keyClick(picker->lineEdit(), Qt::Key_Return);
        QCOMPARE(rig.find(QStringLiteral("TxtColNam_0"))->text(), QStringLiteral("qty"));
        QVERIFY(!picker->isVisibleTo(rig.window.get()));
        // The stored value is the field's 1-based number in the table: id 1, item 2, qty 3.
        QCOMPARE(rig.window->def().ColNam[0], QStringLiteral("3"));
        QCOMPARE(rig.focused(), QStringLiteral("TxtColEdit_0"));
        rig.enter(QStringLiteral("TxtColEdit_0"), QStringLiteral("   0"));
        QCOMPARE(rig.focused(), QStringLiteral("TxtColPos_0"));
        rig.enter(QStringLiteral("TxtColPos_0"), QStringLiteral("30"));
        QCOMPARE(rig.window->counter(RowKind::Column), 1);
        QCOMPARE(rig.find(QStringLiteral("TxtNoCols"))->text(), QStringLiteral("1"));
        QCOMPARE(rig.window->def().NoCols, QStringLiteral("1"));
        // A completed column row copies its edit mask into the next row but leaves that row's
        // position empty.
        QCOMPARE(rig.find(QStringLiteral("TxtColEdit_1"))->text(), QStringLiteral("   0"));
        QCOMPARE(rig.find(QStringLiteral("TxtColPos_1"))->text(), QString());
        QCOMPARE(rig.find<PickerBox>(QStringLiteral("xColNam_1"))->count(), 4);
        QCOMPARE(rig.focused(), QStringLiteral("TxtColNam_1"));

        // A key in a name field opens the picker and is typed into it (the list completes it).
        QTest::keyClick(rig.find(QStringLiteral("TxtColNam_1")), Qt::Key_I);
        QCOMPARE(rig.find<PickerBox>(QStringLiteral("xColNam_1"))->currentText(), QStringLiteral("id"));
    }

    // The pickers list the fields of tables as sqlite3 and the tools around it write them, and
    // of a CSV data set; a name picked from them stores the field number the runtime uses.
    void pickersListRealTables_data()
    {
        QTest::addColumn<QByteArray>("sql"); // empty: the CSV file itself is the data set
        // %1 is replaced with the CSV path before the script runs, so the table shop takes its
        // columns from the CSV header line.
        QTest::newRow("made by .import --csv") << QByteArray(".import --csv %1 shop\n");
        QTest::newRow("several lines") << QByteArray("CREATE TABLE m (\n  id INTEGER,\n  item TEXT,\n  qty INTEGER\n);\n");
        QTest::newRow("no blank after the paren") << QByteArray("CREATE TABLE s(id INTEGER, item TEXT, qty INTEGER);\n");
        QTest::newRow("quoted names") << QByteArray("CREATE TABLE q (\"id\" INTEGER, [item] TEXT, `qty` INT);\n");
        QTest::newRow("csv data set") << QByteArray();
    }
    // Writes a CSV with the header id,item,qty. For the SQL rows it builds a database from the
    // script; otherwise the CSV itself is the data set. Every picker must list exactly those three
    // names in order, and picking qty must store 3 in every form.
    void pickersListRealTables()
    {
        QFETCH(QByteArray, sql);
        KelvoRig rig;
        const QString csv = rig.work.filePath(QStringLiteral("listing.csv"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("id,item,qty\n1,pen,3\n");
        f.close();
        QString dataSet = csv;
        if (!sql.isEmpty()) {
            dataSet = rig.work.filePath(QStringLiteral("listing.db3"));
            // QByteArray::replace changes sql in place before it is passed on.
            SqliteFixture::run(dataSet, sql.replace("%1", csv.toUtf8()));
        }
        rig.start();
        rig.dialogs.openAnswers << dataSet;
        QTest::mouseClick(rig.find<QLabel>(QStringLiteral("GetFile_1")), Qt::LeftButton);
        QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.shown.join(u'|')));
        for (const char *name : {"xDatNam_0", "xTotNam_0", "xColNam_0", "cmbFldNam"}) {
            auto *picker = rig.find<PickerBox>(QLatin1String(name));
            QStringList items;
            for (int i = 0; i < picker->count(); ++i)
                items << picker->itemText(i);
            QCOMPARE(items, (QStringList{"id", "item", "qty"}));
        }
        rig.window->showPanel(Kelvo::ColumnsPanel);
        QTest::mouseClick(rig.find(QStringLiteral("TxtColNam_0")), Qt::LeftButton);
        auto *picker = rig.find<PickerBox>(QStringLiteral("xColNam_0"));
        QTest::keyClicks(picker->lineEdit(), QStringLiteral("qty"));
        QTest::keyClick(picker->lineEdit(), Qt::Key_Return);
        QCOMPARE(rig.window->def().ColNam[0], QStringLiteral("3"));
    }

    // byMouse is the picker's x after a first mouse click on the box. byKeyThenMouse is its x
    // after a picker session opened by a key and left with Tab, followed by another click. Only
    // the break picker changes, from 120 to 20.
    void pickerPositions_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<int>("byMouse");
        QTest::addColumn<int>("byKeyThenMouse");
        QTest::newRow("break") << "TxtDatNam_0" << "xDatNam_0" << 120 << 20;
        QTest::newRow("column") << "TxtColNam_0" << "xColNam_0" << 20 << 20;
        QTest::newRow("total") << "TxtTotNam_0" << "xTotNam_0" << 0 << 0;
    }
    // Opens by mouse and commits x with Enter, reopens by key and leaves with Tab, then opens by
    // mouse again and reads the position.
    void pickerPositions()
    {
        QFETCH(QString, field);
        QFETCH(QString, picker);
        QFETCH(int, byMouse);
        QFETCH(int, byKeyThenMouse);
        KelvoRig rig;
        rig.start();
        auto *box = rig.find<PickerBox>(picker);
        QTest::mouseClick(rig.find(field), Qt::LeftButton);
        QCOMPARE(box->x(), Twips::px(byMouse));
        box->setEditText(QStringLiteral("x"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QTest::keyClick(rig.find(field), Qt::Key_A);
        box->setEditText(QStringLiteral("x"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
        QTest::mouseClick(rig.find(field), Qt::LeftButton);
        QCOMPARE(box->x(), Twips::px(byKeyThenMouse));
    }

    // A break's spacing box sends focus back to an empty name without a message. With a name, 0 is
    // refused with a message, the box is cleared and BrkSpace stays empty, while 2 completes the
    // row. A total row needs no name, refuses position 2000 against its limit of 1920, and
    // completes on 40.
    void breakAndTotalCompletion()
    {
        KelvoRig rig;
        rig.start();
        rig.enter(QStringLiteral("AsDes_0"), QStringLiteral("1")); // no name yet
        QCOMPARE(rig.focused(), QStringLiteral("TxtDatNam_0"));
        QVERIFY(rig.messages.shown.isEmpty());
        rig.find(QStringLiteral("TxtDatNam_0"))->setText(QStringLiteral("region"));
        // The refused or earlier entry is cleared so the typed 0 is the whole value.
        rig.find(QStringLiteral("AsDes_0"))->clear();
        rig.enter(QStringLiteral("AsDes_0"), QStringLiteral("0"));
        QCOMPARE(rig.messages.shown,
                 QStringList{QStringLiteral("Spacing value must be between 1 and 99. 1 is the default if nothing is entered.")});
        QCOMPARE(rig.find(QStringLiteral("AsDes_0"))->text(), QString());
        QCOMPARE(rig.window->def().BrkSpace[0], QString());
        rig.enter(QStringLiteral("AsDes_0"), QStringLiteral("2"));
        QCOMPARE(rig.window->counter(RowKind::Break), 1);
        QCOMPARE(rig.find(QStringLiteral("TxtNoBrk"))->text(), QStringLiteral("1"));
        QCOMPARE(rig.focused(), QStringLiteral("TxtDatNam_1"));

        rig.enter(QStringLiteral("TxtTotEdit_0"), QStringLiteral(" 0"));
        QCOMPARE(rig.focused(), QStringLiteral("TxtTotPos_0"));
        rig.enter(QStringLiteral("TxtTotPos_0"), QStringLiteral("2000"));
        QCOMPARE(rig.messages.shown.last(),
                 QStringLiteral("Position value must be between 1 and 1920. 1 is the default if nothing is entered."));
        QCOMPARE(rig.find(QStringLiteral("TxtTotPos_0"))->text(), QString());
        rig.enter(QStringLiteral("TxtTotPos_0"), QStringLiteral("40"));
        QCOMPARE(rig.window->counter(RowKind::Total), 1);
        QCOMPARE(rig.find(QStringLiteral("TxtTotNo"))->text(), QStringLiteral("1"));
        QCOMPARE(rig.window->def().TotNo, QStringLiteral("1"));
        // As with columns, a completed total row copies its edit mask into the next row.
        QCOMPARE(rig.find(QStringLiteral("TxtTotEdit_1"))->text(), QStringLiteral(" 0"));
        QCOMPARE(rig.focused(), QStringLiteral("TxtTotNam_1"));
    }

    // Columns: the box typed into, a preset for TxtLinWid, the text typed, the one message
    // expected (empty for none), the box's text afterwards, the focus afterwards and the def
    // member afterwards. Examples: txtPgStart is not cleared, so typing 5 after its 1 gives 15,
    // and " my report " loses every blank.
    void headerRules_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("lineWidth");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("boxAfter");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("stored"); // "-" when nothing is stored
        QTest::newRow("name without blanks") << "TxtRptName" << "" << " my report " << "" << "myreport" << "TxtDatSet" << "myreport";
        QTest::newRow("page start") << "txtPgStart" << "" << "5" << "" << "15" << "TxtCtrPos" << "15";
        // TxtCtrPos is bounded by the line width box: with it empty the limit is 0 and even 5 is
        // refused, while with 80 the value 70 passes and 81 fails.
        QTest::newRow("page no pos, no width") << "TxtCtrPos" << "" << "5" << "Position value must be between 1 and 0. 1 is the default if nothing is entered." << "" << "TxtCtrPos" << "-";
        QTest::newRow("page no pos too far") << "TxtCtrPos" << "80" << "81" << "Position value must be between 1 and 80. 1 is the default if nothing is entered." << "" << "TxtCtrPos" << "-";
        QTest::newRow("page no pos ok") << "TxtCtrPos" << "80" << "70" << "" << "70" << "TxtDatePos" << "70";
        QTest::newRow("page no pos empty") << "TxtCtrPos" << "80" << "" << "" << "" << "TxtCtrPos" << "-";
        QTest::newRow("date pos") << "TxtDatePos" << "" << "12" << "" << "12" << "TxtLinPg" << "12";
        // An empty lines-per-page box is accepted, stores an empty value and sends focus back to
        // TxtCtrPos.
        QTest::newRow("lines per page empty") << "TxtLinPg" << "" << "" << "" << "" << "TxtCtrPos" << "";
        QTest::newRow("lines per page zero") << "TxtLinPg" << "" << "0" << "0 must be between 1 and 99 lines." << "0" << "TxtLinPg" << "-";
        QTest::newRow("line width empty") << "TxtLinWid" << "" << "" << " must be between 1 and 999 lines." << "" << "TxtLinWid" << "-";
        // Line width is taken as typed, letters and all.
        QTest::newRow("line width with letters") << "TxtLinWid" << "" << "12a" << "" << "12a" << "TxtPgLen" << "12a";
        QTest::newRow("page length empty") << "TxtPgLen" << "" << "" << "" << "" << "TxtPgLen" << "-";
        QTest::newRow("page length word") << "TxtPgLen" << "" << "ab" << "ab must be between 1 and 99 lines." << "ab" << "TxtPgLen" << "-";
        QTest::newRow("page length ok") << "TxtPgLen" << "" << "66" << "" << "66" << "TxtDetSpace" << "66";
        QTest::newRow("detail spacing 67") << "TxtDetSpace" << "" << "67" << "67 must be between 1 and 66 lines." << "67" << "TxtDetSpace" << "-";
        QTest::newRow("detail spacing keeps focus") << "TxtDetSpace" << "" << "2" << "" << "2" << "TxtDetSpace" << "2";
        QTest::newRow("headings 0") << "TxtNoHds" << "" << "0" << "Number of headings must be between 1 and 99." << "0" << "TxtNoHds" << "-";
        QTest::newRow("headings ok") << "TxtNoHds" << "" << "3" << "" << "3" << "TxtRptName" << "3";
    }
    // Presets the line width, clears the box unless it is txtPgStart, types the value and ends it
    // with Tab for names of odd length and Return otherwise. For example TxtCtrPos (9 characters)
    // gets Tab and TxtRptName (10) gets Return, so both keys are exercised. It then compares
    // messages, text, focus and stored member.
    void headerRules()
    {
        QFETCH(QString, box);
        QFETCH(QString, lineWidth);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, boxAfter);
        QFETCH(QString, focus);
        QFETCH(QString, stored);
        KelvoRig rig;
        rig.start();
        // The line width is set first because the page number position's limit is read from it.
        rig.find(QStringLiteral("TxtLinWid"))->setText(lineWidth);
        EntryBox *b = rig.find(box);
        b->setFocus();
        if (box != QLatin1String("txtPgStart"))
            b->clear();
        b->setFocus();
        rig.enter(box, typed, box.size() % 2 ? Qt::Key_Tab : Qt::Key_Return);
        QCOMPARE(rig.messages.shown, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(b->text(), boxAfter);
        QCOMPARE(rig.focused(), focus);
        // The member values are copied after the entry, so the map holds the state that the entry
        // left.
        const QHash<QString, QString> members{
            {"TxtRptName", rig.window->def().RptName}, {"txtPgStart", rig.window->def().PgStart},
            {"TxtCtrPos", rig.window->def().PgNoPos},  {"TxtDatePos", rig.window->def().DatePos},
            {"TxtLinPg", rig.window->def().LinPg},      {"TxtLinWid", rig.window->def().LinWid},
            {"TxtPgLen", rig.window->def().PgLen},      {"TxtDetSpace", rig.window->def().DetSpace},
            {"TxtNoHds", rig.window->def().NoHds}};
        if (stored == QLatin1String("-")) {
            if (box != QLatin1String("TxtNoHds")) // the count box's binding follows every change
                QCOMPARE(members.value(box), QString());
        } else {
            QCOMPARE(members.value(box), stored);
        }
    }

    // The record holds rows 0 to 9 of breaks and totals, 0 to 40 of columns, 0 to 60 of headings:
    // the last of them is counted and saved, only a row beyond it is refused.
    void rowsStopAtTheRecordsRoom_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("first"); // a box to fill before the row completes, if any
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("countBox");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("message");
        QTest::newRow("breaks") << int(RowKind::Break) << "TxtDatNam_%1" << "AsDes_%1" << "TxtNoBrk" << 10
                                << "A report holds at most 10 level breaks; no further break row is added.";
        QTest::newRow("totals") << int(RowKind::Total) << "" << "TxtTotPos_%1" << "TxtTotNo" << 10
                                << "A report holds at most 10 totals; no further total row is added.";
        QTest::newRow("columns") << int(RowKind::Column) << "" << "TxtColPos_%1" << "TxtNoCols" << 41
                                 << "A report holds at most 41 columns; no further column row is added.";
        QTest::newRow("headings") << int(RowKind::Heading) << "TxtHeading_%1" << "TxtHdPos_%1" << "TxtNoHds" << 61
                                  << "A report holds at most 61 heading lines; no further heading row is added.";
    }
    // Completing rows 0 to room-1 counts each one, but the last completion builds no further row,
    // so counter, rowCount and the count box all equal room. Completing the last row again would
    // need row number room, so it is refused with the message and changes neither count.
    void rowsStopAtTheRecordsRoom()
    {
        QFETCH(int, kind);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, countBox);
        QFETCH(int, room);
        QFETCH(QString, message);
        KelvoRig rig;
        rig.start();
        for (int i = 0; i < room; ++i) {
            if (!first.isEmpty())
                rig.find(first.arg(i))->setText(QStringLiteral("f"));
            // arg replaces %1 with the row index, as in TxtDatNam_3.
            rig.enter(last.arg(i), QStringLiteral("1"));
        }
        QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.shown.join(u'|')));
        QCOMPARE(rig.window->counter(RowKind(kind)), room);
        QCOMPARE(rig.window->rowCount(RowKind(kind)), room);
        QCOMPARE(rig.find(countBox)->text(), QString::number(room));

        // One more completion would need a row the record has no room for.
        rig.find(last.arg(room - 1))->clear();
        rig.enter(last.arg(room - 1), QStringLiteral("1"));
        QCOMPARE(rig.messages.shown, QStringList{message});
        QCOMPARE(rig.window->counter(RowKind(kind)), room);
        QCOMPARE(rig.window->rowCount(RowKind(kind)), room);
    }

    // Saves a design with ten breaks whose spacings are 1 to 10. The file has 14 header lines and
    // then two lines per break, plus the empty piece after the last CRLF, which makes 35.
    void tenthBreakIsSaved()
    {
        KelvoRig rig;
        rig.start();
        rig.enter(QStringLiteral("TxtRptName"), QStringLiteral("r"));
        for (int i = 0; i < 10; ++i) {
            rig.find(QStringLiteral("TxtDatNam_%1").arg(i))->setText(QStringLiteral("f"));
            rig.enter(QStringLiteral("AsDes_%1").arg(i), QString::number(i + 1));
        }
        const QString path = rig.work.filePath(QStringLiteral("ten.rpt"));
        rig.dialogs.saveAnswers << path;
        rig.action("ses")->trigger();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        // Index 12 holds the break count; in designTypedInAndSaved the same index holds 1 for one
        // break.
        QCOMPARE(lines.at(12), QStringLiteral("10"));
        QCOMPARE(lines.size(), 14 + 2 * 10 + 1);
        // Break i's spacing sits at 14 + 2*i + 1, so the tenth (i = 9) is at 33.
        QCOMPARE(lines.at(14 + 2 * 9 + 1), QStringLiteral("10")); // the tenth break's spacing
    }

    // The row counts are locked, yet read like the other boxes (not greyed out).
    void countBoxesAreLockedButReadable_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("breaks") << "TxtNoBrk";
        QTest::newRow("totals") << "TxtTotNo";
        QTest::newRow("columns") << "TxtNoCols";
    }
    // The count box must match TxtNoHds in foreground, Text and Base colours. It must also be
    // read-only and take no focus, so a click and a typed 7 leave it empty and focus elsewhere.
    void countBoxesAreLockedButReadable()
    {
        QFETCH(QString, box);
        KelvoRig rig;
        rig.start();
        EntryBox *count = rig.find(box);
        EntryBox *other = rig.find(QStringLiteral("TxtNoHds"));
        QCOMPARE(count->palette().color(count->foregroundRole()), other->palette().color(other->foregroundRole()));
        QCOMPARE(count->palette().color(QPalette::Text), other->palette().color(QPalette::Text));
        QCOMPARE(count->palette().color(QPalette::Base), other->palette().color(QPalette::Base));
        QVERIFY(count->isReadOnly());
        QCOMPARE(count->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(count, Qt::LeftButton);
        QTest::keyClicks(count, QStringLiteral("7"));
        QCOMPARE(count->text(), QString());
        QVERIFY(rig.focused() != box);
    }

    // A typed path is trimmed at both ends, stored in def().DatSet and sends focus on without
    // opening the chooser. In an empty box, Return and Tab each open the chooser once.
    void dataSetBoxKeys()
    {
        KelvoRig rig;
        rig.start();
        EntryBox *box = rig.find(QStringLiteral("TxtDatSet"));
        // Blanks inside a path stay; those around it go.
        box->setText(QStringLiteral("  /srv/my data/shop 1.db3 "));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), QStringLiteral("/srv/my data/shop 1.db3"));
        QCOMPARE(rig.window->def().DatSet, QStringLiteral("/srv/my data/shop 1.db3"));
        QCOMPARE(rig.focused(), QStringLiteral("TxtRecSet"));
        QCOMPARE(rig.dialogs.opened, 0);

        // Enter and Tab in the empty box open the chooser, as any other key does.
        const QString db = rig.work.filePath(QStringLiteral("my shop.db3"));
        SqliteFixture::run(db, "CREATE TABLE sales ( id INTEGER, qty INTEGER );\n");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
            box->clear();
            box->setFocus();
            // The Return round is answered with an empty string and the Tab round with the
            // database. Only the final state, after the Tab round, is checked.
            rig.dialogs.openAnswers << (key == Qt::Key_Tab ? db : QString());
            const int before = rig.dialogs.opened;
            QTest::keyClick(box, key);
            QCOMPARE(rig.dialogs.opened, before + 1);
        }
        QCOMPARE(box->text(), db);
        QCOMPARE(rig.find(QStringLiteral("TxtRecSet"))->text(), QStringLiteral("sales"));
        QCOMPARE(rig.focused(), QStringLiteral("TxtRecSet"));
    }

    // A row made below the panel's window brings its focused box into view; the wheel scrolls
    // by one row.
    void focusAndWheelScrollThePanel()
    {
        KelvoRig rig;
        rig.start();
        rig.window->showPanel(Kelvo::BreaksPanel);
        auto *outer = rig.find<PictureBox>(QStringLiteral("picOuter_0"));
        auto inView = [&](QWidget *w) {
            // Maps the widget's top-left into the outer box's coordinates and tests the whole
            // rectangle against the outer box.
            const QRect r(w->mapTo(outer, QPoint(0, 0)), w->size());
            return outer->rect().contains(r);
        };
        for (int i = 0; i < 8; ++i) {
            rig.find(QStringLiteral("TxtDatNam_%1").arg(i))->setText(QStringLiteral("f"));
            rig.enter(QStringLiteral("AsDes_%1").arg(i), QStringLiteral("1"));
            QWidget *focused = rig.window->focusWidget();
            QCOMPARE(focused->objectName(), QStringLiteral("TxtDatNam_%1").arg(i + 1));
            QVERIFY2(inView(focused), qPrintable(focused->objectName()));
        }
        const int y = rig.window->inner(0)->y();
        QVERIFY(y < 0);

        auto wheel = [&](int delta) {
            const QPointF at(outer->width() / 2.0, outer->height() / 2.0);
            // The event carries no pixel delta and an angle delta of (0, delta), so only the notch
            // count moves the panel.
            QWheelEvent event(at, outer->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(outer, &event);
        };
        // One notch of 120 moves the inner box down by one row of 500.
        wheel(120);
        QCOMPARE(rig.window->inner(0)->y(), y + Twips::px(500));
        wheel(60); // half a notch waits for the other half
        QCOMPARE(rig.window->inner(0)->y(), y + Twips::px(500));
        wheel(60);
        QCOMPARE(rig.window->inner(0)->y(), y + Twips::px(1000));
        // Minus 240 is two notches the other way, back to the starting y.
        wheel(-240);
        QCOMPARE(rig.window->inner(0)->y(), y);
        for (int i = 0; i < 30; ++i)
            wheel(120);
        QCOMPARE(rig.window->inner(0)->y(), 0); // not above the first row
    }

    // An empty command neither completes nor adds a row, and focus stays. A command completes the
    // row, updates TxtNoBefore and moves focus to the next row.
    void commandRows()
    {
        KelvoRig rig;
        rig.start();
        rig.enter(QStringLiteral("TxtExeBefore_0"), QString());
        QCOMPARE(rig.window->rowCount(RowKind::Before), 1);
        QCOMPARE(rig.focused(), QStringLiteral("TxtExeBefore_0"));
        rig.enter(QStringLiteral("TxtExeBefore_0"), QStringLiteral("echo"));
        QCOMPARE(rig.window->counter(RowKind::Before), 1);
        QCOMPARE(rig.find(QStringLiteral("TxtNoBefore"))->text(), QStringLiteral("1"));
        QCOMPARE(rig.focused(), QStringLiteral("TxtExeBefore_1"));
    }

    // The StayThere label starts magenta. Clicks toggle onTop and the WindowStaysOnTopHint flag;
    // the colour is magenta while on top and cyan after the toggle off, then magenta again.
    void stayOnTopColours()
    {
        KelvoRig rig;
        rig.start();
        auto *button = rig.find<QLabel>(QStringLiteral("StayThere"));
        const QColor magenta(255, 0, 255), cyan(0, 255, 255);
        QCOMPARE(background(button), magenta);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(rig.window->onTop());
        QVERIFY(rig.window->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(background(button), magenta);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!rig.window->onTop());
        QVERIFY(!(rig.window->windowFlags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(background(button), cyan);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(background(button), magenta);
    }

    // Minimize sets the window title to the caption text. After the window is restored, the next
    // tick clears the title again.
    void minimiseShowsCaptionUntilRestored()
    {
        KelvoRig rig;
        rig.start();
        QTest::mouseClick(rig.find<QLabel>(QStringLiteral("Minimize")), Qt::LeftButton);
        QCOMPARE(rig.window->windowTitle(), QStringLiteral("Orlo  Report Generator"));
        rig.window->showNormal();
        rig.window->setWindowState(Qt::WindowNoState);
        rig.tick();
        QCOMPARE(rig.window->windowTitle(), QString());
    }

    void exitDeletesWorkFilesAndClosingKeepsThem_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("exit label") << "lblExit";
        QTest::newRow("exit menu") << "mExit";
        QTest::newRow("window system") << "close";
    }
    // Running a query creates the marker file named by SemFil and ZQMrun.txt in the work
    // directory. Exit by label or menu ends the program once and deletes both files. A
    // window-system close ends nothing, keeps both, adds and removes a tray entry and hides the
    // window. ZQMqry.sql survives in every case.
    void exitDeletesWorkFilesAndClosingKeepsThem()
    {
        QFETCH(QString, how);
        KelvoRig rig;
        rig.start();
        const QString db = rig.work.filePath(QStringLiteral("t.db3"));
        SqliteFixture::run(db, "CREATE TABLE t ( a INTEGER );\n");
        rig.window->runner().QryText = QStringLiteral(".schema");
        rig.window->runner().RunQry(db);
        const QString marker = rig.work.filePath(rig.window->runner().SemFil);
        const QString output = rig.work.filePath(QStringLiteral("ZQMrun.txt"));
        QVERIFY(QFile::exists(marker) && QFile::exists(output));
        if (how == QLatin1String("lblExit"))
            QTest::mouseClick(rig.find<QLabel>(how), Qt::LeftButton);
        else if (how == QLatin1String("mExit"))
            rig.action("mExit")->trigger();
        else
            rig.window->close();
        const bool exited = how != QLatin1String("close");
        QCOMPARE(rig.ended, exited ? 1 : 0);
        QCOMPARE(QFile::exists(marker), !exited);
        QCOMPARE(QFile::exists(output), !exited);
        QVERIFY(QFile::exists(rig.work.filePath(QStringLiteral("ZQMqry.sql"))));
        const QStringList trayEvents = exited ? QStringList() : QStringList{QStringLiteral("add[]"), QStringLiteral("remove")};
        QCOMPARE(rig.tray.events, trayEvents);
        if (!exited)
            QVERIFY(!rig.window->isVisible());
    }

    // Presses on a bare spot of the header panel, moves 30 by 20 with the button held and
    // releases; the frame's top-left must move by exactly that offset.
    void draggingKeepsTheGrabPoint()
    {
        KelvoRig rig;
        rig.start();
        rig.window->move(100, 100);
        QWidget *surface = rig.window->findChild<QWidget *>(QStringLiteral("surface"));
        const QPoint grab(Twips::px(9000), Twips::px(1700)); // a bare spot of the header panel
        QWidget *panel = rig.find<QWidget>(QStringLiteral("kVHdPnl"));
        QVERIFY(surface && panel);
        // The grab point is given in window coordinates and mapped into the panel, where the
        // events are delivered.
        const QPoint local = panel->mapFrom(rig.window.get(), grab);
        const QPoint before = rig.window->frameGeometry().topLeft();
        QTest::mousePress(panel, Qt::LeftButton, {}, local);
        // The move is sent directly, with LeftButton held in buttons and no button changed.
        QMouseEvent move(QEvent::MouseMove, QPointF(local + QPoint(30, 20)),
                         QPointF(panel->mapToGlobal(local) + QPoint(30, 20)), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(panel, &move);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, local + QPoint(30, 20));
        QCOMPARE(rig.window->frameGeometry().topLeft(), before + QPoint(30, 20));
    }

    // Start-up arguments give every inner box, the header panel and total row 0 the picture and
    // its size, and colour the record-set labels from labelColour.
    void startUpPictureAndLabelColour()
    {
        KelvoRig rig;
        QTemporaryDir dir;
        QPixmap picture(300, 200);
        picture.fill(Qt::darkGreen);
        const QString path = dir.filePath(QStringLiteral("back.png"));
        QVERIFY(picture.save(path));
        rig.start();
        StartupArgs args;
        args.picturePath = path;
        args.labelColour = 255; // red in the lowest byte
        rig.window->applyStartupArgs(args);
        // The inner boxes take the size of the picture.
        for (int k = 0; k < 6; ++k)
            QCOMPARE(rig.window->inner(k)->size(), QSize(300, 200));
        QCOMPARE(rig.find<PictureBox>(QStringLiteral("kVHdPnl"))->picture().size(), QSize(300, 200));
        QCOMPARE(rig.window->row(RowKind::Total, 0).frame->picture().size(), QSize(300, 200));
        int labels = 0;
        // Labels 0 to 39 must all exist; a missing one fails the QVERIFY before it is counted.
        for (int i = 0; i < 40; ++i) {
            auto *label = rig.find<QLabel>(QStringLiteral("LblRecSet_%1").arg(i));
            QVERIFY(label);
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
            ++labels;
        }
        QCOMPARE(labels, 40);
        // A later row copies row 0's picture.
        rig.window->NewTotFrm(1);
        QCOMPARE(rig.window->row(RowKind::Total, 1).frame->picture().size(), QSize(300, 200));
    }

    // dropControl places the control so its centre lands on the drop point, mapped from window to
    // surface coordinates.
    void droppedControlIsCentredOnThePoint()
    {
        KelvoRig rig;
        rig.start();
        auto *picker = rig.find<PickerBox>(QStringLiteral("cmbFldNam"));
        rig.window->dropControl(picker, QPoint(200, 100));
        QCOMPARE(picker->geometry().center(), rig.window->findChild<QWidget *>(QStringLiteral("surface"))
                                                  ->mapFrom(rig.window.get(), QPoint(200, 100)));
    }

    // Types a whole design, picks names from a four-column table, saves it and compares every
    // CRLF-separated line of the file.
    void designTypedInAndSaved()
    {
        KelvoRig rig;
        const QString db = rig.work.filePath(QStringLiteral("shop.db3"));
        SqliteFixture::run(db, "CREATE TABLE sales ( id INTEGER, region TEXT, qty INTEGER, amount NUMERIC );\n");
        rig.start();
        rig.enter(QStringLiteral("TxtRptName"), QStringLiteral("sales"));
        rig.dialogs.openAnswers << db;
        QTest::mouseClick(rig.find<QLabel>(QStringLiteral("GetFile_1")), Qt::LeftButton);
        // txtPgStart starts with 1 and typing appends (5 becomes 15 in headerRules), so it is
        // cleared first.
        rig.find(QStringLiteral("txtPgStart"))->clear();
        rig.enter(QStringLiteral("txtPgStart"), QStringLiteral("1"));
        rig.enter(QStringLiteral("TxtLinWid"), QStringLiteral("72"));
        rig.enter(QStringLiteral("TxtCtrPos"), QStringLiteral("66"));
        rig.enter(QStringLiteral("TxtDatePos"), QStringLiteral("50"));
        rig.enter(QStringLiteral("TxtLinPg"), QStringLiteral("40"));
        rig.enter(QStringLiteral("TxtPgLen"), QStringLiteral("44"));
        rig.enter(QStringLiteral("TxtDetSpace"), QStringLiteral("1"));

        rig.enter(QStringLiteral("TxtHeading_0"), QStringLiteral("Sales by region"));
        rig.enter(QStringLiteral("TxtHdSpace_0"), QStringLiteral("2"));
        rig.enter(QStringLiteral("TxtHdPos_0"), QStringLiteral("1"));

        // pick opens the picker for the name box and chooses the name in it.
        rig.pick(QStringLiteral("TxtDatNam_0"), QStringLiteral("xDatNam_0"), QStringLiteral("region"));
        rig.enter(QStringLiteral("AsDes_0"), QStringLiteral("2"));
        rig.pick(QStringLiteral("TxtTotNam_0"), QStringLiteral("xTotNam_0"), QStringLiteral("amount"));
        rig.enter(QStringLiteral("TxtTotEdit_0"), QStringLiteral("  ,   ,  0.  "));
        rig.enter(QStringLiteral("TxtTotPos_0"), QStringLiteral("30"));
        rig.pick(QStringLiteral("TxtColNam_0"), QStringLiteral("xColNam_0"), QStringLiteral("region"));
        rig.enter(QStringLiteral("TxtColEdit_0"), QString());
        rig.enter(QStringLiteral("TxtColPos_0"), QStringLiteral("1"));
        rig.pick(QStringLiteral("TxtColNam_1"), QStringLiteral("xColNam_1"), QStringLiteral("amount"));
        rig.enter(QStringLiteral("TxtColEdit_1"), QStringLiteral("  ,   ,  0.  "));
        rig.enter(QStringLiteral("TxtColPos_1"), QStringLiteral("30"));
        QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.shown.join(u'|')));

        const QString path = rig.work.filePath(QStringLiteral("sales.rpt"));
        rig.dialogs.saveAnswers << path;
        rig.action("ses")->trigger();
        QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.shown.join(u'|')));
        // RptPath keeps the path the save chooser returned.
        QCOMPARE(rig.window->RptPath(), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        const QStringList expected{
            "sales", db, "", "1", "66", "50", "40", "72", "44", "1",
            "1", "2", "1", "1",
            "2", "Sales by region",
            "2", "2",
            "4", "30", "  ,   ,  0.  ",
            "2", "1", "",
            "4", "30", "  ,   ,  0.  ",
            ""};
        QCOMPARE(lines, expected);
    }
};

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestKelvoWindow)
#include "tst_kelvowindow.moc"
