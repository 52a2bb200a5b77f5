// The whole runtime from a report file: read, data set opened, query run, report written to a
// buffer. The data sets are a small database and a CSV file beside the report file.
#include <cstddef>
#include <cstdint>

#include <sqlite3.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "runtime/kelvo.h"

namespace {
QTemporaryDir *folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    folder = new QTemporaryDir;
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(folder->filePath(QStringLiteral("shop.db3"))).constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE sales ( id INTEGER, region TEXT, rep TEXT, qty INTEGER, amount NUMERIC );"
                 "INSERT INTO sales VALUES (1, 'East', 'Adams', 2, 10.50), (2, 'East', 'Adams', 3, 1.25),"
                 " (3, 'East', 'Baker', 1, 100), (4, 'West', 'Hill', 5, 7.00), (5, 'West', NULL, 1, -0.05),"
                 " (6, 'West', 'Zoë', 2, 123456789012);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile csv(folder->filePath(QStringLiteral("people.csv")));
    csv.open(QIODevice::WriteOnly);
    csv.write("name,city,score\r\n\"Smith, Jane\",Leeds,12.5\r\nAnn,Leeds,-1\r\nCaf\xe9,York,\r\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = folder->filePath(QStringLiteral("fuzz.rpt"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    KelvoEnv env;
    env.out = &out;
    env.err = &err;
    env.now = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
    env.queryStepLimit = 100'000; // a generated query may never end
    runKelvo({QStringLiteral("-o"), QStringLiteral("-"), path}, env);
    runKelvo({QStringLiteral("--check"), path}, env);
    return 0;
}
