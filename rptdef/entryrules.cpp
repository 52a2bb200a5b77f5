/*
 * Decides what committing an entry box of the designer window leads to: a value to store, a
 * message, an emptied box, the next focus or row completion. entryRule checks numbers through
 * NumVal against fixed or context-given bounds and builds its result with four small helpers.
 * rowRoom and rowRoomMessage give each row kind's limit from RptDef and the text shown when that
 * limit is reached.
 */
#include "rptdef/entryrules.h"

#include <limits>

#include "rptdef/rptdef.h"
#include "rptdef/textnum.h"

namespace {

// Both bounds are inclusive, and the text is judged by its NumVal value.
bool inRange(const QString &text, double low, double high)
{
    const double v = NumVal(text);
    return v >= low && v <= high;
}

// When store is left empty, nothing is written to the record.
RuleOutcome moveTo(Box next, std::optional<QString> store = std::nullopt)
{
    RuleOutcome o;
    o.store = std::move(store);
    o.focus = next;
    return o;
}

// The focus stays on the box; an empty message shows nothing, and clear empties the box after the
// message.
RuleOutcome stay(Box self, const QString &message = {}, bool clear = false)
{
    RuleOutcome o;
    o.message = message;
    o.clearBox = clear;
    o.focus = self;
    return o;
}

// With acts false the window leaves everything as it is, the focus included.
RuleOutcome nothing()
{
    RuleOutcome o;
    o.acts = false;
    return o;
}

// No focus is set: the window's row completion decides what comes next.
RuleOutcome complete()
{
    RuleOutcome o;
    o.completesRow = true;
    return o;
}

const QString PositionMessage =
    QStringLiteral("Position value must be between 1 and 1920. 1 is the default if nothing is entered.");

} // namespace

RuleOutcome entryRule(Box box, const QString &text, const RuleContext &context)
{
    switch (box) {
    // The name, with DelSpaces applied, is both stored and written back into the box through
    // boxText, which the window applies first.
    case Box::TxtRptName: {
        QString name = text;
        DelSpaces(name);
        RuleOutcome o = moveTo(Box::TxtDatSet, name);
        o.boxText = name;
        return o;
    }
    case Box::txtPgStart:
        return moveTo(Box::TxtCtrPos, text);
    // The upper bound is the current line width: a width of 80 allows 1 to 80. An empty box leaves
    // the focus where it is.
    case Box::TxtCtrPos: {
        if (text.isEmpty())
            return nothing();
        const double w = NumVal(context.lineWidthText);
        if (!inRange(text, 1, w))
            return stay(box,
                        QStringLiteral("Position value must be between 1 and") + numStr(w)
                            + QStringLiteral(". 1 is the default if nothing is entered."),
                        true);
        return moveTo(Box::TxtDatePos, text);
    }
    case Box::TxtDatePos:
        return moveTo(Box::TxtLinPg, text);
    // An empty box is accepted and stored; the focus then goes back to TxtCtrPos.
    case Box::TxtLinPg:
        if (!text.isEmpty() && !inRange(text, 1, 99))
            return stay(box, text + QStringLiteral(" must be between 1 and 99 lines."));
        return moveTo(Box::TxtCtrPos, text);
    case Box::TxtLinWid:
        if (!inRange(text, 1, 999))
            return stay(box, text + QStringLiteral(" must be between 1 and 999 lines."));
        return moveTo(Box::TxtPgLen, text);
    case Box::TxtPgLen:
        if (text.isEmpty())
            return nothing();
        if (!inRange(text, 1, 99))
            return stay(box, text + QStringLiteral(" must be between 1 and 99 lines."));
        return moveTo(Box::TxtDetSpace, text);
    case Box::TxtDetSpace: {
        if (!text.isEmpty() && !inRange(text, 1, 66))
            return stay(box, text + QStringLiteral(" must be between 1 and 66 lines."));
        RuleOutcome o;
        o.store = text; // the focus is not moved
        return o;
    }
    case Box::TxtNoHds:
        if (!text.isEmpty() && !inRange(text, 1, 99))
            return stay(box, QStringLiteral("Number of headings must be between 1 and 99."));
        // The column count that the entry order names next is never enabled: the order goes
        // round to the report name.
        return moveTo(Box::TxtRptName, text);
    // A heading row needs text, so an empty TxtHeading keeps the focus without a message.
    case Box::TxtHeading:
        if (text.isEmpty())
            return stay(box);
        return moveTo(Box::TxtHdSpace, text);
    case Box::TxtHdSpace:
        return moveTo(Box::TxtHdPos, text);
    case Box::TxtHdPos:
        // A position committed before any heading text sends the focus back to TxtHeading, with
        // the position box emptied.
        if (context.headingText.isEmpty()) {
            RuleOutcome o = moveTo(Box::TxtHeading);
            o.clearBox = true;
            return o;
        }
        if (text.isEmpty())
            return stay(box);
        return complete();
    case Box::TxtColEdit:
        return moveTo(Box::TxtColPos);
    case Box::TxtTotEdit:
        return moveTo(Box::TxtTotPos);
    // Column and total positions share the fixed range 1 to 1920 and its message, not the line
    // width.
    case Box::TxtColPos:
    case Box::TxtTotPos:
        if (text.isEmpty())
            return stay(box);
        if (!inRange(text, 1, 1920))
            return stay(box, PositionMessage, true);
        return complete();
    // Break spacing is checked only once the row's name box holds text; otherwise the focus goes
    // to the name box first.
    case Box::AsDes:
        if (context.dataNameText.isEmpty())
            return moveTo(Box::TxtDatNam);
        if (!inRange(text, 1, 99))
            return stay(box,
                        QStringLiteral("Spacing value must be between 1 and 99. 1 is the default if nothing is entered."),
                        true);
        return complete();
    // Name boxes and the data set box have no rule and end in nothing().
    case Box::TxtDatSet:
    case Box::TxtDatNam:
    case Box::TxtColNam:
    case Box::TxtTotNam:
        break;
    }
    return nothing();
}

// Before and After rows fall through to the largest short value, 32767, as their bound.
int rowRoom(RowKind kind)
{
    switch (kind) {
    case RowKind::Heading:
        return RptDef::HeadingRows;
    case RowKind::Break:
        return RptDef::BreakRows;
    case RowKind::Column:
        return RptDef::ColumnRows;
    case RowKind::Total:
        return RptDef::TotalRows;
    case RowKind::Before:
    case RowKind::After:
        break;
    }
    return std::numeric_limits<short>::max();
}

// The figure in each message comes from rowRoom, so changing a RptDef limit changes the text too.
QString rowRoomMessage(RowKind kind)
{
    const int room = rowRoom(kind);
    switch (kind) {
    case RowKind::Heading:
        return QStringLiteral("A report holds at most %1 heading lines; no further heading row is added.").arg(room);
    case RowKind::Break:
        return QStringLiteral("A report holds at most %1 level breaks; no further break row is added.").arg(room);
    case RowKind::Column:
        return QStringLiteral("A report holds at most %1 columns; no further column row is added.").arg(room);
    case RowKind::Total:
        return QStringLiteral("A report holds at most %1 totals; no further total row is added.").arg(room);
    case RowKind::Before:
    case RowKind::After:
        break;
    }
    return QStringLiteral("No further command row can be added.");
}
