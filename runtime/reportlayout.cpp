#include "runtime/reportlayout.h"

#include <algorithm>
#include <cmath>

#include "rptdef/rptwriter.h"
#include "rptdef/textnum.h"

namespace {

int clampedInt(double value, int low, int high)
{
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
    if (layout.query.left(5).compare(htmlPrefix(), Qt::CaseInsensitive) == 0) {
        layout.html = true;
        layout.query = layout.query.mid(5);
    }
    const double start = std::trunc(NumVal(def.PgStart));
    layout.pgStart = std::fabs(start) < 1e15 ? qint64(start) : 1;
    layout.pgNoPos = position(def.PgNoPos);
    layout.datePos = position(def.DatePos);
    layout.linesPerPage = clampedInt(roundHalfEven(NumVal(def.LinPg)), 1, 1'000'000);
    layout.lineWidth = clampedInt(roundHalfEven(NumVal(def.LinWid)), 1, 100'000);
    layout.pageLength = clampedInt(roundHalfEven(NumVal(def.PgLen)), 1, 1'000'000);
    layout.detailBlanks = blanksAfter(def.DetSpace);

    const int H = std::min(wholeCount(NumVal(def.NoHds)), RptDef::HeadingRows);
    const int B = std::min(wholeCount(NumVal(def.NoBrk)), RptDef::BreakRows);
    const int T = std::min(wholeCount(roundHalfEven(NumVal(def.TotNo))), RptDef::TotalRows);
    const int C = std::min(wholeCount(NumVal(def.NoCols)), RptDef::ColumnRows);
    for (int r = 0; r < H; ++r)
        layout.headings.append({def.Heading[r], blanksAfter(def.HdSpace[r])});
    for (int r = 0; r < C; ++r) {
        Column c;
        c.row = r;
        c.fieldNo = fieldNumber(def.ColNam[r]);
        c.start = position(def.ColPos[r]) - 1;
        c.autoPosition = c.start < 0;
        c.edit = EditWord(def.ColEdit[r]);
        layout.columns.append(c);
    }
    for (int r = 0; r < B; ++r) {
        Break b;
        b.row = r;
        b.fieldNo = fieldNumber(def.BrkNam[r]);
        b.blanksAfter = blanksAfter(def.BrkSpace[r]);
        layout.breaks.append(b);
    }
    for (int r = 0; r < T; ++r) {
        Column t;
        t.row = r;
        t.fieldNo = fieldNumber(def.TotNam[r]);
        t.start = position(def.TotPos[r]) - 1;
        t.autoPosition = t.start < 0;
        t.edit = EditWord(def.TotEdit[r]);
        layout.totals.append(t);
    }
    for (Break &b : layout.breaks) {
        for (qsizetype i = 0; i < layout.columns.size(); ++i) {
            if (layout.columns.at(i).fieldNo == b.fieldNo) {
                b.columnIndex = int(i);
                break;
            }
        }
    }
    layout.placeAutomatically();
    return layout;
}

void ReportLayout::placeAutomatically()
{
    int next = 0;
    for (Column &c : columns) {
        if (c.autoPosition)
            c.start = next;
        next = c.start + nominalWidth(c) + 1;
    }
    next = 0;
    for (Column &t : totals) {
        if (t.autoPosition) {
            t.start = next;
            for (const Column &c : std::as_const(columns)) {
                if (c.fieldNo == t.fieldNo) {
                    t.start = std::max(0, c.start + nominalWidth(c) - nominalWidth(t));
                    break;
                }
            }
        }
        next = t.start + nominalWidth(t) + 1;
    }
}
