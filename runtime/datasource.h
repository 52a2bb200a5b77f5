#pragma once

#include <QString>
#include <QStringList>

#include "runtime/csvreader.h"

struct sqlite3;
struct sqlite3_stmt;

/// The data a report is drawn from: a SQLite database opened read-only, or a comma-separated file
/// loaded into an in-memory table named after the file.
class DataSource
{
public:
    DataSource() = default;
    ~DataSource();
    DataSource(const DataSource &) = delete;
    DataSource &operator=(const DataSource &) = delete;

    /// Opens the data set; false with a message in error when it cannot be used.
    bool open(const QString &path, QString *error);

    /// The fields of the table as the designer numbers them (field k is entry k-1): the names that
    /// the table's CREATE statement lists. For a comma-separated file, its header.
    /// Empty when the table is not found or lists no fields; warning tells why where it helps.
    QStringList fieldsOfTable(const QString &table, QString *warning) const;

    /// Prepares a query; nullptr with the SQLite message in error when it does not compile.
    sqlite3_stmt *prepare(const QString &query, QString *error) const;

    bool isCsv() const { return !m_csvTable.isEmpty(); }
    sqlite3 *handle() const { return m_db; }

private:
    bool loadCsv(const QString &path, QString *error);
    /// Keeps every later statement to reading the one data set, with SQLite's own means.
    bool guard(QString *error);

    sqlite3 *m_db = nullptr;
    mutable int m_deniedAction = 0; ///< what the authorizer last refused
    QString m_csvTable;
    QStringList m_csvHeader;
};

/// The column names of a comma-separated file's header: trimmed, "columnN" for an empty one, and
/// "_2", "_3" … added where a name (in any case) is already taken.
QStringList uniqueColumnNames(const QList<CsvReader::Field> &header);

/// Strips one pair of identifier quotes ("", [], ``) from a name.
QString unquoteIdentifier(const QString &name);
