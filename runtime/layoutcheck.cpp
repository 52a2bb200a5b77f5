/*
 * Checks a report design for faults that show without its data, collecting them through a local
 * add helper in a fixed order. Report-level checks (page number, date, page room) run first and
 * only for paged, non-HTML layouts. Column rows and then total rows are checked against the line
 * width, their edit words and each other. Totals are then checked against every break label, and
 * last the footing asterisks against the line width. Spans hold 0-based, end-excluded positions,
 * while messages print 1-based positions.
 */
#include "runtime/layoutcheck.h"

#include <algorithm>

namespace {

// Indexed by the enum value, so the order of names must match the Section enum: Report, Column,
// Break, Total.
const QString &sectionName(LayoutProblem::Section section)
{
    static const QString names[] = {QStringLiteral("report"), QStringLiteral("column"), QStringLiteral("break"),
                                    QStringLiteral("total")};
    return names[section];
}

/// The characters a column or total takes on the line, 0-based, end excluded.
struct Span
{
    int start = 0;
    int end = 0;
    // Half-open overlap: {0,5} and {5,8} do not meet, since 5 < 5 fails, but {0,6} and {5,8} do.
    bool meets(const Span &o) const { return start < o.end && o.start < end; }
    // Prints 1-based first and last positions: {0,5} gives "1-5".
    QString positions() const { return QStringLiteral("%1-%2").arg(start + 1).arg(end); }
};

Span spanOf(const ReportLayout::Column &c)
{
    // A width of 0 or less still takes one character, so a zero-width column starting at 3 becomes
    // {3,4}.
    return {c.start, c.start + std::max(1, c.width)};
}

} // namespace

QString rowName(LayoutProblem::Section section, int row, int fieldNo, const QString &fieldName)
{
    // The row is printed 1-based: section Column, row 2, field 2, name "city" gives "column row 3
    // (field 2 city)".
    QString name = QStringLiteral("%1 row %2 (field %3").arg(sectionName(section)).arg(row + 1).arg(fieldNo);
    if (!fieldName.isEmpty())
        name += u' ' + fieldName;
    return name + u')';
}

QList<LayoutProblem> layoutProblems(const ReportLayout &layout)
{
    QList<LayoutProblem> problems;
    auto add = [&](LayoutProblem::Kind kind, LayoutProblem::Section section, int row, const QString &text) {
        LayoutProblem p;
        p.kind = kind;
        p.section = section;
        p.row = row;
        p.text = text;
        problems << p;
    };
    const int W = layout.lineWidth;
    const bool paged = !layout.html;

    // The report's own lines: the first heading's page number and date, and the page's room.
    if (paged && layout.pgNoPos >= 1) {
        // pgNoPos is 1-based, so end is the last position used: pgNoPos 75 with pgStart 100 (three
        // digits) runs to 77.
        const int end = layout.pgNoPos - 1 + int(QString::number(layout.pgStart).size());
        if (end > W)
            add(LayoutProblem::PastLineWidth, LayoutProblem::Report, -1,
                QStringLiteral("the page number runs to position %1, past the line width %2").arg(end).arg(W));
    }
    if (paged && layout.datePos >= 1) {
        // datePos 72 with a width of 80 gives end 81, which is reported.
        const int end = layout.datePos - 1 + 10; // mm/dd/yyyy
        if (end > W)
            add(LayoutProblem::PastLineWidth, LayoutProblem::Report, -1,
                QStringLiteral("the date runs to position %1, past the line width %2").arg(end).arg(W));
    }
    // Both stand on the first heading line; the date is written last, so it hides the number.
    if (paged && layout.pgNoPos >= 1 && layout.datePos >= 1) {
        const Span number{layout.pgNoPos - 1, layout.pgNoPos - 1 + int(QString::number(layout.pgStart).size())};
        const Span date{layout.datePos - 1, layout.datePos - 1 + 10};
        // Spans are only built when both positions are set; a value of 0 or less means the item is
        // not printed.
        if (number.meets(date))
            add(LayoutProblem::Overlap, LayoutProblem::Report, -1,
                QStringLiteral("the date (positions %1) is written over the page number (positions %2)")
                    .arg(date.positions(), number.positions()));
    }
    if (paged) {
        // Each heading counts itself plus its blank lines; with no headings, a page number or date
        // still needs one line.
        int headingLines = 0;
        for (const ReportLayout::Heading &h : layout.headings)
            headingLines += 1 + h.blanksAfter;
        if (layout.headings.isEmpty() && (layout.pgNoPos >= 1 || layout.datePos >= 1))
            headingLines = 1;
        // Three heading lines need a capacity of at least 4, which leaves one detail line.
        const int capacity = std::min(layout.linesPerPage, layout.pageLength);
        if (headingLines + 1 > capacity)
            add(LayoutProblem::PageTooShort, LayoutProblem::Report, -1,
                QStringLiteral("%1 lines per page leave no room for a detail line after the %2 heading lines")
                    .arg(capacity)
                    .arg(headingLines));
    }

    auto rowChecks = [&](LayoutProblem::Section section, const QList<ReportLayout::Column> &row) {
        for (const ReportLayout::Column &c : row) {
            const QString name = rowName(section, c.row, c.fieldNo);
            // At most one width problem per column: a start past the width excludes the run-past
            // check. Without an edit word, only the start is checked.
            if (c.start >= W)
                add(LayoutProblem::PastLineWidth, section, c.row,
                    QStringLiteral("%1 starts at position %2, past the line width %3").arg(name).arg(c.start + 1).arg(W));
            else if (!c.edit.isEmpty() && c.start + c.width > W)
                add(LayoutProblem::PastLineWidth, section, c.row,
                    QStringLiteral("%1 runs to position %2, past the line width %3").arg(name).arg(c.start + c.width).arg(W));
            // A negative result means the edit word has no such character; otherwise it is the
            // 0-based place printed below as place + 1.
            const int constant = c.edit.constantZeroAfterStop();
            if (constant >= 0)
                add(LayoutProblem::EditWordConstant, section, c.row,
                    QStringLiteral("%1: edit word \"%2\" has a \"%3\" at place %4, after its stop character at place "
                                   "%5: it prints as a constant, not as a digit")
                        .arg(name, c.edit.text(), c.edit.text().at(constant))
                        .arg(constant + 1)
                        .arg(c.edit.stop() + 1));
        }
        // Each pair is compared once, and the problem is filed under the later column b.
        for (qsizetype b = 1; b < row.size(); ++b) {
            for (qsizetype a = 0; a < b; ++a) {
                const Span x = spanOf(row.at(a)), y = spanOf(row.at(b));
                if (x.meets(y))
                    add(LayoutProblem::Overlap, section, row.at(b).row,
                        QStringLiteral("%1 overlaps %2: positions %3 and %4")
                            .arg(rowName(section, row.at(b).row, row.at(b).fieldNo),
                                 rowName(section, row.at(a).row, row.at(a).fieldNo), y.positions(), x.positions()));
            }
        }
    };
    rowChecks(LayoutProblem::Column, layout.columns);
    rowChecks(LayoutProblem::Total, layout.totals);

    // A footing line holds each break's label, the totals, and the asterisks after the last total.
    for (const ReportLayout::Break &b : layout.breaks) {
        const Span label{b.labelStart, b.labelStart + std::max(1, b.labelWidth)};
        for (const ReportLayout::Column &t : layout.totals) {
            const Span total = spanOf(t);
            if (total.meets(label))
                add(LayoutProblem::Overlap, LayoutProblem::Total, t.row,
                    QStringLiteral("%1 is written over the label of %2: positions %3 and %4")
                        .arg(rowName(LayoutProblem::Total, t.row, t.fieldNo),
                             rowName(LayoutProblem::Break, b.row, b.fieldNo), total.positions(), label.positions()));
        }
    }
    if (!layout.totals.isEmpty()) {
        // Without an edit word a total's length depends on its value: count one character.
        int end = 0;
        for (const ReportLayout::Column &t : layout.totals)
            end = std::max(end, t.start + (t.edit.isEmpty() ? 1 : t.width));
        // One space, one asterisk per break, and one more for the grand total: totals ending at 60
        // with two breaks run to 60 + 1 + 2 + 1 = 64.
        const int last = end + 1 + int(layout.breaks.size()) + 1; // the grand total has one more asterisk
        if (last > W)
            add(LayoutProblem::PastLineWidth, LayoutProblem::Report, -1,
                QStringLiteral("the footing asterisks run to position %1, past the line width %2").arg(last).arg(W));
    }
    return problems;
}
