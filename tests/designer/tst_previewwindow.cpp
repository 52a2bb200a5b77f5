/*
 * Checks the report preview window against what the command line runtime writes for the same
 * design. Designs are either built in code by salesDesign or typed into the designer through Rig,
 * over SQLite fixtures. The expected bytes come from saving the design to an .rpt file and running
 * it with -o - through runKelvoHere. Preview wraps a PreviewWindow whose links read the test's own
 * design and record focus requests, so a test can change the design and call refresh. Runs finish
 * off the UI thread, so every check first waits for runsShown to grow.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "designer/kelvorig.h"
#include "designer/previewwindow.h"
#include "designer/reporttextview.h"
#include "fakes/kelvorun.h"
#include "fakes/sqlitefixture.h"
#include "runtime/kelvo.h"

namespace {

// Ten sales rows in four regions. The set is small enough that the whole report fits under the
// preview's row limit.
const QByteArray ShopSql = "CREATE TABLE sales ( id INTEGER, region TEXT, qty INTEGER, amount NUMERIC );\n"
                           "INSERT INTO sales VALUES (1,'East',3,10.5),(2,'East',1,2.25),(3,'North',7,100),"
                           "(4,'North',2,3.5),(5,'North',9,12),(6,'South',4,1234.5),(7,'West',1,0.75),"
                           "(8,'West',6,60),(9,'West',2,8),(10,'West',5,19.95);\n";

/// A design made in code: sales by region, a break on the region with its total, pages of 8 lines.
PreviewDesign salesDesign(const QString &db, bool html)
{
    // Field numbers are 1-based in table order (id, region, qty, amount), so "2" names region and
    // "4" names amount, as the problem texts in layoutProblemsNameTheirRows show.
    PreviewDesign d;
    RptDef &def = d.def;
    def.RptName = QStringLiteral("sales");
    def.DatSet = db;
    def.Query = QStringLiteral("select * from sales order by region, id");
    def.PgNoPos = QStringLiteral("36");
    def.DatePos = QStringLiteral("20");
    def.LinPg = QStringLiteral("6");
    def.LinWid = QStringLiteral("40");
    // Pages of 8 lines are what make the page starts in showsWhatTheRuntimeWrites fall at 0, 8, 16
    // and so on.
    def.PgLen = QStringLiteral("8");
    def.NoHds = QStringLiteral("1");
    def.NoCols = QStringLiteral("2");
    def.NoBrk = QStringLiteral("1");
    def.TotNo = QStringLiteral("1");
    def.BrkNam[0] = QStringLiteral("2");
    def.BrkSpace[0] = QStringLiteral("2");
    def.TotNam[0] = QStringLiteral("4");
    def.TotPos[0] = QStringLiteral("15");
    // A 13-character edit word with its point at index 10. A column at position 15 therefore
    // covers 15 to 27, and a total at 35 runs to 47.
    def.TotEdit[0] = QStringLiteral("  ,   ,  0.  ");
    def.ColNam[0] = QStringLiteral("2");
    def.ColPos[0] = QStringLiteral("1");
    def.ColNam[1] = QStringLiteral("4");
    def.ColPos[1] = QStringLiteral("15");
    def.ColEdit[1] = QStringLiteral("  ,   ,  0.  ");
    d.inputs.HtmlOut = html;
    d.inputs.TxtRptName = def.RptName;
    // A logo is given only for HTML output; text reports carry no decorations.
    d.inputs.txtLogo = html ? QStringLiteral("logo.png") : QString();
    d.inputs.TxtHeading = {QStringLiteral("Sales by region")};
    d.inputs.TxtHdSpace = {QStringLiteral("2")};
    d.baseFolder = QFileInfo(db).absolutePath();
    // A fixed date, which kelvoOutput also hands to the runtime, so that the dates printed in both
    // outputs match.
    d.date = QDate(2026, 12, 12);
    return d;
}

/// What `kelvo -o -` writes for the file that saving the design writes.
QByteArray kelvoOutput(const PreviewDesign &d, const QString &folder, QString *err = nullptr)
{
    // Works on a copy, so nothing that buildRptLines stores into its argument reaches the test's
    // design; showsWhatTheRuntimeWrites relies on this.
    RptDef def = d.def;
    const QString path = QDir(folder).filePath(QStringLiteral("saved.rpt"));
    QFile file(path);
    // Empty bytes on failure; showsWhatTheRuntimeWrites treats an empty result as the runtime
    // having failed and shows err.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(rptFileBytes(buildRptLines(def, d.inputs).lines));
    file.close();
    // The runtime runs at the design's date, at a fixed time of day, with its output going to
    // stdout.
    const KelvoRun run = runKelvoHere({QStringLiteral("-o"), QStringLiteral("-"), path}, QDateTime(d.date, QTime(9, 0)));
    // The saved file is removed, so that the temporary folder again holds only the database.
    QFile::remove(path);
    if (err)
        *err = QString::fromUtf8(run.err);
    return run.out;
}

/// A preview window over a design the test holds.
struct Preview
{
    explicit Preview(PreviewDesign d)
        : design(std::move(d))
    {
        PreviewLinks links;
        // The preview pulls the design at each run through this lambda, which captures this, so a
        // Preview must stay where it was built, and changes to design show at the next refresh.
        links.design = [this] { return design; };
        // Each focus request the preview makes is recorded with its row kind and 0-based row.
        links.focusRow = [this](RowKind kind, int row) { focused << qMakePair(kind, row); };
        window = std::make_unique<PreviewWindow>(std::move(links));
        window->show();
    }

    /// Runs the preview and waits for what it shows.
    void run()
    {
        // Counting runs shown from before the refresh makes the wait pass only on a new result,
        // not on an earlier one.
        const int before = window->runsShown();
        window->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(window->runsShown() > before, 60000);
    }

    QString status() const { return window->findChild<QLabel *>(QStringLiteral("previewStatus"))->text(); }
    QStringList problems() const
    {
        QStringList texts;
        auto *list = window->findChild<QListWidget *>(QStringLiteral("previewProblems"));
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    // Declared before window, so the window is destroyed first, while the design its link reads
    // still exists.
    PreviewDesign design;
    QList<QPair<RowKind, int>> focused;
    std::unique_ptr<PreviewWindow> window;
};

/// The designer window, opened, with a design typed in and its preview opened as a user does.
struct Rig : KelvoRig
{
    // The designer window opens at once, so every test built on Rig starts with it shown.
    Rig() { open(); }

    /// Types text over what a box holds and commits it with Enter.
    void enter(const QString &box, const QString &text)
    {
        EntryBox *b = find(box);
        b->setFocus();
        b->selectAll(); // a new row's edit word starts as the one above
        QTest::keyClicks(b, text);
        QTest::keyClick(b, Qt::Key_Return);
    }

    /// Report name, data set and two columns, as a user types them.
    void typeDesign(const QString &db)
    {
        enter(QStringLiteral("TxtRptName"), QStringLiteral("sales"));
        // Queued before the click, so the fake open dialog behind GetFile_1 answers with the
        // database path.
        dialogs.openAnswers << db;
        QTest::mouseClick(find<QLabel>(QStringLiteral("GetFile_1")), Qt::LeftButton);
        enter(QStringLiteral("TxtLinWid"), QStringLiteral("40"));
        window->showPanel(Kelvo::ColumnsPanel);
        pick(QStringLiteral("TxtColNam_0"), QStringLiteral("xColNam_0"), QStringLiteral("region"));
        // The region column gets an empty edit word; only the amount column is given a numeric
        // one.
        enter(QStringLiteral("TxtColEdit_0"), QString());
        enter(QStringLiteral("TxtColPos_0"), QStringLiteral("1"));
        pick(QStringLiteral("TxtColNam_1"), QStringLiteral("xColNam_1"), QStringLiteral("amount"));
        enter(QStringLiteral("TxtColEdit_1"), QStringLiteral("  ,   ,  0.  "));
        enter(QStringLiteral("TxtColPos_1"), QStringLiteral("15"));
    }

    PreviewWindow *openPreview()
    {
        // Zero when no preview exists yet, so the first open waits for its first run.
        const int before = preview() ? preview()->runsShown() : 0;
        QAction *a = window->findChild<QAction *>(QStringLiteral("kVpreview"));
        a->trigger();
        PreviewWindow *p = preview();
        // A preview that never finishes only warns here; the caller's own checks then fail on what
        // it shows.
        if (p && !QTest::qWaitFor([&] { return p->runsShown() > before; }, 60000))
            qWarning("the preview did not finish");
        return p;
    }

    PreviewWindow *preview() const { return window->findChild<PreviewWindow *>(); }
};

/// Rows for a case run once for a text report and once for an html one.
void textAndHtml()
{
    // Rows for both output types, shared by the data functions of the two runtime comparison
    // tests.
    QTest::addColumn<bool>("html");
    QTest::newRow("text") << false;
    QTest::newRow("html") << true;
}

QStringList previewProblems(PreviewWindow *p)
{
    QStringList texts;
    auto *list = p->findChild<QListWidget *>(QStringLiteral("previewProblems"));
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QString previewStatus(PreviewWindow *p)
{
    return p->findChild<QLabel *>(QStringLiteral("previewStatus"))->text();
}

} // namespace

class TestPreviewWindow : public QObject
{
    Q_OBJECT

private slots:
    void showsWhatTheRuntimeWrites_data() { textAndHtml(); }

    // Compares the preview's bytes with the runtime's for a design built in code, and then checks
    // how each output type is displayed.
    void showsWhatTheRuntimeWrites()
    {
        QFETCH(bool, html);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("shop.db3"));
        SqliteFixture::run(db, ShopSql);
        Preview p(salesDesign(db, html));
        p.run();

        QString kelvoErrors;
        const QByteArray expected = kelvoOutput(p.design, dir.path(), &kelvoErrors);
        // An empty expectation means the runtime failed; its stderr becomes the failure message.
        QVERIFY2(!expected.isEmpty(), qPrintable(kelvoErrors));
        QCOMPARE(p.window->reportBytes(), expected);
        QVERIFY2(p.status().contains(QStringLiteral("whole report")), qPrintable(p.status()));

        auto *pages = p.window->findChild<QStackedWidget *>(QStringLiteral("previewPages"));
        if (html) {
            auto *source = p.window->findChild<QPlainTextEdit *>(QStringLiteral("previewSource"));
            QVERIFY(source->isVisible());
            QVERIFY(source->toPlainText().startsWith(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>sales</title>")));
            auto *browser = p.window->findChild<QTextBrowser *>(QStringLiteral("previewHtml"));
            QVERIFY(browser->isVisible());
            QVERIFY2(browser->toPlainText().contains(QStringLiteral("Sales by region")), qPrintable(browser->toPlainText()));
            // Rendered HTML shows no tags, so finding the font tag here would mean the source was
            // shown instead.
            QVERIFY(!browser->toPlainText().contains(QStringLiteral("<font"))); // rendered, not shown as source
        } else {
            QCOMPARE(pages->currentIndex(), 0);
            auto *text = p.window->findChild<ReportPageEdit *>(QStringLiteral("previewText"));
            // The text edit drops the final newline, which is why one is added before comparing
            // with the runtime's bytes.
            QCOMPARE(text->toPlainText() + u'\n', QString::fromUtf8(expected));
            QVERIFY(text->font().fixedPitch());
            QCOMPARE(text->lineWidth(), 40);
            // Pages of 8 lines, padded: every page starts 8 lines after the one before.
            const QList<qint64> starts = text->pageStarts();
            // Ten rows over four regions with break spacing fill at least three pages of 8 lines.
            QVERIFY2(starts.size() >= 3, qPrintable(QString::number(starts.size())));
            for (qsizetype i = 0; i < starts.size(); ++i)
                QCOMPARE(starts.at(i), 8 * i);
            QVERIFY(text->toPlainText().split(u'\n').at(8).startsWith(QStringLiteral("Sales by region")));
        }
        // The preview left the design alone: the writer's defaults were not stored into it.
        QVERIFY(p.design.def.PgStart.isEmpty());
        // Neither the preview nor kelvoOutput leaves a file behind; only the database remains.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("shop.db3")});
    }

    void showsTheFirstRowsOnly_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("limited");
        // The limit is 500 rows: up to 500 the whole report shows, and from 501 on only its start
        // does.
        QTest::newRow("fewer than the limit") << 499 << false;
        QTest::newRow("as many as the limit") << 500 << false;
        QTest::newRow("one more") << 501 << true;
        QTest::newRow("many more") << 3000 << true;
    }

    void showsTheFirstRowsOnly()
    {
        QFETCH(int, rows);
        QFETCH(bool, limited);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("shop.db3"));
        SqliteFixture::run(db, "CREATE TABLE sales ( id INTEGER, region TEXT, qty INTEGER, amount NUMERIC );\n"
                               "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < "
                               + QByteArray::number(rows) + ") INSERT INTO sales SELECT x, 'R' || (x / 7), x % 5, x * 1.5 FROM c;\n");
        PreviewDesign d = salesDesign(db, false);
        // Very long pages, so that page breaks do not change the comparison of the shown start
        // with the whole report.
        d.def.PgLen = QStringLiteral("9999");
        d.def.LinPg = QStringLiteral("60");
        Preview p(d);
        p.run();
        const QByteArray whole = kelvoOutput(p.design, dir.path());
        const QByteArray shown = p.window->reportBytes();
        QVERIFY(!shown.isEmpty());
        if (!limited) {
            QCOMPARE(shown, whole);
            return;
        }
        // The start of the whole report, to the last line that the shown rows make, and no totals.
        QVERIFY(shown.size() < whole.size());
        // The shown bytes must be an exact prefix of the whole report.
        QCOMPARE(whole.left(shown.size()), shown);
        QVERIFY(shown.endsWith('\n'));
        // No line ends in "**", so none of the totals a cut-off report would need is printed.
        QVERIFY(!shown.contains("**\n"));
        QVERIFY2(p.status().contains(QStringLiteral("first 500 rows")), qPrintable(p.status()));
    }

    void problemsAndErrorsShowInTheWindow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("query error") << "query" << "query error: no such table: missing";
        QTest::newRow("no data set") << "no data set" << "the report names no data set";
        // Only the start of the status is fixed here, since the rest may depend on the reason the
        // file cannot be read.
        QTest::newRow("missing data set") << "missing data set" << "The data set cannot be read:";
        QTest::newRow("field names no column") << "field" << "column row 2: field 9 is not a field of table sales";
    }

    void problemsAndErrorsShowInTheWindow()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("shop.db3"));
        SqliteFixture::run(db, ShopSql);
        PreviewDesign d = salesDesign(db, false);
        if (change == QLatin1String("query"))
            d.def.Query = QStringLiteral("select * from missing");
        else if (change == QLatin1String("no data set"))
            d.def.DatSet.clear();
        else if (change == QLatin1String("missing data set"))
            d.def.DatSet = dir.filePath(QStringLiteral("gone.db3"));
        else
            d.def.ColNam[1] = QStringLiteral("9");
        Preview p(d);
        p.run();
        QVERIFY2(p.status().contains(message), qPrintable(p.status()));
        // A failed run shows no report bytes and no text, only the status.
        QVERIFY(p.window->reportBytes().isEmpty());
        QVERIFY(p.window->findChild<ReportPageEdit *>(QStringLiteral("previewText"))->toPlainText().isEmpty());
        // Reading the missing data set must not create the file.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone.db3"))));
    }

    void layoutProblemsNameTheirRows()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("shop.db3"));
        SqliteFixture::run(db, ShopSql);
        PreviewDesign d = salesDesign(db, false);
        // Eight spaces at 10 cover positions 10 to 17, which runs into the column at 15.
        d.def.ColEdit[0] = QStringLiteral("        "); // 8 wide at 10: runs into the column at 15
        d.def.ColPos[0] = QStringLiteral("10");
        // 35 plus the 13-character edit word, less one, gives 47, past the width of 40.
        d.def.TotPos[0] = QStringLiteral("35");      // 13 wide: past the line width of 40
        // Ordering by qty breaks the region order that the break on field 2 needs.
        d.def.Query = QStringLiteral("select * from sales order by qty"); // regions out of order
        Preview p(d);
        p.run();
        // Each problem with the row it leads to; the footing asterisks belong to no row.
        const QStringList problems = p.problems();
        const QStringList starts{
            "column row 2 (field 4) overlaps column row 1",
            "total row 1 (field 4) runs to position 47, past the line width 40",
            "the footing asterisks run to position 50",
            "break row 1 (field 2): the data are not sorted by break field 2",
            "total row 1 (field 4 amount): 9 numbers did not fit",
        };
        // Exactly these five problems, in this order, and each is matched by its start only.
        QCOMPARE(problems.size(), starts.size());
        for (qsizetype i = 0; i < starts.size(); ++i)
            QVERIFY2(problems.at(i).startsWith(starts.at(i)), qPrintable(problems.at(i)));

        auto *list = p.window->findChild<QListWidget *>(QStringLiteral("previewProblems"));
        for (int i = 0; i < list->count(); ++i)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
        const QList<QPair<RowKind, int>> expected{
            {RowKind::Column, 1}, {RowKind::Total, 0}, {RowKind::Break, 0}, {RowKind::Total, 0}};
        QCOMPARE(p.focused, expected);
    }

    void aRunningPreviewGivesWayToTheChangedDesign()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("big.db3"));
        // A million rows, so that the first run cannot finish before the second refresh cancels
        // it.
        SqliteFixture::run(db, "CREATE TABLE sales ( id INTEGER, region TEXT, qty INTEGER, amount NUMERIC );\n"
                               "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < 1000000) "
                               "INSERT INTO sales SELECT x, 'R' || (x / 1000), x % 5, (x * 7919) % 100003 FROM c;\n");
        PreviewDesign d = salesDesign(db, false);
        // Ordering by amount within each region makes the query slower to finish than ordering by
        // id.
        d.def.Query = QStringLiteral("select * from sales order by region, amount");
        Preview p(d);
        p.window->refresh();
        // The run goes on off this thread: nothing is shown yet when refresh returns.
        QVERIFY(p.window->isRunning());
        QCOMPARE(p.window->runsShown(), 0);

        // A run for the changed design cancels the first at once, however fast the first would be.
        p.design.def.ColPos[1] = QStringLiteral("20");
        p.window->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(p.window->runsShown() >= 1, 60000);
        // Waits long enough for a late result of the first run to show; the count must stay at 1.
        QTest::qWait(PreviewWindow::SettleMs); // a late result of the first run would show now
        QCOMPARE(p.window->runsShown(), 1);
        QVERIFY2(p.status().contains(QStringLiteral("first 500 rows")), qPrintable(p.status()));
        const QStringList lines = QString::fromUtf8(p.window->reportBytes()).split(u'\n');
        QVERIFY(lines.size() > 500);
        // The amount column of the changed design: its decimal point is the edit word's 11th place.
        QCOMPARE(lines.at(3).indexOf(u'.'), 20 - 1 + 10);
    }

    // The designer window and its preview.

    void previewCommandOpensAWindowBesideTheDesigner()
    {
        Rig rig;
        QMenu *run = rig.window->findChild<QMenu *>(QStringLiteral("Runit"));
        QStringList names;
        for (QAction *a : run->actions())
            names << a->objectName();
        // The preview command must sit right after the run command in the Runit menu.
        QVERIFY2(names.indexOf(QStringLiteral("kVpreview")) == names.indexOf(QStringLiteral("kVrunit")) + 1, qPrintable(names.join(u',')));
        QAction *preview = rig.window->findChild<QAction *>(QStringLiteral("kVpreview"));
        QCOMPARE(preview->text(), QStringLiteral("Preview Report"));
        QCOMPARE(preview->shortcut(), QKeySequence(Qt::Key_F5));

        PreviewWindow *p = rig.openPreview();
        QVERIFY(p);
        QVERIFY(p->isVisible());
        QVERIFY(!p->isModal());
        // The preview is modeless, and it opens no modal dialog of its own.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(rig.messages.shown.isEmpty());
        // Nothing saved yet and no data set: the preview says so.
        QVERIFY2(previewStatus(p).contains(QStringLiteral("no data set")), qPrintable(previewStatus(p)));
        QVERIFY(rig.window->RptPath().isEmpty());
        // Opening the preview saves nothing into the work folder.
        QCOMPARE(QDir(rig.work.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }

    void typedOverlapIsListedAndGoesToItsRow()
    {
        Rig rig;
        const QString db = rig.work.filePath(QStringLiteral("shop.db3"));
        SqliteFixture::run(db, ShopSql);
        rig.typeDesign(db);
        // Column 1 runs from 15 to 27; a second column at 20 overlaps it.
        rig.pick(QStringLiteral("TxtColNam_2"), QStringLiteral("xColNam_2"), QStringLiteral("qty"));
        rig.enter(QStringLiteral("TxtColEdit_2"), QStringLiteral("   0"));
        rig.enter(QStringLiteral("TxtColPos_2"), QStringLiteral("20"));
        QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.shown.join(u'|')));

        PreviewWindow *p = rig.openPreview();
        QStringList problems = previewProblems(p);
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().startsWith(QStringLiteral("column row 3 (field 3) overlaps column row 2")),
                 qPrintable(problems.first()));
        // No query typed: the query error shows in the preview, not in a message box.
        QVERIFY2(previewStatus(p).contains(QStringLiteral("query error")), qPrintable(previewStatus(p)));
        QVERIFY(rig.messages.shown.isEmpty());

        // Switching to another panel first shows that clicking the problem brings back the columns
        // panel.
        rig.window->showPanel(Kelvo::HeadingsPanel);
        auto *list = p->findChild<QListWidget *>(QStringLiteral("previewProblems"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QCOMPARE(rig.window->CurPnl(), int(Kelvo::ColumnsPanel));
        // The focus goes to the position box of the overlapping row, which is where the fix is
        // made.
        QCOMPARE(rig.focused(), QStringLiteral("TxtColPos_2"));

        // Moving the column clear of the other, and committing it, refreshes the preview.
        const int runs = p->runsShown();
        EntryBox *pos = rig.find(QStringLiteral("TxtColPos_2"));
        pos->selectAll();
        QTest::keyClicks(pos, QStringLiteral("30"));
        QTest::keyClick(pos, Qt::Key_Return);
        // Committing the new position starts a fresh run without the preview being opened again.
        QTRY_VERIFY_WITH_TIMEOUT(p->runsShown() > runs, 60000);
        QVERIFY2(previewProblems(p).filter(QStringLiteral("overlap")).isEmpty(), qPrintable(previewProblems(p).join(u'|')));
    }

    void typedDesignPreviewsWhatTheRuntimeWrites_data() { textAndHtml(); }

    void typedDesignPreviewsWhatTheRuntimeWrites()
    {
        QFETCH(bool, html);
        Rig rig;
        const QString db = rig.work.filePath(QStringLiteral("shop.db3"));
        SqliteFixture::run(db, ShopSql);
        rig.typeDesign(db);
        rig.enter(QStringLiteral("TxtHeading_0"), QStringLiteral("Sales by region"));
        rig.enter(QStringLiteral("TxtHdSpace_0"), QStringLiteral("2"));
        QTest::mouseClick(rig.find(QStringLiteral("TxtQuery")), Qt::LeftButton);
        auto *queryBox = rig.find<QPlainTextEdit>(QStringLiteral("txtQueryScroll"));
        QTest::keyClicks(queryBox, QStringLiteral("select * from sales order by region"));
        QTest::keyClick(queryBox, Qt::Key_Escape);
        if (html)
            QTest::mouseClick(rig.find<QPushButton>(QStringLiteral("TypeOut")), Qt::LeftButton);
        QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.shown.join(u'|')));

        PreviewWindow *p = rig.openPreview();
        QVERIFY2(previewStatus(p).contains(QStringLiteral("whole report")), qPrintable(previewStatus(p)));
        const QByteArray shown = p->reportBytes();
        // Only HTML output starts with these bytes before the html tag.
        QCOMPARE(shown.startsWith("\xEF\xBB\xBF<html>"), html);

        // Saved, the file gives the same bytes through kelvo -o -.
        const QString path = rig.work.filePath(QStringLiteral("sales.rpt"));
        rig.dialogs.saveAnswers << path;
        rig.window->findChild<QAction *>(QStringLiteral("ses"))->trigger();
        // The fake clock's time is used, so the dates the runtime prints match the preview's.
        const KelvoRun run = runKelvoHere({QStringLiteral("-o"), QStringLiteral("-"), path}, rig.clock.time);
        QCOMPARE(run.code, 0);
        QCOMPARE(shown, run.out);

        // A changed column position shows in the preview once the typing rests. (Enter here
        // would complete the row again and add an empty column row, as the designer does.)
        EntryBox *pos = rig.find(QStringLiteral("TxtColPos_1"));
        pos->setFocus();
        pos->selectAll();
        QTest::keyClicks(pos, QStringLiteral("20"));
        // Waits for bytes that are both changed and not empty, so that a run still in progress is
        // not taken as the result.
        QTRY_VERIFY_WITH_TIMEOUT(p->reportBytes() != shown && !p->reportBytes().isEmpty(), 60000);
        const QByteArray moved = p->reportBytes();
        // Keeps only the North detail lines, which carry the amount column being checked.
        const QStringList lines = QString::fromUtf8(moved).split(u'\n').filter(QRegularExpression(QStringLiteral("^North ")));
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first().indexOf(u'.'), 20 - 1 + 10); // the edit word's point, now from position 20
    }
};

QTEST_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"
