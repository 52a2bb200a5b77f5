/*
 * Tests for the designer's query editor. Each test drives a started window only through simulated
 * clicks and keys. It then checks the record's Query, which boxes are shown, widget positions
 * given in twips, the focus and the editor's QryTarget. In these tests QryTarget is 0 with no
 * target, 1 when the query page box was clicked and 2 while the entry box is open. The entry box
 * opens from TxtQuery and closes on Escape or Tab, storing the query and naming the table after
 * "from". The two pickers insert names into whichever box the target names. Other tests load a
 * query from a file and run a scratch query through the sqlite3 shell.
 */
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "designer/qtports.h"
#include "designer/queryeditor.h"
#include "designer/twips.h"
#include "designer/kelvorig.h"
#include "fakes/sqlitefixture.h"

namespace {

// Expected in messages.shown when the entry box closes while TxtDatSet is empty, as the "no data
// set" row of multiLineQueryIsStoredAsOneLine shows.
const QString NoDataSetMessage = QStringLiteral("You must select a dataset to run a query against.");

// Expected positions are written in twips; Twips::point turns them into the pixel QPoint that
// pos() returns, so the tests can compare directly with widget positions.
QPoint at(int left, int top)
{
    return Twips::point(left, top);
}

/// A started window with a data set named in its box (no shell runs for it).
struct QueryRig : KelvoRig
{
    // start() must run before find() can reach any control. With withDataSet false TxtDatSet stays
    // empty, which the no-data-set rows depend on; nothing here creates shop.db3 in work.
    explicit QueryRig(bool withDataSet = true)
    {
        start();
        if (withDataSet)
            find(QStringLiteral("TxtDatSet"))->setText(work.filePath(QStringLiteral("shop.db3")));
    }
    // The pop-up entry box that opens over the window from TxtQuery.
    QPlainTextEdit *entryBox() const { return find<QPlainTextEdit>(QStringLiteral("txtQueryScroll")); }
    // The query box on the query page; clicking it makes it the target (QryTarget 1).
    QPlainTextEdit *pageBox() const { return find<QPlainTextEdit>(QStringLiteral("txtQueryBox")); }
    PickerBox *fields() const { return find<PickerBox>(QStringLiteral("cmbFldNam")); }
    PickerBox *tables() const { return find<PickerBox>(QStringLiteral("cmdTables")); }
    // QryTarget picks where a picked field or table name goes: 0 none, 1 the page box, 2 the entry
    // box, as the tests below assert.
    int target() const { return window->queryEditor().QryTarget(); }

    /// Opens the entry box with a click in the query box, types text and closes it with key.
    void typeQuery(const QString &text, Qt::Key key = Qt::Key_Escape)
    {
        QTest::mouseClick(find(QStringLiteral("TxtQuery")), Qt::LeftButton);
        QTest::keyClicks(entryBox(), text);
        QTest::keyClick(entryBox(), key);
    }
    // find<QWidget> lets this click any kind of control, including images such as imgFldInsert.
    void click(const char *name) { QTest::mouseClick(find<QWidget>(QLatin1String(name)), Qt::LeftButton); }
    /// Picks a name in a picker: its text, then Enter.
    void pick(PickerBox *picker, const QString &name)
    {
        // The picker reacts to Return in its line edit, not to setEditText alone. The name goes in
        // exactly as given, blanks included, which pickedNameGoesInAtTheCaret relies on.
        picker->setEditText(name);
        QTest::keyClick(picker->lineEdit(), Qt::Key_Return);
    }
    // A failed open makes QVERIFY record the failure and return from this helper only, so the
    // calling test goes on.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(work.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

// Each slot builds its own QueryRig, so no window state carries from one test or data row to the
// next.
class TestQueryEditor : public QObject
{
    Q_OBJECT

private slots:
    // Rows trace how the table after "from" is found. "from" is matched case-insensitively and
    // even inside "datefrom", and the next word is taken as it stands ("t1;" keeps its semicolon;
    // in "select datefrom from t" the next word is "from"). A query ending in "from" gives an
    // empty table, and one without "from" leaves TxtRecSet as it was.
    void closingShowsTheTableOfTheQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("table");
        QTest::newRow("where clause") << "select * from sales where qty > 3" << "sales";
        QTest::newRow("capitals and semicolon") << "SELECT a FROM t1;" << "t1;";
        QTest::newRow("from inside a word") << "select datefrom from t" << "from";
        QTest::newRow("ending in from") << "select * from" << "";
        QTest::newRow("no from: table stays") << "select 1" << "before";
    }
    void closingShowsTheTableOfTheQuery()
    {
        QFETCH(QString, query);
        QFETCH(QString, table);
        QueryRig rig;
        // Preset so the "no from" row can show that closing leaves TxtRecSet alone.
        rig.find(QStringLiteral("TxtRecSet"))->setText(QStringLiteral("before"));
        // A click opens the entry box at 3400 twips across and grows the window from 2500 to 5700
        // high. Closing restores the 2500.
        QTest::mouseClick(rig.find(QStringLiteral("TxtQuery")), Qt::LeftButton);
        QVERIFY(rig.shown(QStringLiteral("txtQueryScroll")));
        QCOMPARE(rig.entryBox()->pos(), at(3400, 130));
        QCOMPARE(rig.window->ScrnHeight(), 5700);
        QCOMPARE(rig.focused(), QStringLiteral("txtQueryScroll"));
        QCOMPARE(rig.target(), 2);

        QTest::keyClicks(rig.entryBox(), query);
        // Escape closes the box, copies the text into both the record and TxtQuery, brings SSTab1
        // back and moves focus to txtPgStart.
        QTest::keyClick(rig.entryBox(), Qt::Key_Escape);
        QCOMPARE(rig.find(QStringLiteral("TxtRecSet"))->text(), table);
        QCOMPARE(rig.window->def().Query, query);
        QCOMPARE(rig.find(QStringLiteral("TxtQuery"))->text(), query);
        QVERIFY(!rig.shown(QStringLiteral("txtQueryScroll")));
        QVERIFY(rig.shown(QStringLiteral("SSTab1")));
        QCOMPARE(rig.window->ScrnHeight(), 2500);
        QCOMPARE(rig.focused(), QStringLiteral("txtPgStart"));
        QCOMPARE(rig.target(), 0);
        // A data set is named in this rig, so no message is expected; any that appear are joined
        // into the failure text.
        QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.shown.join(u'|')));
    }

    // With a data set, the three typed lines are stored joined by single blanks, e.g. "select *",
    // "from t", "where a > 1" become "select * from t where a > 1".
    void multiLineQueryIsStoredAsOneLine_data()
    {
        QTest::addColumn<bool>("withDataSet");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("queryBox");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("data set chosen") << true << "select * from t where a > 1" << "select * from t where a > 1"
                                         << QStringList();
        // Without a data set the change rule stores nothing, and closing keeps the line breaks.
        QTest::newRow("no data set") << false << "select *\nfrom t\nwhere a > 1" << "select *\nfrom t\nwhere a > 1"
                                     << QStringList{NoDataSetMessage};
    }
    // Return inside the entry box adds a line instead of closing it, which the block count of 3
    // confirms before Tab closes the box.
    void multiLineQueryIsStoredAsOneLine()
    {
        QFETCH(bool, withDataSet);
        QFETCH(QString, query);
        QFETCH(QString, queryBox);
        QFETCH(QStringList, messages);
        QueryRig rig(withDataSet);
        QTest::mouseClick(rig.find(QStringLiteral("TxtQuery")), Qt::LeftButton);
        QTest::keyClicks(rig.entryBox(), QStringLiteral("select *"));
        QTest::keyClick(rig.entryBox(), Qt::Key_Return);
        QTest::keyClicks(rig.entryBox(), QStringLiteral("from t"));
        QTest::keyClick(rig.entryBox(), Qt::Key_Return);
        QTest::keyClicks(rig.entryBox(), QStringLiteral("where a > 1"));
        QCOMPARE(rig.entryBox()->document()->blockCount(), 3);
        QTest::keyClick(rig.entryBox(), Qt::Key_Tab); // Tab closes as Esc does
        QCOMPARE(rig.window->def().Query, query);
        QCOMPARE(rig.find(QStringLiteral("TxtQuery"))->text(), queryBox);
        // TxtRecSet is "t" in both rows, so the table is named whether or not a data set is
        // chosen.
        QCOMPARE(rig.find(QStringLiteral("TxtRecSet"))->text(), QStringLiteral("t"));
        QCOMPARE(rig.messages.shown, messages);
        QVERIFY(!rig.shown(QStringLiteral("txtQueryScroll")));
    }

    // Closing while both the entry box and TxtQuery are empty shows the message and keeps the
    // entry box open, focused and at full height, so no empty query is taken.
    void closingTwoEmptyBoxesAsksForAQuery()
    {
        QueryRig rig;
        QTest::mouseClick(rig.find(QStringLiteral("TxtQuery")), Qt::LeftButton);
        QTest::keyClick(rig.entryBox(), Qt::Key_Escape);
        QCOMPARE(rig.messages.shown,
                 QStringList{"You must enter a SQLite Query or press the file button \r\n"
                             "to the right to select a query from file to continue."});
        QVERIFY(rig.shown(QStringLiteral("txtQueryScroll")));
        QCOMPARE(rig.focused(), QStringLiteral("txtQueryScroll"));
        QCOMPARE(rig.window->ScrnHeight(), 5700);
    }

    // A key typed in TxtQuery opens the entry box further right (6640 twips) than a click does
    // (3400) and hides SSTab1. The key itself lands in the entry box, and TxtQuery stays empty
    // until the box closes.
    void keysInTheQueryBoxOpenTheEntryBox()
    {
        QueryRig rig;
        EntryBox *query = rig.find(QStringLiteral("TxtQuery"));
        query->setFocus();
        QTest::keyClick(query, Qt::Key_S);
        QVERIFY(rig.shown(QStringLiteral("txtQueryScroll")));
        QVERIFY(!rig.shown(QStringLiteral("SSTab1")));
        QCOMPARE(rig.entryBox()->pos(), at(6640, 130));
        QCOMPARE(rig.focused(), QStringLiteral("txtQueryScroll"));
        QCOMPARE(rig.entryBox()->toPlainText(), QStringLiteral("s")); // the key is typed into the entry box
        QCOMPARE(query->text(), QString());
        QCOMPARE(rig.target(), 2);
        QTest::keyClicks(rig.entryBox(), QStringLiteral("elect 1"));
        QTest::keyClick(rig.entryBox(), Qt::Key_Escape);
        QCOMPARE(query->text(), QStringLiteral("select 1"));
        QVERIFY(rig.shown(QStringLiteral("SSTab1")));

        // Enter in the query box opens the entry box over its text and moves on to the first page box.
        rig.entryBox()->clear();
        query->setFocus();
        // Return shows the entry box filled with "select 1" and stores the query, yet focus goes
        // on to txtPgStart.
        QTest::keyClick(query, Qt::Key_Return);
        QVERIFY(rig.shown(QStringLiteral("txtQueryScroll")));
        QCOMPARE(rig.entryBox()->pos(), at(6640, 130));
        QCOMPARE(rig.entryBox()->toPlainText(), QStringLiteral("select 1"));
        QCOMPARE(rig.window->def().Query, QStringLiteral("select 1"));
        QCOMPARE(rig.focused(), QStringLiteral("txtPgStart"));
    }

    // Positions index into "select from t" (13 characters). With the caret at 7, after "select ",
    // "qty" goes in before "from". The selection 7..11 is left in place and the name still goes in
    // at 7, its start. At 13 it is appended.
    void pickedNameGoesInAtTheCaret_data()
    {
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::addColumn<QString>("result");
        QTest::newRow("caret after the blank") << 7 << 7 << "select qtyfrom t";
        QTest::newRow("selection is not replaced") << 7 << 11 << "select qtyfrom t";
        QTest::newRow("at the end") << 13 << 13 << "select from tqty";
    }
    // makeQ opens the query page: CurPnl 1, height 5700, tab index 4. The click in the page box's
    // viewport then makes it the target.
    void pickedNameGoesInAtTheCaret()
    {
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        QFETCH(QString, result);
        QueryRig rig;
        rig.fields()->addItem(QStringLiteral("qty"));
        rig.action("makeQ")->trigger();
        QCOMPARE(rig.window->CurPnl(), 1);
        QCOMPARE(rig.window->ScrnHeight(), 5700);
        QCOMPARE(rig.find<QTabWidget>(QStringLiteral("SSTab1"))->currentIndex(), 4);
        QTest::mouseClick(rig.pageBox()->viewport(), Qt::LeftButton);
        QCOMPARE(rig.target(), 1);
        rig.pageBox()->setPlainText(QStringLiteral("select from t"));
        QTextCursor cursor = rig.pageBox()->textCursor();
        cursor.setPosition(selectionStart);
        cursor.setPosition(selectionEnd, QTextCursor::KeepAnchor);
        rig.pageBox()->setTextCursor(cursor);

        // With a target set, imgFldInsert brings the field picker up at (120, 120) twips and gives
        // it the focus.
        rig.click("imgFldInsert");
        QVERIFY(rig.fields()->isVisible());
        QCOMPARE(rig.fields()->pos(), at(120, 120));
        QCOMPARE(rig.focused(), QStringLiteral("cmbFldNam"));
        // The name is picked with blanks around it. The page box gets "qty" without them, while
        // the clipboard holds " qty " unchanged.
        rig.pick(rig.fields(), QStringLiteral(" qty "));
        QCOMPARE(rig.pageBox()->toPlainText(), result);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(" qty "));
        // After a pick the picker is moved back to (2040, 5520) twips and focus returns to the
        // page box; the entry box is untouched.
        QCOMPARE(rig.fields()->pos(), at(2040, 5520));
        QCOMPARE(rig.focused(), QStringLiteral("txtQueryBox"));
        QCOMPARE(rig.entryBox()->toPlainText(), QString());
    }

    // With QryTarget 0 the insert image does not raise the picker. A pick then only copies the
    // name to the clipboard, leaves both query boxes as they were and moves the picker to its
    // resting spot.
    void pickerWithoutTargetOnlyFillsTheClipboard()
    {
        QueryRig rig;
        rig.pageBox()->setPlainText(QStringLiteral("select"));
        rig.entryBox()->setPlainText(QStringLiteral("select"));
        QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
        QCOMPARE(rig.target(), 0);
        const QPoint parked = rig.fields()->pos();
        rig.click("imgFldInsert"); // no target: the picker does not come up
        QCOMPARE(rig.fields()->pos(), parked);
        rig.fields()->setFocus();
        rig.pick(rig.fields(), QStringLiteral("qty"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("qty"));
        QCOMPARE(rig.pageBox()->toPlainText(), QStringLiteral("select"));
        QCOMPARE(rig.entryBox()->toPlainText(), QStringLiteral("select"));
        QCOMPARE(rig.fields()->pos(), at(2040, 5520));
        rig.tables()->setFocus();
        rig.pick(rig.tables(), QStringLiteral("sales"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("sales"));
        // The table picker rests at (9520, 9400) twips after a pick, as the field picker rests at
        // (2040, 5520).
        QCOMPARE(rig.tables()->pos(), at(9520, 9400));
        QCOMPARE(rig.pageBox()->toPlainText(), QStringLiteral("select"));
    }

    // Moving focus away from the open field picker sends focus back to txtQueryBox and parks the
    // picker, as a completed pick does.
    void fieldPickerLeftGoesBackToTheQueryPage()
    {
        QueryRig rig;
        rig.action("makeQ")->trigger();
        QTest::mouseClick(rig.pageBox()->viewport(), Qt::LeftButton);
        rig.click("imgFldInsert");
        QCOMPARE(rig.focused(), QStringLiteral("cmbFldNam"));
        rig.find(QStringLiteral("TxtRptName"))->setFocus(); // the user leaves the picker
        QCOMPARE(rig.focused(), QStringLiteral("txtQueryBox"));
        QCOMPARE(rig.fields()->pos(), at(2040, 5520));
    }

    // imgTabInsert does nothing for the page box: neither picker moves and focus stays. A
    // double-click in the page box raises the table picker instead.
    void tablesForEachQueryBox()
    {
        QueryRig rig;
        rig.tables()->addItem(QStringLiteral("sales"));
        rig.action("makeQ")->trigger();
        QTest::mouseClick(rig.pageBox()->viewport(), Qt::LeftButton);
        const QPoint tables = rig.tables()->pos();
        const QPoint fields = rig.fields()->pos();
        rig.click("imgTabInsert"); // the query page box gets no table this way
        QCOMPARE(rig.tables()->pos(), tables);
        QCOMPARE(rig.fields()->pos(), fields);
        QCOMPARE(rig.focused(), QStringLiteral("txtQueryBox"));

        // ... but by a double-click.
        rig.pageBox()->setPlainText(QStringLiteral("select * from "));
        // QTest::mouseDClick clicks the viewport's centre and can move the caret, so the caret is
        // set to the end again before the pick at 275.
        rig.pageBox()->moveCursor(QTextCursor::End);
        QTest::mouseDClick(rig.pageBox()->viewport(), Qt::LeftButton);
        QCOMPARE(rig.tables()->pos(), at(2280, 2760));
        QCOMPARE(rig.focused(), QStringLiteral("cmdTables"));
        QCOMPARE(rig.target(), 1);
        rig.pageBox()->moveCursor(QTextCursor::End);
        rig.pick(rig.tables(), QStringLiteral("sales"));
        QCOMPARE(rig.pageBox()->toPlainText(), QStringLiteral("select * from sales"));
        QCOMPARE(rig.tables()->pos(), at(9520, 9400));

        // The entry box takes tables from the insert image.
        QTest::mouseClick(rig.find(QStringLiteral("TxtQuery")), Qt::LeftButton);
        QTest::keyClicks(rig.entryBox(), QStringLiteral("select * from "));
        rig.click("imgTabInsert");
        QCOMPARE(rig.fields()->pos(), at(9040, 9120));
        QCOMPARE(rig.tables()->pos(), at(120, 120));
        QCOMPARE(rig.focused(), QStringLiteral("cmdTables"));
        rig.pick(rig.tables(), QStringLiteral("sales"));
        QCOMPARE(rig.entryBox()->toPlainText(), QStringLiteral("select * from sales"));
        QCOMPARE(rig.focused(), QStringLiteral("txtQueryScroll"));
        // A double-click in the table picker's own line edit parks it at (9640, 9400), not at the
        // (9520, 9400) used after a pick.
        QTest::mouseDClick(rig.tables()->lineEdit(), Qt::LeftButton);
        QCOMPARE(rig.tables()->pos(), at(9640, 9400));

        // A double-click in the entry box brings the field picker up without the focus.
        QTest::mouseDClick(rig.entryBox()->viewport(), Qt::LeftButton);
        QCOMPARE(rig.fields()->pos(), at(120, 120));
        QCOMPARE(rig.target(), 2);
    }

    // In the first row the file holds a literal backslash and n; followed by a blank it becomes a
    // line break and the blank is dropped. Without the blank, in the second row, the two
    // characters stay. An empty file, a binary file and a folder leave the entry box closed.
    void queryFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file is written
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("opened"); // empty: the entry box stays closed
        QTest::newRow("\\n and a blank make a line break") << QByteArray("select *\\n from t") << "q.sql"
                                                          << "select *\nfrom t";
        QTest::newRow("\\n alone stays") << QByteArray("select *\\nfrom t") << "q.zqm" << "select *\\nfrom t";
        QTest::newRow("empty file") << QByteArray() << "empty.sql" << "";
        QTest::newRow("binary file") << QByteArray("SQLite format 3\0\0\1", 18) << "shop.db3" << "";
        QTest::newRow("folder") << QByteArray() << "." << "";
    }
    void queryFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(QString, opened);
        QueryRig rig;
        // The "." row uses the work folder itself as the answer, so no file is written.
        if (name != QLatin1String("."))
            rig.writeFile(name, content);
        rig.find(QStringLiteral("TxtQuery"))->setText(QStringLiteral("select 1"));
        const QString before = rig.window->def().Query;
        // cleanPath turns "<work>/." into the work folder path, so the folder row answers with a
        // folder.
        rig.dialogs.openAnswers << QDir::cleanPath(rig.work.filePath(name));
        rig.click("GetFile_0");
        // qtFilterText renders the filters the open dialog was last given, so this checks that
        // GetFile_0 offers .sql and .zqm files first.
        QCOMPARE(qtFilterText(rig.dialogs.lastFilters), QStringLiteral("SQL files (*.sql *.zqm);;All files (*)"));
        QCOMPARE(rig.shown(QStringLiteral("txtQueryScroll")), !opened.isEmpty());
        if (!opened.isEmpty()) {
            QCOMPARE(rig.entryBox()->toPlainText(), opened);
            QCOMPARE(rig.entryBox()->y(), Twips::px(130));
            QCOMPARE(rig.focused(), QStringLiteral("txtQueryScroll"));
        }
        // The query reaches the record only when the entry box closes.
        QCOMPARE(rig.find(QStringLiteral("TxtQuery"))->text(), QStringLiteral("select 1"));
        QCOMPARE(rig.window->def().Query, before);
        // No message is shown even when nothing could be read.
        QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.shown.join(u'|')));
    }

    // An empty answer means the dialog was cancelled. Focus goes to TxtDatSet only when no query
    // exists yet; otherwise, or when the chosen file is missing, it goes to TxtRecSet.
    void cancelledOrMissingQueryFileMovesTheFocus_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("focus");
        QTest::newRow("cancel, no query yet") << "" << "" << "TxtDatSet";
        QTest::newRow("cancel over a query") << "select 1" << "" << "TxtRecSet";
        QTest::newRow("no such file") << "" << "/no/such/file.sql" << "TxtRecSet";
    }
    void cancelledOrMissingQueryFileMovesTheFocus()
    {
        QFETCH(QString, query);
        QFETCH(QString, answer);
        QFETCH(QString, focus);
        QueryRig rig;
        rig.find(QStringLiteral("TxtQuery"))->setText(query);
        rig.dialogs.openAnswers << answer;
        rig.click("GetFile_0");
        QCOMPARE(rig.focused(), focus);
        QVERIFY(!rig.shown(QStringLiteral("txtQueryScroll")));
    }

    // The database always holds a two-row sales table. Rows without a data set show the shell
    // running against an empty database: "select 6*7" still gives 42 and sqlite_master counts 0
    // tables.
    void scratchQueryShowsTheShellsOutput_data()
    {
        QTest::addColumn<bool>("withDataSet");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("results");
        QTest::newRow("two lines of a real data set") << true << "select item, qty\nfrom sales\norder by id;"
                                                      << "pen|3\nink|5\n";
        QTest::newRow("several statements") << true << "select count(*) from sales;\nselect max(qty) from sales;"
                                            << "2\n5\n";
        QTest::newRow("no data set: an empty database") << false << "select 6*7;" << "42\n";
        QTest::newRow("no data set: no tables") << false << "select count(*) from sqlite_master;" << "0\n";
        // A failed statement shows the shell's error text, not an empty result.
        QTest::newRow("error: its text shown") << true << "select * from nowhere;\nselect 7;"
                                               << "no such table: nowhere\n7\n";
    }
    void scratchQueryShowsTheShellsOutput()
    {
        QFETCH(bool, withDataSet);
        QFETCH(QString, query);
        QFETCH(QString, results);
        // The test runs the installed sqlite3 shell, so it fails at once if none is found.
        QVERIFY2(!SqliteFixture::realShell().isEmpty(), "the sqlite3 shell is needed");
        QueryRig rig(false);
        // The table is made at the path the data set box would name, but the box is filled only
        // for withDataSet rows.
        const QString db = rig.work.filePath(QStringLiteral("shop.db3"));
        SqliteFixture::run(db, "CREATE TABLE sales ( id INTEGER, item TEXT, qty INTEGER );\n"
                               "INSERT INTO sales VALUES (1, 'pen', 3), (2, 'ink', 5);\n");
        if (withDataSet)
            rig.find(QStringLiteral("TxtDatSet"))->setText(db);
        rig.action("makeQ")->trigger();
        QTest::mouseClick(rig.pageBox()->viewport(), Qt::LeftButton);
        // The first line is typed, then each further line follows a Return, so the page box holds
        // real line breaks.
        QTest::keyClicks(rig.pageBox(), query.section(u'\n', 0, 0));
        for (const QString &line : query.split(u'\n').mid(1)) {
            QTest::keyClick(rig.pageBox(), Qt::Key_Return);
            QTest::keyClicks(rig.pageBox(), line);
        }
        rig.click("cmdQuery");
        const QString shown = rig.find<QPlainTextEdit>(QStringLiteral("txtQueryResults"))->toPlainText();
        // The error row only pins the start ("Parse error") and the end (the error text followed
        // by 7's output), leaving the shell's wording in between unchecked.
        if (results.startsWith(QStringLiteral("no such")))
            QVERIFY2(shown.startsWith(QStringLiteral("Parse error")) && shown.endsWith(results), qPrintable(shown));
        else
            QCOMPARE(shown, results);
        QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.shown.join(u'|')));
        // The scratch query is no part of the report.
        QCOMPARE(rig.window->def().Query, QString());
        QCOMPARE(rig.find(QStringLiteral("TxtQuery"))->text(), QString());
    }

    // showLoadedQuery puts the query in the record, TxtQuery and the entry box without opening the
    // entry box, and keeps the "html`" prefix as given.
    void loadedQueryGoesThroughTheQueryBox()
    {
        QueryRig rig;
        rig.window->queryEditor().showLoadedQuery(QStringLiteral("html`select * from sales"));
        QCOMPARE(rig.window->def().Query, QStringLiteral("html`select * from sales"));
        QCOMPARE(rig.find(QStringLiteral("TxtQuery"))->text(), QStringLiteral("html`select * from sales"));
        QCOMPARE(rig.entryBox()->toPlainText(), QStringLiteral("html`select * from sales"));
        QVERIFY(!rig.shown(QStringLiteral("txtQueryScroll")));
    }
};

QTEST_MAIN(TestQueryEditor)
#include "tst_queryeditor.moc"
