/*
 * Builds the preview window and keeps it in step with the design. Each design change restarts a
 * single-shot settle timer. When the timer fires, followDesign reduces the current design to a key
 * and starts a run only if that key differs from m_runKey; refresh runs regardless. The owned
 * PreviewRunner reports to showResult, which fills the problem list and then shows an error, the
 * text report (stack page 0), or the rendered HTML beside its source (stack page 1).
 */
#include "designer/previewwindow.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include "designer/reporttextview.h"

namespace {

// Problem list item roles. KindRole holds a RowKind as an int, or -1. RowRole holds the design
// row, where -1 means a click leads nowhere.
enum ItemRole { KindRole = Qt::UserRole, RowRole };

/// The kind of designer row a problem's section names, or -1 for the report as a whole.
int rowKindOf(LayoutProblem::Section section)
{
    switch (section) {
    case LayoutProblem::Column:
        return int(RowKind::Column);
    case LayoutProblem::Break:
        return int(RowKind::Break);
    case LayoutProblem::Total:
        return int(RowKind::Total);
    case LayoutProblem::Report:
        break;
    }
    // Report-wide problems get -1, which showResult turns into row -1 so that clicking them does
    // nothing.
    return -1;
}

QString withoutBom(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    // Without this, a leading byte order mark, decoded as U+FEFF, would show up as text in both
    // the rendered view and the source pane.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

PreviewWindow::PreviewWindow(PreviewLinks links, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_links(std::move(links))
{
    setObjectName(QStringLiteral("previewWindow"));
    setWindowTitle(tr("Preview Report"));
    // Closing only hides the window, so its runner, timer and widgets survive between openings.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("previewStatus"));
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_text = new ReportTextView(this);
    m_html = new QTextBrowser(this);
    m_html->setObjectName(QStringLiteral("previewHtml"));
    // Links are neither followed in the browser nor handed to the desktop.
    m_html->setOpenLinks(false);
    m_html->setOpenExternalLinks(false);
    m_source = new QPlainTextEdit(this);
    m_source->setObjectName(QStringLiteral("previewSource"));
    m_source->setReadOnly(true);
    m_source->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The source pane uses the report view's font, so the HTML source lines up like a text report.
    m_source->setFont(m_text->edit()->font());
    auto *htmlPair = new QSplitter(Qt::Horizontal, this);
    htmlPair->addWidget(m_html);
    htmlPair->addWidget(m_source);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("previewPages"));
    m_pages->addWidget(m_text);
    m_pages->addWidget(htmlPair);

    m_problems = new QListWidget(this);
    m_problems->setObjectName(QStringLiteral("previewProblems"));
    m_problems->setToolTip(tr("Click a problem to go to its row in the designer."));
    connect(m_problems, &QListWidget::itemClicked, this, &PreviewWindow::problemClicked);
    // itemActivated also covers keyboard activation, so Enter on a selected problem acts like a
    // click.
    connect(m_problems, &QListWidget::itemActivated, this, &PreviewWindow::problemClicked);

    auto *problemsLabel = new QLabel(tr("Layout problems"), this);
    auto *below = new QWidget(this);
    auto *belowLayout = new QVBoxLayout(below);
    belowLayout->setContentsMargins(0, 0, 0, 0);
    belowLayout->addWidget(problemsLabel);
    belowLayout->addWidget(m_problems);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_pages);
    split->addWidget(below);
    // A 4:1 stretch gives the report view most of any extra height.
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(split, 1);

    auto *again = new QAction(tr("Refresh"), this);
    again->setShortcut(QKeySequence(Qt::Key_F5));
    connect(again, &QAction::triggered, this, &PreviewWindow::refresh);
    addAction(again);

    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(SettleMs);
    connect(m_settle, &QTimer::timeout, this, &PreviewWindow::followDesign);
    connect(&m_runner, &PreviewRunner::finished, this, &PreviewWindow::showResult);

    resize(760, 560);
}

PreviewWindow::~PreviewWindow() = default;

bool PreviewWindow::isRunning() const
{
    return m_runner.running();
}

void PreviewWindow::designChanged()
{
    // Changes are ignored while the window is hidden. Each visible change restarts the timer, so a
    // burst of edits leads to one run, SettleMs after the last edit.
    if (isVisible())
        m_settle->start();
}

namespace {

struct Planned
{
    SavedForm form;
    QString dataPath;
    QDate date;
    QByteArray key;
};

Planned plan(const PreviewDesign &d)
{
    Planned p;
    p.form = savedForm(d.def, d.inputs);
    p.date = d.date;
    const QString datSet = p.form.def.DatSet;
    // As the runtime does: a relative data set is taken beside the report file.
    p.dataPath = datSet.isEmpty() ? QString() : QDir(d.baseFolder).filePath(datSet);
    // The key joins everything a run depends on with NUL separators so that neighbouring fields
    // cannot run together. An equal key means an identical run.
    p.key = p.form.fileBytes + '\0' + p.form.error.toUtf8() + '\0' + p.dataPath.toUtf8() + '\0'
            + p.date.toString(Qt::ISODate).toLatin1();
    return p;
}

} // namespace

void PreviewWindow::refresh()
{
    // Stopping the timer keeps a pending followDesign from starting a second run of the same
    // design.
    m_settle->stop();
    Planned p = plan(m_links.design());
    // Recording the key lets a later followDesign skip this same design.
    m_runKey = p.key;
    run(p.form, p.dataPath, p.date);
}

void PreviewWindow::followDesign()
{
    Planned p = plan(m_links.design());
    if (p.key == m_runKey)
        return; // nothing the report depends on has changed
    m_runKey = p.key;
    run(p.form, p.dataPath, p.date);
}

void PreviewWindow::run(const SavedForm &form, const QString &dataPath, QDate date)
{
    m_status->setStyleSheet(QString());
    m_status->setText(tr("Running the report over the first %1 rows...").arg(PreviewRunner::RowLimit));
    m_runner.start(form, dataPath, date);
}

void PreviewWindow::showError(const QString &message)
{
    m_status->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    m_status->setText(message);
    // Empty text clears the report view while keeping its current line width.
    m_text->setReport(QString(), m_text->edit()->lineWidth(), {});
    m_html->clear();
    m_source->clear();
}

void PreviewWindow::showResult(const PreviewResult &result)
{
    // Counts every delivered result, errors included.
    ++m_runsShown;
    m_bytes = result.bytes;
    m_problems->clear();
    for (const LayoutProblem &p : result.problems) {
        auto *item = new QListWidgetItem(p.text, m_problems);
        const int kind = rowKindOf(p.section);
        item->setData(KindRole, kind);
        item->setData(RowRole, kind < 0 ? -1 : p.row);
    }
    for (const QString &w : result.warnings) {
        auto *item = new QListWidgetItem(w, m_problems);
        // Warnings carry no KindRole, and RowRole -1 makes them unclickable.
        item->setData(RowRole, -1);
    }

    if (!result.error.isEmpty()) {
        showError(result.error);
        emit updated();
        return;
    }
    m_status->setStyleSheet(QString());
    // When limited is set, rows is the number read before the limit. Otherwise the message uses
    // the singular for exactly one row.
    m_status->setText(result.limited
                          ? tr("The first %1 rows of the data. The report goes on; its later pages and its totals "
                               "are not shown here.")
                                .arg(result.rows)
                          : result.rows == 1 ? tr("The whole report: 1 row of data.")
                                             : tr("The whole report: %1 rows of data.").arg(result.rows));
    if (result.html) {
        const QString text = withoutBom(result.bytes);
        // Relative images in the HTML resolve against the report's folder, the same base that plan
        // uses for the data set.
        m_html->setSearchPaths({QDir(m_links.design().baseFolder).absolutePath()});
        m_html->setHtml(text);
        m_source->setPlainText(text);
        m_pages->setCurrentIndex(1);
    } else {
        m_text->setReport(QString::fromUtf8(result.bytes), result.lineWidth, result.pageStarts);
        m_pages->setCurrentIndex(0);
    }
    emit updated();
}

void PreviewWindow::problemClicked(QListWidgetItem *item)
{
    const int row = item->data(RowRole).toInt();
    // A negative row or an unset focusRow callback leaves the click without effect.
    if (row < 0 || !m_links.focusRow)
        return;
    m_links.focusRow(RowKind(item->data(KindRole).toInt()), row);
}
