/*
 * Shows a report as fixed-pitch text, with the page starts and the line width drawn over it and a
 * column ruler kept in step. ReportPageEdit keeps the line width and the page start block numbers
 * given to setReport and paints them after the text. ColumnRuler takes charWidth, columnX and
 * lineWidth from the edit, so its ticks match the text's columns. ReportTextView stacks the ruler
 * over the edit with no gap and passes setReport to the edit before repainting the ruler.
 */
#include "designer/reporttextview.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

const QColor PageLine(0, 0, 192);
const QColor WidthLine(192, 0, 0);

} // namespace

ReportPageEdit::ReportPageEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    setFont(font);
    setReadOnly(true);
    // Without wrapping, each report line stays one block, so a column keeps the same x on every
    // line.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
}

void ReportPageEdit::setReport(const QString &text, int lineWidth, const QList<qint64> &pageStarts)
{
    m_lineWidth = lineWidth;
    m_pageStarts = pageStarts;
    // The runtime ends every line with a line feed; the view shows the lines, not an empty last one.
    QString shown = text;
    if (shown.endsWith(u'\n'))
        shown.chop(1);
    setPlainText(shown);
    viewport()->update();
}

int ReportPageEdit::charWidth() const
{
    // In a fixed-pitch font every character has the same advance, so the width of one letter gives
    // the width of every column.
    return fontMetrics().horizontalAdvance(QLatin1Char('M'));
}

int ReportPageEdit::columnX(int column) const
{
    const qreal margin = document()->documentMargin();
    // For example, with a margin of 4, a content offset of -30 after scrolling and a character
    // width of 8, column 11 starts at x = -26 + 80 = 54.
    return int(contentOffset().x() + margin) + (column - 1) * charWidth();
}

void ReportPageEdit::paintEvent(QPaintEvent *e)
{
    QPlainTextEdit::paintEvent(e);
    QPainter p(viewport());
    const int right = viewport()->width();
    p.setPen(QPen(PageLine, 1, Qt::DashLine));
    const QFont small = [this] {
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 0.8);
        return f;
    }();
    p.setFont(small);
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
        if (r.top() > viewport()->height())
            break;
        // The index in pageStarts is the page number less one. Page 1 (index 0) gets no line
        // because it starts at the top, and index 1 is labelled "page 2".
        const qsizetype page = m_pageStarts.indexOf(block.blockNumber());
        if (page > 0) {
            const int y = int(r.top());
            p.drawLine(0, y, right, y);
            p.drawText(QRect(0, y, right - 4, int(r.height())), Qt::AlignRight | Qt::AlignTop,
                       tr("page %1").arg(page + 1));
        }
    }
    // The line falls at the left edge of the first column past the width: for a width of 80, it is
    // drawn just after column 80.
    const int x = columnX(m_lineWidth + 1);
    p.setPen(QPen(WidthLine, 1, Qt::DotLine));
    p.drawLine(x, 0, x, viewport()->height());
}

ColumnRuler::ColumnRuler(ReportPageEdit *edit, QWidget *parent)
    : QWidget(parent)
    , m_edit(edit)
{
    setFont(edit->font());
    // columnX depends on the horizontal scroll, so the ruler repaints whenever it moves.
    connect(edit->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize ColumnRuler::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 8);
}

void ColumnRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // Columns are measured in the editor's viewport; the ruler lies right above it.
    const int shift = m_edit->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    const int cw = m_edit->charWidth();
    const int h = height();
    const int last = m_edit->lineWidth() + 20;
    p.setPen(palette().color(QPalette::WindowText));
    for (int c = 1; c <= last; ++c) {
        const int x = shift + m_edit->columnX(c);
        if (x > width())
            break;
        if (x + cw < 0)
            continue;
        const bool labelled = c == 1 || c % 10 == 0;
        // Column 20 gets a half-height tick and a number, column 15 a third, and column 7 a fifth.
        const int tick = labelled ? h / 2 : c % 5 == 0 ? h / 3 : h / 5;
        p.drawLine(x, h - tick, x, h - 1);
        if (labelled)
            p.drawText(x + 2, fontMetrics().ascent(), QString::number(c));
    }
    // The line width: the last column the report may use.
    const int wx = shift + m_edit->columnX(m_edit->lineWidth() + 1);
    p.setPen(QPen(WidthLine, 2));
    p.drawLine(wx, 0, wx, h);
    p.drawLine(shift + m_edit->columnX(1), h - 1, wx, h - 1);
}

ReportTextView::ReportTextView(QWidget *parent)
    : QWidget(parent)
    , m_edit(new ReportPageEdit(this))
    , m_ruler(new ColumnRuler(m_edit, this))
{
    m_edit->setObjectName(QStringLiteral("previewText"));
    m_ruler->setObjectName(QStringLiteral("previewRuler"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ruler);
    layout->addWidget(m_edit);
}

void ReportTextView::setReport(const QString &text, int lineWidth, const QList<qint64> &pageStarts)
{
    m_edit->setReport(text, lineWidth, pageStarts);
    // The ruler repaints after the edit holds the new width, so it reads that width.
    m_ruler->update();
}
