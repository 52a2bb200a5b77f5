#pragma once

#include <QList>
#include <QString>

#include "runtime/reportlayout.h"

/// One thing wrong with a report's design or with what its data do to it, naming the row of the
/// design it is about, so that a caller can show it beside that row.
struct LayoutProblem
{
    enum Kind {
        // Faults of the design alone.
        Overlap,          ///< two columns, two totals, or a total and a break's label share characters
        PastLineWidth,    ///< a column, total, the footing asterisks, the page number or the date
        PageTooShort,     ///< lines per page leave no room for the headings and one detail line
        EditWordConstant, ///< a "0" or "*" after the edit word's stop character prints as a constant
        // Faults that the data show.
        TextCut,          ///< text values longer than their column's width
        NumberOverflow,   ///< numbers that do not fit their width and print as "#"
        Unsorted,         ///< rows out of order for a break
    };
    enum Section { Report, Column, Break, Total };

    Kind kind = Overlap;
    Section section = Report;
    int row = -1;         ///< the row of the section, from 0; -1 for the report as a whole
    QString text;         ///< one line, starting with the row it names
    qint64 count = 0;     ///< for TextCut and NumberOverflow: how many values
    int longest = 0;      ///< for TextCut: the longest value seen

    /// True for the faults that only the data show.
    bool isDataProblem() const { return kind >= TextCut; }
};

/// The design's own faults, found without the data, in the order of the rows.
QList<LayoutProblem> layoutProblems(const ReportLayout &layout);

/// "column row 3 (field 2 city)": how a problem names its row.
QString rowName(LayoutProblem::Section section, int row, int fieldNo, const QString &fieldName = QString());
