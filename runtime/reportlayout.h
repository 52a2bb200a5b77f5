#pragma once

#include <QList>
#include <QString>

#include "rptdef/rptdef.h"
#include "runtime/editword.h"

/// The report as the runtime prints it: the numbers of a report definition taken, the defaults
/// of the report file filled in, and positions turned into 0-based columns.
struct ReportLayout
{
    struct Heading
    {
        QString text;
        int blanksAfter = 0;
    };
    struct Column
    {
        int row = 0;       ///< the row of the design, from 0
        int fieldNo = 0;   ///< the field number as the design gives it
        int resultCol = -1;
        int start = 0;     ///< 0-based column on the line
        bool autoPosition = false;
        EditWord edit;
        QString fieldName;
        /// How many characters a value may take: its edit word's width; without one, up to the
        /// next column on the line (by position) less one blank, or to the line's end.
        int width = 0;
        /// The part of the width that lies on the line (0 when the column starts past its end).
        int room = 0;
    };
    struct Break
    {
        int row = 0;
        int fieldNo = 0;
        int resultCol = -1;
        int blanksAfter = 0;
        int columnIndex = -1; ///< the detail column that shows the break's field, if any
        QString fieldName;
        /// Where the footing shows the group's value: the break's detail column, else from
        /// position 1 up to the first total less one blank (or to the line's end).
        int labelStart = 0;
        int labelWidth = 0;
        int labelRoom = 0;
    };

    QString query;
    bool html = false;
    qint64 pgStart = 1;
    int pgNoPos = 0;
    int datePos = 0;
    int linesPerPage = 9999;
    int lineWidth = 80;
    int pageLength = 9999;
    int detailBlanks = 0;
    QString reportName;
    QList<Heading> headings;
    QList<Column> columns;
    QList<Break> breaks;
    QList<Column> totals;

    /// Reads the design. Rows beyond the record's room are never asked for.
    static ReportLayout fromDef(const RptDef &def);

    /// Where columns and totals without a position go: a column one blank after the previous
    /// column, a total under the column of its field or else one blank after the previous total.
    void placeAutomatically();

    /// The widest a value of this column may print: its edit word, or a nominal 10 without one.
    static int nominalWidth(const Column &c);

    /// Sets each column's, total's and footing label's width and room from the positions.
    void setWidths();
};

/// "lines to space after": 1 or empty means the next line follows, 2 one blank line, and so on.
int blanksAfter(const QString &spacing);
