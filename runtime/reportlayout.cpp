/*
 * Builds the printable layout from a report definition. It parses the definition's text numbers
 * (rounded and clamped) on a copy with line defaults applied, turns 1-based positions into 0-based
 * starts, and links each break to a detail column. fromDef then calls placeAutomatically before
 * setWidths, because widths and rooms are measured from the final starts of all columns and
 * totals.
 */
#include "runtime/reportlayout.h"

#include <algorithm>
#include <cmath>

#include "rptdef/rptwriter.h"
#include "rptdef/textnum.h"

namespace {

int clampedInt(double value, int low, int high)
{
    // Written as a negated comparison so NaN also yields low; callers pass already rounded values,
    // so the int cast only truncates a whole number.
    if (!(value >= low))
        return low;
    return value >= high ? high : int(value);
}

int position(const QString &text)
{
    return clampedInt(roundHalfEven(NumVal(text)), 0, 1'000'000);
}

int fieldNumber(const QString &text)
{
    return clampedInt(roundHalfEven(NumVal(text)), -1, 1'000'000);
}

} // namespace

int blanksAfter(const QString &spacing)
{
    // A spacing of 3 gives 2 blanks; 0 and 1 both give 0.
    return std::max(0, clampedInt(roundHalfEven(NumVal(spacing)), 0, 1000) - 1);
}

int ReportLayout::nominalWidth(const Column &c)
{
    return c.edit.isEmpty() ? 10 : c.edit.width();
}

ReportLayout ReportLayout::fromDef(const RptDef &source)
{
    RptDef def = source;
    def.applyLineDefaults();
    ReportLayout layout;
    layout.reportName = def.RptName;
    layout.query = def.Query;
    // The prefix is matched on its first five characters, ignoring case, and is removed from the
    // query.
    if (layout.query.left(5).compare(htmlPrefix(), Qt::CaseInsensitive) == 0) {
        layout.html = true;
        layout.query = layout.query.mid(5);
    }
    const double start = std::trunc(NumVal(def.PgStart));
    // A start of magnitude 1e15 or more, or NaN, falls back to page 1.
    layout.pgStart = std::fabs(start) < 1e15 ? qint64(start) : 1;
    layout.pgNoPos = position(def.PgNoPos);
    layout.datePos = position(def.DatePos);
    layout.linesPerPage = clampedInt(roundHalfEven(NumVal(def.LinPg)), 1, 1'000'000);
    layout.lineWidth = clampedInt(roundHalfEven(NumVal(def.LinWid)), 1, 100'000);
    layout.pageLength = clampedInt(roundHalfEven(NumVal(def.PgLen)), 1, 1'000'000);
    layout.detailBlanks = blanksAfter(def.DetSpace);

    // Counts are capped at the record's row capacity, so the loops below never read past its
    // arrays.
    const int H = std::min(wholeCount(NumVal(def.NoHds)), RptDef::HeadingRows);
    const int B = std::min(wholeCount(NumVal(def.NoBrk)), RptDef::BreakRows);
    const int T = std::min(wholeCount(roundHalfEven(NumVal(def.TotNo))), RptDef::TotalRows);
    const int C = std::min(wholeCount(NumVal(def.NoCols)), RptDef::ColumnRows);
    for (int r = 0; r < H; ++r)
        layout.headings.append({def.Heading[r], blanksAfter(def.HdSpace[r])});
    // Column and total rows alike: field number, position and edit word.
    auto column = [](int row, const QString &name, const QString &pos, const QString &edit) {
        Column c;
        c.row = row;
        c.fieldNo = fieldNumber(name);
        // Position 0 gives start -1, which marks the column for automatic placement; position 12
        // gives start 11.
        c.start = position(pos) - 1;
        c.autoPosition = c.start < 0;
        c.edit = EditWord(edit);
        return c;
    };
    for (int r = 0; r < C; ++r)
        layout.columns.append(column(r, def.ColNam[r], def.ColPos[r], def.ColEdit[r]));
    for (int r = 0; r < B; ++r) {
        Break b;
        b.row = r;
        b.fieldNo = fieldNumber(def.BrkNam[r]);
        b.blanksAfter = blanksAfter(def.BrkSpace[r]);
        layout.breaks.append(b);
    }
    for (int r = 0; r < T; ++r)
        layout.totals.append(column(r, def.TotNam[r], def.TotPos[r], def.TotEdit[r]));
    // Each break takes the first detail column with the same field number, and keeps -1 when none
    // matches.
    for (Break &b : layout.breaks) {
        for (qsizetype i = 0; i < layout.columns.size(); ++i) {
            if (layout.columns.at(i).fieldNo == b.fieldNo) {
                b.columnIndex = int(i);
                break;
            }
        }
    }
    layout.placeAutomatically();
    layout.setWidths();
    return layout;
}

namespace {

/// Width without an edit word: up to the next start on the line less one blank, or the line's end.
int widthUpToNext(int start, const QList<int> &starts, int lineWidth)
{
    // Starting from lineWidth + 1 lets the last column reach the line's end: start 10 on an
    // 80-wide line with no later start gives width 70; a next start at 20 gives 9, leaving one
    // blank.
    int next = std::max(lineWidth + 1, start + 1);
    for (int s : starts) {
        if (s > start)
            next = std::min(next, s);
    }
    return std::max(1, next - start - 1);
}

int roomOnLine(int start, int width, int lineWidth)
{
    // Start 75 with width 10 on an 80-wide line gives room 5; a start past the end gives 0.
    return std::clamp(lineWidth - start, 0, width);
}

} // namespace

void ReportLayout::setWidths()
{
    auto set = [this](QList<Column> &row) {
        QList<int> starts;
        for (const Column &c : std::as_const(row))
            starts << c.start;
        for (Column &c : row) {
            c.width = c.edit.isEmpty() ? widthUpToNext(c.start, starts, lineWidth) : c.edit.width();
            c.room = roomOnLine(c.start, c.width, lineWidth);
        }
    };
    set(columns);
    set(totals);
    QList<int> totalStarts;
    for (const Column &t : std::as_const(totals))
        totalStarts << t.start;
    for (Break &b : breaks) {
        if (b.columnIndex >= 0) {
            const Column &c = columns.at(b.columnIndex);
            b.labelStart = c.start;
            b.labelWidth = c.width;
        } else {
            b.labelStart = 0;
            // A footing without a detail column shows its value from column 0 up to the first
            // total, less one blank.
            b.labelWidth = widthUpToNext(0, totalStarts, lineWidth);
        }
        b.labelRoom = roomOnLine(b.labelStart, b.labelWidth, lineWidth);
    }
}

void ReportLayout::placeAutomatically()
{
    int next = 0;
    for (Column &c : columns) {
        if (c.autoPosition)
            c.start = next;
        // Positioned columns also move next, so an automatic one follows them: start 0 with
        // nominal width 8 makes the next start 9.
        next = c.start + nominalWidth(c) + 1;
    }
    next = 0;
    for (Column &t : totals) {
        if (t.autoPosition) {
            t.start = next;
            for (const Column &c : std::as_const(columns)) {
                if (c.fieldNo == t.fieldNo) {
                    // Right-aligns the total under its column: column start 20, nominal 10, total
                    // nominal 12 gives start 18.
                    t.start = std::max(0, c.start + nominalWidth(c) - nominalWidth(t));
                    break;
                }
            }
        }
        next = t.start + nominalWidth(t) + 1;
    }
}
