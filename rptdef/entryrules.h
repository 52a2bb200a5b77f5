#pragma once

#include <optional>

#include <QString>

/// The entry boxes of the designer window whose commit (Enter or Tab) runs a rule.
enum class Box {
    TxtRptName,
    TxtDatSet,
    txtPgStart,
    TxtCtrPos,
    TxtDatePos,
    TxtLinPg,
    TxtLinWid,
    TxtPgLen,
    TxtDetSpace,
    TxtNoHds,
    TxtHeading,
    TxtHdSpace,
    TxtHdPos,
    TxtDatNam,
    AsDes,
    TxtColNam,
    TxtColEdit,
    TxtColPos,
    TxtTotNam,
    TxtTotEdit,
    TxtTotPos,
};

/// What the rule of a box sees besides the box's own text.
struct RuleContext
{
    QString lineWidthText; ///< the text of TxtLinWid, for the page number position
    QString headingText;   ///< the row's TxtHeading, for the heading position
    QString dataNameText;  ///< the row's TxtDatNam, for the break spacing
};

/// What a committed box leads to, in the order the window applies it: the box's new text, the
/// message, emptying the box, the value stored into the record, then the focus or row completion.
struct RuleOutcome
{
    bool acts = true;                  ///< false: the rule does nothing at all
    std::optional<QString> boxText;    ///< replaces the box's text first
    QString message;                   ///< shown in a message box when not empty
    bool clearBox = false;             ///< the box is emptied after the message
    std::optional<QString> store;      ///< stored into the box's member of the record
    std::optional<Box> focus;          ///< the box (of the same row) that takes the focus
    bool completesRow = false;         ///< the row is accepted: row completion follows
};

/// The rule of a box for the text it holds when Enter or Tab is typed into it.
RuleOutcome entryRule(Box box, const QString &text, const RuleContext &context = {});

/// The kinds of rows in the panels, each with its counter and count box.
enum class RowKind { Heading, Break, Column, Total, Before, After };

/// The rows a kind may have in a report definition; command rows have no such bound.
int rowRoom(RowKind kind);

/// The message shown when completion would add a row that the report definition has no room for.
QString rowRoomMessage(RowKind kind);
