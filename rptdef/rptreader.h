#pragma once

#include <algorithm>
#include <array>

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/ports.h"
#include "rptdef/rptdef.h"

/// Splits report file bytes into lines: a line ends at CR, an LF right after the CR is skipped,
/// and an LF without a CR belongs to the line. A file that holds no CR at all (as editors on this
/// system write it) has its lines end at LF.
class RptLineReader
{
public:
    explicit RptLineReader(QByteArray bytes);
    /// Reads the next line into line; false when the file has no more lines.
    bool readLine(QString &line);
    int linesRead() const { return m_linesRead; }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
    int m_linesRead = 0;
    char m_lineEnd = '\r';
};

/// The sections of a report file, in the order the file holds them.
enum class RptSection { Heading, Break, Total, Column };

/// Error numbers of the load message "err in report.no.cols , err,i ".
enum class LoadError {
    CannotRead = 1,      ///< the report file cannot be opened or read
    EndedEarly = 2,      ///< the file ends before a line its counts call for
    CountTooLarge = 3,   ///< a count calls for more rows than the record holds
    FieldOutOfRange = 4, ///< a field number outside the field table (0 to 199)
    NoClosingParen = 5,  ///< the table's field list has no closing ");"
    FieldWithoutBlank = 6, ///< a field list item has no blank after its name
};

/// One error met during a load: its number, the row being read (from 1, 0 outside the rows)
/// and the report file line at which it was met.
struct LoadProblem
{
    LoadError error;
    int row = 0;
    int line = 0;
};

/// A sentence that says what a load error means, for people reading a log.
QString loadErrorMeaning(LoadError error);

/// The window's side of a load. Each call shows a value that the reader has just stored in the
/// record; the window's change bindings then store it again.
class LoadSink
{
public:
    virtual ~LoadSink() = default;
    /// Shows the value of report file line 1 to 14 in its box.
    virtual void showScalar(int line, const QString &text) = 0;
    /// Refreshes the table name and the field list from the query line; returns the numbers of
    /// the errors met, to be reported.
    virtual QList<LoadError> refreshFieldList(const QString &queryLine) = 0;
    /// Creates (or reuses and empties) row r, r from 1, of a section.
    virtual void createRow(RptSection section, int row) = 0;
    /// Shows the field name for the number line of a break, total or column row.
    virtual void showRowName(RptSection section, int row, const QString &name) = 0;
    /// Shows line index (counted from 0 within the row) of a row that holds text.
    virtual void showRowText(RptSection section, int row, int index, const QString &text) = 0;
};

/// A sink that shows nothing: the reading alone fills the record.
class NullLoadSink final : public LoadSink
{
public:
    void showScalar(int, const QString &) override {}
    QList<LoadError> refreshFieldList(const QString &) override { return {}; }
    void createRow(RptSection, int) override {}
    void showRowName(RptSection, int, const QString &) override {}
    void showRowText(RptSection, int, int, const QString &) override {}
};

/// Passes every window step on to another sink and notes, for each section, the last row that
/// the load reached.
class RowTally final : public LoadSink
{
public:
    explicit RowTally(LoadSink &inner)
        : m_inner(inner)
    {
    }
    void showScalar(int line, const QString &text) override { m_inner.showScalar(line, text); }
    QList<LoadError> refreshFieldList(const QString &queryLine) override { return m_inner.refreshFieldList(queryLine); }
    void createRow(RptSection section, int row) override;
    void showRowName(RptSection section, int row, const QString &name) override;
    void showRowText(RptSection section, int row, int index, const QString &text) override;

    /// The last row of the section that the load created or showed a line of; -1 for none.
    int lastRow(RptSection section) const { return m_last[size_t(section)]; }
    /// The section's row counter after the load: its last loaded row, so that completing that
    /// row adds the next one and no later completion empties a loaded row; 0 when none was loaded.
    int counterAfterLoad(RptSection section) const { return std::max(lastRow(section), 0); }

private:
    void reached(RptSection section, int row);

    LoadSink &m_inner;
    std::array<int, 4> m_last{-1, -1, -1, -1};
};

/// The data set path that a report file's line 2 names, for a report file at reportPath: a
/// relative line is taken beside the report file; an empty line stays empty.
QString dataSetBeside(const QString &datSet, const QString &reportPath);

/// The text of the load error message for an error and the row (from 1) being read, 0 outside
/// the row sections.
QString loadErrorText(LoadError error, int row);

/// Reads the report file at path into def, calling the window steps as it goes. Errors are
/// reported through messages; a file that ends early or a count beyond the record's room stops
/// the load there, keeping what was read. Returns the number of errors reported; problems, when
/// given, receives each of them.
int loadRptFile(const QString &path, RptDef &def, const FieldList &fields, LoadSink &sink, MessagePort &messages,
                QList<LoadProblem> *problems = nullptr);

/// Reads the bytes of a report file as loadRptFile reads the file.
int loadRptBytes(QByteArray bytes, RptDef &def, const FieldList &fields, LoadSink &sink, MessagePort &messages,
                 QList<LoadProblem> *problems = nullptr);

/// The "Get Report Specification" command: asks for the file, sets RptPath and loads it.
/// Returns false when nothing was loaded (cancelled, or no such file).
bool ReadRptFil(RptDef &def, const FieldList &fields, LoadSink &sink, FileDialogPort &dialogs,
                MessagePort &messages, QString &RptPath);
