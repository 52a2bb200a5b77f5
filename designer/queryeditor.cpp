/*
 * Drives the query controls of the designer window. These are a one-line query box, a larger entry
 * box floated over the window for editing, a query page box for scratch queries with a results
 * pane, and field and table pickers placed by twip positions. m_qryTarget records which box the
 * pickers insert into: presses in either box set it, and closing the entry box clears it. Keys and
 * presses in the one-line box open the entry box, and Escape or a plain Tab there closes it,
 * copying its text into TxtQuery and m_def.Query.
 */
#include "designer/queryeditor.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCursor>

#include "designer/entrybox.h"
#include "designer/twips.h"
#include "rptdef/rptreader.h"
#include "shellsql/queryrunner.h"
#include "shellsql/querytext.h"

namespace {

// Picker places, in twips on the window's surface. A top of 5520 or more lies below the
// expanded window, out of sight.
const QPoint PickerInUse(120, 120);
const QPoint TablesForQueryPage(2280, 2760);
const QPoint FieldsParked(2040, 5520);
const QPoint TablesAway(9520, 9400);
const QPoint TablesAwayByDoubleClick(9640, 9400);
const QPoint FieldsAwayForTables(9040, 9120);

// Index of the query page among SSTab1's tabs, selected by makeQuery.
constexpr int QueryPageTab = 4;
// Window heights in twips passed to setScrnHeight: Expanded while a query is being edited,
// Condensed once the entry box closes.
constexpr int Expanded = 5700;
constexpr int Condensed = 2500;

bool isCloseKey(const QKeyEvent *k)
{
    // Only a plain Tab closes the box; Shift+Tab or Ctrl+Tab carry modifiers and pass through.
    return k->key() == Qt::Key_Escape || (k->key() == Qt::Key_Tab && k->modifiers() == Qt::NoModifier);
}

} // namespace

QueryEditor::QueryEditor(const Controls &controls, RptDef &def, QueryRunner &runner, MessagePort &messages,
                         FileDialogPort &dialogs, Window window, QObject *parent)
    : QObject(parent)
    , m_c(controls)
    , m_def(def)
    , m_runner(runner)
    , m_messages(messages)
    , m_dialogs(dialogs)
    , m_window(std::move(window))
{
    // A key in the query box opens the entry box; it is typed there, not into the one-line box.
    m_c.TxtQuery->setKeysOpenPicker(true);
    connect(m_c.TxtQuery, &EntryBox::keyWentDown, this, [this](int, Qt::KeyboardModifiers modifiers, const QString &text) {
        keyDownInQuery();
        // The typed character follows the focus into the entry box.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            // The event has key code 0 and carries only the text, so the entry box inserts just
            // the typed character.
            QKeyEvent typed(QEvent::KeyPress, 0, modifiers, text);
            QCoreApplication::sendEvent(m_c.txtQueryScroll, &typed);
        }
    });
    connect(m_c.TxtQuery, &EntryBox::committed, this, [this] {
        // The key-down path runs first so the entry box holds the query before commitKeyInQuery
        // moves focus on to txtPgStart.
        keyDownInQuery();
        commitKeyInQuery();
    });
    connect(m_c.TxtQuery, &EntryBox::pressed, this, &QueryEditor::pressInQuery);
    // textChanged also fires on programmatic setText, so changeRule guards its own re-entry with
    // m_inChangeRule.
    connect(m_c.TxtQuery, &QLineEdit::textChanged, this, &QueryEditor::changeRule);

    // The viewports and line edits are kept: while a box is destroyed it is no longer a scroll
    // area or combo box to ask.
    m_scrollViewport = m_c.txtQueryScroll->viewport();
    m_boxViewport = m_c.txtQueryBox->viewport();
    m_fieldLine = m_c.cmbFldNam->lineEdit();
    m_tablesLine = m_c.cmdTables->lineEdit();
    m_c.txtQueryScroll->installEventFilter(this);
    m_scrollViewport->installEventFilter(this);
    m_c.txtQueryBox->installEventFilter(this);
    m_boxViewport->installEventFilter(this);
    m_c.cmbFldNam->installEventFilter(this);
    m_fieldLine->installEventFilter(this);
    m_tablesLine->installEventFilter(this);

    connect(m_c.cmdQuery, &ClickLabel::clicked, this, &QueryEditor::runScratchQuery);
    connect(m_c.queryFileIcon, &ClickLabel::clicked, this, &QueryEditor::loadQueryFile);
    connect(m_c.imgFldInsert, &ClickLabel::clicked, this, [this] {
        // The field picker opens only while a box is targeted, so insertPicked always has
        // somewhere to put the name.
        if (m_qryTarget == NoTarget)
            return;
        m_c.cmbFldNam->setVisible(true);
        moveTo(m_c.cmbFldNam, PickerInUse.x(), PickerInUse.y());
        m_c.cmbFldNam->setFocus();
    });
    connect(m_c.imgTabInsert, &ClickLabel::clicked, this, [this] {
        // Tables go only into the report's query; the query page box gets them by a double-click.
        if (m_qryTarget != EntryBoxTarget)
            return;
        moveTo(m_c.cmbFldNam, FieldsAwayForTables.x(), FieldsAwayForTables.y());
        moveTo(m_c.cmdTables, PickerInUse.x(), PickerInUse.y());
        m_c.cmdTables->setFocus();
    });
    connect(m_c.cmdTables, &PickerBox::committed, this, [this] {
        insertPicked(m_c.cmdTables);
        moveTo(m_c.cmdTables, TablesAway.x(), TablesAway.y());
    });
    connect(m_c.cmbFldNam, &PickerBox::committed, this, [this] {
        insertPicked(m_c.cmbFldNam);
        moveTo(m_c.cmbFldNam, FieldsParked.x(), FieldsParked.y());
    });
}

QList<FileFilter> QueryEditor::queryFileFilters()
{
    return {{QStringLiteral("SQL files"), QStringLiteral("*.sql *.zqm")}, {QStringLiteral("All files"), QStringLiteral("*.*")}};
}

void QueryEditor::moveTo(QWidget *w, int leftTwips, int topTwips)
{
    w->move(Twips::point(leftTwips, topTwips));
}

void QueryEditor::copyQueryIntoEntryBox()
{
    // Copies only into an empty entry box, so text already being edited there is never
    // overwritten.
    if (!m_c.TxtQuery->text().isEmpty() && m_c.txtQueryScroll->toPlainText().isEmpty())
        m_c.txtQueryScroll->setPlainText(m_c.TxtQuery->text());
}

void QueryEditor::openEntryBoxAt(int leftTwips, int topTwips)
{
    moveTo(m_c.txtQueryScroll, leftTwips, topTwips);
    m_c.txtQueryScroll->setVisible(true);
    m_c.txtQueryScroll->raise();
}

void QueryEditor::keyDownInQuery()
{
    m_c.txtQueryScroll->raise();
    // The tab control stays hidden while the entry box is in use, and closeEntryBox shows it
    // again.
    m_c.SSTab1->setVisible(false);
    m_qryTarget = EntryBoxTarget;
    copyQueryIntoEntryBox();
    openEntryBoxAt(6640, 130);
    m_def.Query = m_c.TxtQuery->text();
    m_c.txtQueryScroll->setFocus();
    m_c.txtQueryScroll->raise();
}

void QueryEditor::commitKeyInQuery()
{
    m_qryTarget = EntryBoxTarget;
    copyQueryIntoEntryBox();
    // Keeps the entry box's current left edge, converted back to twips, and resets only its top.
    openEntryBoxAt(Twips::fromPx(m_c.txtQueryScroll->x()), 130);
    m_c.txtQueryScroll->setFocus();
    m_def.Query = m_c.TxtQuery->text();
    // Focus ends on txtPgStart while the entry box stays visible.
    m_c.txtPgStart->setFocus();
}

void QueryEditor::pressInQuery()
{
    copyQueryIntoEntryBox();
    m_window.setScrnHeight(Expanded);
    m_qryTarget = EntryBoxTarget;
    openEntryBoxAt(3400, 130);
    m_def.Query = m_c.TxtQuery->text();
    m_c.txtQueryScroll->setFocus();
}

void QueryEditor::changeRule(const QString &text)
{
    // The setText below fires textChanged again, and this flag stops that nested call.
    if (m_inChangeRule)
        return;
    // With no data set, the message appears on every text change and nothing is flattened.
    if (m_c.TxtDatSet->text().isEmpty()) {
        m_messages.showMessage(QStringLiteral("You must select a dataset to run a query against."));
        return;
    }
    if (text.isEmpty())
        return;
    // The flattened text goes into both boxes and the record, so all three agree.
    const QString flat = flattenQuery(text);
    m_inChangeRule = true;
    m_c.txtQueryScroll->setPlainText(flat);
    m_c.TxtQuery->setText(flat);
    m_c.TxtQuery->setCursorPosition(0); // the one-line box shows the query's start
    m_inChangeRule = false;
    m_def.Query = flat;
    m_qryTarget = EntryBoxTarget;
}

void QueryEditor::closeEntryBox()
{
    // Setting the text it already holds raises no change, so the change rule runs only on a new text.
    m_c.TxtQuery->setText(m_c.txtQueryScroll->toPlainText());
    m_def.Query = m_c.txtQueryScroll->toPlainText();

    // When the edited query yields a table name, it replaces the record set box; otherwise that
    // box keeps its text.
    if (const std::optional<QString> table = tableOfEditedQuery(m_def.Query))
        m_c.TxtRecSet->setText(*table);

    // With both boxes empty, the entry box stays open and the target is unchanged, so the user
    // must enter a query first.
    if (m_c.TxtQuery->text().isEmpty() && m_c.txtQueryScroll->toPlainText().isEmpty()) {
        m_messages.showMessage(QStringLiteral("You must enter a SQLite Query or press the file button \r\n"
                                              "to the right to select a query from file to continue."));
        return;
    }
    m_c.SSTab1->setVisible(true);
    m_window.setScrnHeight(Condensed);
    m_c.txtQueryScroll->setVisible(false);
    m_c.txtPgStart->setFocus();
    m_qryTarget = NoTarget;
}

void QueryEditor::insertPicked(PickerBox *picker)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The name passes through the system clipboard, replacing whatever the clipboard held. An
    // empty picker text stops here.
    clipboard->clear();
    clipboard->setText(picker->currentText());
    const QString name = clipboard->text();
    if (name.isEmpty())
        return;
    QPlainTextEdit *target = m_qryTarget == QueryPageBox     ? m_c.txtQueryBox
                             : m_qryTarget == EntryBoxTarget ? m_c.txtQueryScroll
                                                             : nullptr;
    if (!target)
        return;
    QTextCursor cursor = target->textCursor();
    // insertAtCaret works on the plain text and the selection start. The whole document is then
    // replaced with its result, and the caret goes where the result puts it.
    const CaretInsertion result = insertAtCaret(target->toPlainText(), cursor.selectionStart(), name);
    // One edit step, so that undo takes the name out again.
    cursor.select(QTextCursor::Document);
    cursor.insertText(result.text);
    cursor.setPosition(result.caret);
    target->setTextCursor(cursor);
    target->setFocus();
}

void QueryEditor::showLoadedQuery(const QString &line)
{
    m_c.TxtQuery->setText(line);
    m_c.txtQueryScroll->setPlainText(line);
}

void QueryEditor::makeQuery()
{
    m_window.setCurPnl(1);
    m_window.setScrnHeight(Expanded);
    m_c.SSTab1->setVisible(true);
    m_c.SSTab1->setCurrentIndex(QueryPageTab);
}

void QueryEditor::runScratchQuery()
{
    // The user's own query, run as typed; the runner's time limit still holds.
    m_runner.QryText = m_c.txtQueryBox->toPlainText();
    // Without a report path the stored data set is used as it stands. With one, dataSetBeside
    // resolves it against the report file.
    const QString reportPath = m_window.reportPath ? m_window.reportPath() : QString();
    const QString dataSet = reportPath.isEmpty() ? m_def.DatSet : dataSetBeside(m_def.DatSet, reportPath);
    m_runner.RunQry(dataSet, QueryRunner::Mode::AsTyped, QueryRunner::ErrorText::InOutput);
    // The runner writes its output, error text included, to its work file, and the results pane
    // shows that file.
    m_c.txtQueryResults->setPlainText(m_runner.ReadWrkFil(m_runner.QryOutFil));
}

void QueryEditor::loadQueryFile()
{
    const QString path = m_dialogs.getOpenFileName(queryFileFilters());
    // A cancelled or missing path gives exists false and no file text, leaving queryFileRule to
    // choose a focus step or Nothing.
    const bool exists = !path.isEmpty() && QFileInfo::exists(path);
    const QueryFileOutcome outcome =
        queryFileRule(path, m_c.TxtQuery->text().isEmpty(), exists, exists ? readQueryFile(path) : QString());
    switch (outcome.step) {
    case QueryFileOutcome::FocusDatSet:
        m_c.TxtDatSet->setFocus();
        break;
    case QueryFileOutcome::FocusRecSet:
        m_c.TxtRecSet->setFocus();
        break;
    case QueryFileOutcome::Nothing:
        break;
    case QueryFileOutcome::Open:
        // The query reaches TxtQuery and the record only when the user closes the entry box.
        m_c.txtQueryScroll->setPlainText(outcome.text);
        openEntryBoxAt(Twips::fromPx(m_c.txtQueryScroll->x()), 130);
        m_c.txtQueryScroll->setFocus();
        break;
    }
}

bool QueryEditor::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A key press counts like a mouse press when choosing which box the pickers target.
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::KeyPress;
    const bool doubleClick = type == QEvent::MouseButtonDblClick;

    if (watched == m_c.txtQueryScroll || watched == m_scrollViewport) {
        if (press || doubleClick)
            m_qryTarget = EntryBoxTarget;
        if (doubleClick)
            moveTo(m_c.cmbFldNam, PickerInUse.x(), PickerInUse.y());
        if (type == QEvent::KeyPress && isCloseKey(static_cast<QKeyEvent *>(event))) {
            closeEntryBox();
            // The close key is consumed, so Escape or Tab never reaches the entry box.
            return true;
        }
    } else if (watched == m_c.txtQueryBox || watched == m_boxViewport) {
        if (press || doubleClick)
            m_qryTarget = QueryPageBox;
        if (doubleClick) {
            moveTo(m_c.cmdTables, TablesForQueryPage.x(), TablesForQueryPage.y());
            m_c.cmdTables->setFocus();
            // Pending events run after the focus change, and the target is set again afterwards so
            // it stays on the query page box whatever those events did.
            QCoreApplication::processEvents();
            m_qryTarget = QueryPageBox;
            // The double-click is consumed, so the query page box never receives it.
            return true;
        }
    } else if (watched == m_tablesLine) {
        if (doubleClick)
            moveTo(m_c.cmdTables, TablesAwayByDoubleClick.x(), TablesAwayByDoubleClick.y());
    } else if (watched == m_c.cmbFldNam || watched == m_fieldLine) {
        if (type == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Its own drop-down list, or focus passing between the picker and its line, is no leave.
            QWidget *now = QApplication::focusWidget();
            const bool stillInPicker = now == m_c.cmbFldNam || now == m_fieldLine;
            // PopupFocusReason covers the combo box's own drop-down list. Only a real leave parks
            // the picker, returning focus to the query page box when that box is the target.
            if (reason != Qt::PopupFocusReason && !stillInPicker) {
                if (m_qryTarget == QueryPageBox)
                    m_c.txtQueryBox->setFocus();
                moveTo(m_c.cmbFldNam, FieldsParked.x(), FieldsParked.y());
            }
        }
    }
    // Every event not consumed above still reaches its widget.
    return QObject::eventFilter(watched, event);
}
