#pragma once

#include <functional>

#include <QDate>
#include <QString>
#include <QStringList>

#include "runtime/reportlayout.h"

class DataSource;
class QIODevice;
struct sqlite3_stmt;

/// Resolves the design's field numbers to the query's result columns. A field number names the
/// field of the query's table as the designer numbers it; when the data set does not describe
/// that table, field k is the query's k-th column. Returns the errors, one line each.
QStringList resolveFields(ReportLayout &layout, const DataSource &data, sqlite3_stmt *stmt, QStringList *warnings);

/// Layout faults: columns or totals past the line width, detail columns that overlap.
QStringList layoutProblems(const ReportLayout &layout);

/// Turns rows into the report's lines and writes them, page by page, to a device.
class ReportEngine
{
public:
    struct Result
    {
        qint64 rows = 0;
        QString error; ///< set when SQLite failed while stepping through the rows
    };

    ReportEngine(const ReportLayout &layout, QDate date);

    /// Called every so many rows with the count so far.
    void setProgress(std::function<void(qint64)> progress, qint64 every);
    /// Called once per break level whose data arrive out of order.
    void setWarning(std::function<void(const QString &)> warning);
    /// Reads the rows only, to check their order for the breaks; writes nothing.
    void setCheckOnly(bool checkOnly) { m_checkOnly = checkOnly; }

    Result run(sqlite3_stmt *stmt, QIODevice &out);

private:
    const ReportLayout &m_layout;
    QDate m_date;
    std::function<void(qint64)> m_progress;
    qint64 m_progressEvery = 0;
    std::function<void(const QString &)> m_warning;
    bool m_checkOnly = false;
};
