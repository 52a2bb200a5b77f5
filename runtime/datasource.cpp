/*
 * Gives report queries one SQLite connection to a data set. A file ending in .csv is parsed with
 * CsvReader into an in-memory table named after the file; any other regular file is opened
 * read-only as a database. Either way guard() then forbids attachments, sets query_only and
 * installs an authorizer whose denials prepare() reports. fieldsOfTable takes names from the CSV
 * header or from a table's CREATE statement.
 */
#include "runtime/datasource.h"

#include <cctype>
#include <cmath>

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "platform/text8.h"
#include "rptdef/textnum.h"
#include "runtime/csvreader.h"
#include "shellsql/schema.h"

namespace {

// Keeps the last message that listFields sends instead of showing it, so that fieldsOfTable can
// tell that one was sent.
class DiscardMessages final : public MessagePort
{
public:
    void showMessage(const QString &text) override { last = text; }
    QString last;
};

QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// A table name as its CREATE statement shows it: bare where SQLite reads it as a plain name, so
// that the shell's schema and the designer's table list show the name a query uses.
QString tableIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QByteArray latin = name.toLatin1();
    // sqlite3_keyword_check is nonzero for keywords, so a table named "order" is still quoted.
    if (plain.match(name).hasMatch() && !sqlite3_keyword_check(latin.constData(), int(latin.size())))
        return name;
    return quoteIdentifier(name);
}

// A field of the file as SQLite should store it: numbers as numbers, an empty unquoted field as NULL.
void bindCsvField(sqlite3_stmt *stmt, int index, const CsvReader::Field &field)
{
    const QByteArray &t = field.text;
    if (!field.quoted) {
        if (t.isEmpty()) {
            sqlite3_bind_null(stmt, index);
            return;
        }
        // "007" and "010.5" stay text: a zero before another digit marks a code, not a quantity
        // ("0", "0.5" and "-0.25" are numbers).
        const qsizetype digits = t.at(0) == '-' ? 1 : 0;
        // digits indexes the first character after an optional minus; for "-07" that character is
        // '0' and a digit follows it, so the field stays text.
        const bool leadingZero = t.size() > digits + 1 && t.at(digits) == '0' && std::isdigit(static_cast<unsigned char>(t.at(digits + 1)));
        bool ok = false;
        const qlonglong i = t.toLongLong(&ok);
        // A leading '+' or blank keeps the field as text, stored as written.
        const bool plainInteger = ok && !leadingZero && t.at(0) != '+' && t.at(0) != ' ';
        if (plainInteger) {
            sqlite3_bind_int64(stmt, index, i);
            return;
        }
        const double d = t.toDouble(&ok);
        const unsigned char first = static_cast<unsigned char>(t.at(0));
        // The first character must be '-', '.' or a digit, and no blank may appear, so "inf" stays
        // text while "1e3" is stored as 1000.
        const bool plainReal = ok && !leadingZero && std::isfinite(d) && !t.contains(' ')
                               && (first == '-' || first == '.' || std::isdigit(first));
        if (plainReal) {
            sqlite3_bind_double(stmt, index, d);
            return;
        }
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the field may be freed after binding.
    sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}

} // namespace

QStringList uniqueColumnNames(const QList<CsvReader::Field> &header)
{
    // Names compare without case, as SQLite's do. A repeated name gets the next free "_n" of its
    // own counter, so a header of many equal names takes linear time.
    QStringList columns;
    columns.reserve(header.size());
    QSet<QString> taken;
    QHash<QString, int> nextSuffix;
    for (qsizetype i = 0; i < header.size(); ++i) {
        QString name = Text8::decode(header.at(i).text).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("column%1").arg(i + 1);
        QString unique = name;
        const QString key = name.toCaseFolded();
        // Header A, a, A gives "A", "a_2", "A_3": the counter is shared by the folded key, and a
        // generated name that is already taken is skipped.
        if (taken.contains(key)) {
            int &n = nextSuffix[key];
            if (n < 2)
                n = 2;
            do
                unique = name + u'_' + QString::number(n++);
            while (taken.contains(unique.toCaseFolded()));
        }
        taken.insert(unique.toCaseFolded());
        columns << unique;
    }
    return columns;
}

QString unquoteIdentifier(const QString &name)
{
    // Removes one pair of matching quote characters: "x", [x] and `x` all give x.
    if (name.size() >= 2) {
        const QChar a = name.front();
        const QChar b = name.back();
        if ((a == u'"' && b == u'"') || (a == u'[' && b == u']') || (a == u'`' && b == u'`'))
            return name.mid(1, name.size() - 2);
    }
    return name;
}

DataSource::~DataSource()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

bool DataSource::open(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("data set %1 does not exist").arg(path);
        return false;
    }
    if (info.isDir()) {
        *error = QStringLiteral("data set %1 is a folder, not a file").arg(path);
        return false;
    }
    // A pipe or a device would be read forever, or block before the first byte.
    if (!info.isFile()) {
        *error = QStringLiteral("data set %1 is not a regular file (a pipe, socket or device)").arg(path);
        return false;
    }
    // The choice rests only on the suffix, compared without case.
    if (info.suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0) {
        if (!loadCsv(path, error))
            return false;
        // The table is filled before guard() runs, because query_only and the authorizer would
        // refuse the CREATE and the INSERTs.
        return guard(error);
    }

    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("data set %1 cannot be opened: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(m_db)));
        return false;
    }
    if (!guard(error))
        return false;
    // Reading the schema tells at once whether this is a database at all.
    char *message = nullptr;
    // Opening does not read the file; this first read is where a file that is not a database, or a
    // lock, shows up.
    const int rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        // Masking with 0xFF reduces an extended result code to its primary code, so
        // SQLITE_BUSY_RECOVERY is handled as SQLITE_BUSY.
        switch (rc & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            *error = QStringLiteral("data set %1 is locked by another program (%2); try again when it is done")
                         .arg(path, why);
            break;
        case SQLITE_NOTADB:
            *error = QStringLiteral("data set %1 is not a SQLite database: %2").arg(path, why);
            break;
        default:
            *error = QStringLiteral("data set %1 cannot be read: %2").arg(path, why);
        }
        return false;
    }
    return true;
}

namespace {

/// Lets a report's query read its data set and nothing else: no writes, no other databases, no
/// pragmas, no transactions or savepoints, no schema changes.
int readOnlyAuthorizer(void *denied, int action, const char *, const char *, const char *, const char *)
{
    // Plain selects, column reads, function calls and recursive CTEs pass; any other action is
    // stored through denied so that prepare() can tell a refusal from a syntax error.
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        *static_cast<int *>(denied) = action;
        return SQLITE_DENY;
    }
}

} // namespace

bool DataSource::guard(QString *error)
{
    // With no room for attachments, a query cannot open a second database.
    sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (sqlite3_exec(m_db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("the data set cannot be made read-only: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return false;
    }
    // m_deniedAction is a member, so the pointer stays valid as long as the connection.
    sqlite3_set_authorizer(m_db, readOnlyAuthorizer, &m_deniedAction);
    return true;
}

bool DataSource::loadCsv(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("data set %1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    // The CSV exists only in memory; nothing is written beside the data set.
    sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    CsvReader reader(file);
    QList<CsvReader::Field> record;
    if (!reader.next(record)) {
        *error = QStringLiteral("data set %1 is empty: it needs a header line").arg(path);
        return false;
    }
    const QStringList columns = uniqueColumnNames(record);
    m_csvHeader = columns;
    // The table takes the file name up to its last dot: "q1.sales.csv" gives "q1.sales".
    m_csvTable = QFileInfo(path).completeBaseName();

    QStringList quoted;
    for (const QString &c : std::as_const(columns))
        quoted << quoteIdentifier(c);
    const QString create =
        QStringLiteral("CREATE TABLE %1 ( %2 );").arg(tableIdentifier(m_csvTable), quoted.join(QStringLiteral(", ")));
    char *message = nullptr;
    if (sqlite3_exec(m_db, create.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        *error = QStringLiteral("data set %1: %2").arg(path, QString::fromUtf8(message));
        sqlite3_free(message);
        return false;
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QByteArray insert =
        QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoteIdentifier(m_csvTable), marks.join(u',')).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(m_db, insert.constData(), -1, &stmt, nullptr);
    // One transaction around every insert, so SQLite commits once rather than once per row.
    sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    const int width = int(columns.size());
    while (reader.next(record)) {
        if (record.size() == 1 && record.first().text.isEmpty() && !record.first().quoted)
            continue; // a blank line
        // A record with too many fields stops the load, naming the line where it began; a record
        // with too few is padded with NULLs below.
        if (record.size() > width) {
            *error = QStringLiteral("data set %1 line %2: %3 fields where the header names %4")
                         .arg(path)
                         .arg(reader.recordLine())
                         .arg(record.size())
                         .arg(width);
            sqlite3_finalize(stmt);
            return false;
        }
        for (int i = 0; i < width; ++i) {
            if (i < record.size())
                bindCsvField(stmt, i + 1, record.at(i));
            else
                sqlite3_bind_null(stmt, i + 1);
        }
        sqlite3_step(stmt);
        // Reset lets the one prepared insert serve every row; the next row's bindings replace
        // these.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    return true;
}

QStringList DataSource::fieldsOfTable(const QString &table, QString *warning) const
{
    const QString name = unquoteIdentifier(table);
    // A CSV holds only its own table, matched without case; any other name gives an empty list.
    if (isCsv())
        return name.compare(m_csvTable, Qt::CaseInsensitive) == 0 ? m_csvHeader : QStringList();

    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(m_db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                       -1, &stmt, nullptr);
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    QString sql;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    // No such table, or no stored SQL for it, gives an empty list.
    if (sql.isEmpty())
        return {};

    // The same listing the designer makes from the table's ".schema" output.
    DiscardMessages messages;
    const FieldListing listing = listFields(sql, messages);
    // Any message from listFields becomes the warning that only the first 200 fields are used.
    if (!messages.last.isEmpty() && warning)
        *warning = QStringLiteral("table %1 lists more than 200 fields; the first 200 are used").arg(table);
    return listing.names;
}

sqlite3_stmt *DataSource::prepare(const QString &query, QString *error) const
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = query.toUtf8();
    const char *tail = nullptr;
    // Cleared before each prepare so that an earlier denial is not blamed on this query.
    m_deniedAction = 0;
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, &tail) != SQLITE_OK) {
        *error = m_deniedAction != 0
                     ? QStringLiteral("the query would change the data set or reach past it; a report only reads its data set")
                     : QString::fromUtf8(sqlite3_errmsg(m_db));
        return nullptr;
    }
    if (!stmt) {
        *error = QStringLiteral("the query is empty");
        return nullptr;
    }
    // tail points past the first statement; only blanks or one ";" may follow, so "SELECT 1;
    // DELETE ..." is refused.
    if (!QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(stmt);
        *error = QStringLiteral("the query holds more than one statement");
        return nullptr;
    }
    // Checked in addition to the authorizer: sqlite3_stmt_readonly is false for any statement that
    // writes.
    if (!sqlite3_stmt_readonly(stmt)) {
        sqlite3_finalize(stmt);
        *error = QStringLiteral("the query would change the data set; a report only reads");
        return nullptr;
    }
    // The caller owns the returned statement and must finalize it.
    return stmt;
}
