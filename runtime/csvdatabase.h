#pragma once

#include <QString>

/// Writes a comma-separated data set as a SQLite database file at dbPath: one table, named and
/// filled exactly as the report runtime reads the file, so that the SQLite shell can list and
/// query it. False with a message in error when the file cannot be read or written.
bool writeCsvDatabase(const QString &csvPath, const QString &dbPath, QString *error);
