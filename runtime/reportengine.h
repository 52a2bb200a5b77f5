#pragma once

#include <functional>

#include <QDate>
#include <QString>
#include <QStringList>

#include "runtime/layoutcheck.h"
#include "runtime/reportlayout.h"

class DataSource;
class QIODevice;
struct sqlite3_stmt;

/// Resolves the design's field numbers to the query's result columns. A field number names the
/// field of the query's table as the designer numbers it; when the data set does not describe
/// that table, field k is the query's k-th column. Returns the errors, one line each.
QStringList resolveFields(ReportLayout &layout, const DataSource &data, sqlite3_stmt *stmt, QStringList *warnings);

/// The report's bytes for a text: UTF-8, with each byte that was not UTF-8 in its source (kept
/// by Text8 as U+DC80..U+DCFF) taken as Windows-1252, so that a report holds one encoding.
QByteArray reportUtf8(QString text);

/// Turns rows into the report's lines and writes them, page by page, to a device.
class ReportEngine
{
public:
    struct Result
    {
        qint64 rows = 0;
        QString error;      ///< set when SQLite failed while stepping through the rows
        bool writeFailed = false; ///< the output device refused a write
        int writeErrno = 0;       ///< and the system's reason, when it gave one
        /// What the data did to the layout, one entry per affected column, total or break:
        /// values cut or printed as "#", rows out of order for a break.
        QList<LayoutProblem> problems;
        bool limited = false; ///< the row limit stopped the run; the footings and totals were not written
    };

    ReportEngine(const ReportLayout &layout, QDate date);

    /// Called every so many rows with the count so far.
    void setProgress(std::function<void(qint64)> progress, qint64 every);
    /// Stops after this many detail rows (0: no limit). The output is then exactly the start of
    /// what the whole run writes: the footings that the next row would bring are not written.
    void setRowLimit(qint64 rows) { m_rowLimit = rows; }
    /// Called as each page of a text report starts, after everything before it has been written.
    void setPageStart(std::function<void()> pageStart) { m_pageStart = std::move(pageStart); }
    /// Lays out every row as a run would, to find what the data do to the layout, and writes nothing.
    void setCheckOnly(bool checkOnly) { m_checkOnly = checkOnly; }

    Result run(sqlite3_stmt *stmt, QIODevice &out);

private:
    const ReportLayout &m_layout;
    QDate m_date;
    std::function<void(qint64)> m_progress;
    qint64 m_progressEvery = 0;
    std::function<void()> m_pageStart;
    bool m_checkOnly = false;
    qint64 m_rowLimit = 0;
};
