/*
 * Lets DataSource load a comma-separated file into its in-memory database, then copies that whole
 * database onto the file at dbPath with SQLite's backup API, so the file's table is the one report
 * queries see.
 */
#include "runtime/csvdatabase.h"

#include <sqlite3.h>

#include <QFile>

#include "runtime/datasource.h"

bool writeCsvDatabase(const QString &csvPath, const QString &dbPath, QString *error)
{
    DataSource source;
    if (!source.open(csvPath, error))
        return false;
    if (!source.isCsv()) {
        *error = QStringLiteral("data set %1 is not a comma-separated file").arg(csvPath);
        return false;
    }

    sqlite3 *target = nullptr;
    const QByteArray name = QFile::encodeName(dbPath);
    const int opened =
        sqlite3_open_v2(name.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    bool ok = opened == SQLITE_OK;
    if (ok) {
        sqlite3_backup *backup = sqlite3_backup_init(target, "main", source.handle(), "main");
        // A page count of -1 copies everything in one step; any result but SQLITE_DONE means the
        // copy stopped short.
        ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        if (backup)
            sqlite3_backup_finish(backup);
    }
    if (!ok)
        *error = QStringLiteral("database %1 cannot be written: %2").arg(dbPath, QString::fromUtf8(sqlite3_errmsg(target)));
    // Closed whether or not the copy worked, since sqlite3_open_v2 can hand back a handle even
    // when opening fails.
    sqlite3_close_v2(target);
    return ok;
}
