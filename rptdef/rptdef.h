#pragma once

#include <array>

#include <QString>

/// The report definition: every value a report file carries, all held as text.
/// The scalar members are in the order of the report file's first fourteen lines.
struct RptDef
{
    static constexpr int HeadingRows = 61;
    static constexpr int BreakRows = 10;
    static constexpr int TotalRows = 10;
    static constexpr int ColumnRows = 41;
    static constexpr int ScalarLines = 14;

    QString RptName;
    QString DatSet;
    QString Query;
    QString PgStart;
    QString PgNoPos;
    QString DatePos;
    QString LinPg;
    QString LinWid;
    QString PgLen;
    QString DetSpace;
    QString NoHds;
    QString NoCols;
    QString NoBrk;
    QString TotNo;

    std::array<QString, HeadingRows> Heading;
    std::array<QString, HeadingRows> HdSpace;
    std::array<QString, BreakRows> BrkNam;
    std::array<QString, BreakRows> BrkSpace;
    std::array<QString, TotalRows> TotNam;
    std::array<QString, TotalRows> TotPos;
    std::array<QString, TotalRows> TotEdit;
    std::array<QString, ColumnRows> ColNam;
    std::array<QString, ColumnRows> ColPos;
    std::array<QString, ColumnRows> ColEdit;

    /// The member held on report file line 1 to 14.
    QString &scalar(int line);
    const QString &scalar(int line) const;

    /// The value a report file carries on line 4 to 14 when the member's numeric value is below 1.
    static QString lineDefault(int line);

    /// Replaces every member of lines 4 to 14 whose numeric value is below 1 by its default.
    void applyLineDefaults();
};

/// The fields of the current table: entry k (from 1) holds the name of field k; entry 0 is
/// never filled. FldCount holds the count as text.
struct FieldList
{
    static constexpr int Entries = 200;

    std::array<QString, Entries> FldTab;
    QString FldCount;

    /// The numeric value of FldCount, rounded, limited to the entries that exist.
    int searchCount() const;
};

/// The kind of row whose name box fired a lookup; breaks and totals share one suffix.
enum class NameKind { Break, Total, Column };

/// Field-number lookup: a field whose whole name equals the name text (case folded, blanks at
/// either end left out) gives its number to target; when none does, the first field, in list
/// order, whose lower-case name occurs inside the lower-case name text followed by the kind's
/// fixed suffix gives its number. Returns false and leaves target alone when nothing matches.
bool lookupFieldNumber(const FieldList &fields, const QString &nameText, NameKind kind, QString &target);
