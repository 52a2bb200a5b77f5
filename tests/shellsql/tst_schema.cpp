/*
 * Tests schema discovery for the SQL shell at two levels. Pure helpers that split a field list,
 * take table names from sqlite3 .schema output, list the fields of one CREATE statement and take
 * the first item of a line are checked against fixed strings. SchemaDiscovery is then driven end
 * to end through Rig, against real databases that makeDb builds in m_data, a folder shared by
 * every slot and data row of the test object. GetSchema gets its file from answers queued on the
 * fake dialogs, while refreshFromQuery is handed a query and a data-set path. Results are read
 * back from the fake view, the report definition, the field list, the fake message box and the
 * query file left in the work folder.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "fakes/fakeports.h"
#include "fakes/sqlitefixture.h"
#include "rptdef/textnum.h"
#include "runtime/csvdatabase.h"
#include "runtime/datasource.h"
#include "shellsql/schema.h"

using namespace SqliteFixture;

namespace {

/// Stands in for the window: records what schema discovery shows.
class FakeSchemaView final : public SchemaView
{
public:
    // Each override only stores into, or reads from, the public fields below, so a test can preset
    // the box contents and inspect them afterwards. The two focus calls record the name of the box
    // that would receive focus.
    QString datSetText() const override { return datSet; }
    void setDatSet(const QString &path) override { datSet = path; }
    QString recSetText() const override { return recSet; }
    void setRecSet(const QString &table) override { recSet = table; }
    void focusDatSet() override { focus = QStringLiteral("TxtDatSet"); }
    void focusRecSet() override { focus = QStringLiteral("TxtRecSet"); }
    void clearTables() override { tables.clear(); }
    void addTable(const QString &table) override { tables << table; }
    void addFieldName(const QString &name) override { fieldPicker << name; }
    // Counts requests instead of running an event loop, so a test can check how often discovery
    // asks for pending events to be handled.
    void processEvents() override { ++eventPasses; }

    QString datSet;
    QString recSet;
    QString focus;
    // clearTables empties tables, but nothing here empties fieldPicker, so names added by repeated
    // discoveries pile up unless a test clears the list itself.
    QStringList tables;
    QStringList fieldPicker;
    int eventPasses = 0;
};

/// Everything one discovery needs, in one folder.
struct Rig
{
    // Members are built in declaration order, so runner and discovery, declared last, receive
    // references to the clock, messages, view, definition and field list only after those exist.
    // Moving either above them would hand out references to members not yet constructed. The
    // runner works in the temporary folder, which is where ZQMqry.sql is checked later.
    Rig()
        : runner(clock, messages, work.path())
        , discovery(def, fields, runner, messages, view)
    {
    }
    QTemporaryDir work;
    FakeClock clock;
    FakeMessages messages;
    // The dialogs are not passed to the constructor. Each GetSchema call is handed them instead,
    // and the tests queue one open answer per call.
    FakeDialogs dialogs;
    FakeSchemaView view;
    RptDef def;
    FieldList fields;
    QueryRunner runner;
    SchemaDiscovery discovery;
};

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private:
    // Shared by every slot and data row, so database names must differ, or the SQL must tolerate
    // being run again on the same file.
    QTemporaryDir m_data;

    // Returns the path of name inside m_data after the fixture's run has been applied to it with
    // sql. The path is then given to the dialogs or to def.DatSet.
    QString makeDb(const QString &name, const QByteArray &sql)
    {
        const QString path = m_data.filePath(name);
        run(path, sql);
        return path;
    }

private slots:
    void splitFlds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("parts");
        // The count is compared first, then each expected part from slot 1 onward.
        QTest::newRow("sales") << "id INTEGER, item TEXT, qty INTEGER" << 3
                               << QStringList{"id INTEGER", " item TEXT", " qty INTEGER"};
        // Parts are split at every double quote as well as every comma, and the quote is dropped,
        // so this row gives six parts, starting with an empty one before the first quote.
        QTest::newRow("quoted names") << "\"id\" INTEGER, \"name\" TEXT" << 6
                                      << QStringList{"", "id", " INTEGER", " ", "name", " TEXT"};
        // Parentheses are not respected, so NUMERIC(10,2) splits in two. A trailing comma yields
        // an empty last part, and empty or all-blank text counts zero parts.
        QTest::newRow("comma in a type") << "price NUMERIC(10,2), qty" << 3
                                         << QStringList{"price NUMERIC(10", "2)", " qty"};
        QTest::newRow("trailing comma") << "a,b," << 3 << QStringList{"a", "b", ""};
        QTest::newRow("empty") << "" << 0 << QStringList{};
        QTest::newRow("blanks") << "    " << 0 << QStringList{};
    }
    void splitFlds()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QStringList, parts);
        // FldParts is indexed from 1, and slot 0 must stay empty. Slot 1 is seeded with old to
        // prove that a zero count leaves the array untouched. None of these rows may show a
        // message.
        FldPartsArray FldParts;
        FldParts[1] = QStringLiteral("old");
        FakeMessages messages;
        QCOMPARE(SplitFlds(text, FldParts, messages), count);
        if (count == 0)
            QCOMPARE(FldParts[1], QStringLiteral("old"));
        for (int i = 0; i < parts.size(); ++i)
            QCOMPARE(FldParts[size_t(i + 1)], parts.at(i));
        QVERIFY(FldParts[0].isEmpty());
        QVERIFY(messages.shown.isEmpty());
    }

    void splitFldsKeepsTheFirst200Parts()
    {
        QStringList names;
        // Fifty parts over the limit: the count stops at 200, a single message names 201 (the
        // first part dropped), and slot 200 still holds f200 INTEGER.
        for (int i = 1; i <= 250; ++i)
            names << QStringLiteral("f%1 INTEGER").arg(i);
        FldPartsArray FldParts;
        FakeMessages messages;
        QCOMPARE(SplitFlds(names.join(u','), FldParts, messages), 200);
        QCOMPARE(messages.shown, QStringList{QStringLiteral("error  201")});
        QCOMPARE(FldParts[200], QStringLiteral("f200 INTEGER"));
    }

    void listTables_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("tables");
        // A table is taken from each CREATE TABLE line, with the keyword in any case. The name
        // runs up to the opening parenthesis and is trimmed of blanks. Quotes are kept and IF NOT
        // EXISTS is skipped. Without a parenthesis the rest of the line is taken, giving t AS
        // SELECT 1;. CREATE INDEX lines and the continuation lines of a multi-line statement add
        // nothing, and a trailing CR is not part of a name.
        QTest::newRow("two tables") << "CREATE TABLE a ( x );\nCREATE TABLE b(y);\n" << QStringList{"a", "b"};
        QTest::newRow("lower-case keyword keeps case") << "create table Sales ( x );\n" << QStringList{"Sales"};
        QTest::newRow("quoted name keeps quotes") << "CREATE TABLE \"my sales\" ( x );\n" << QStringList{"\"my sales\""};
        QTest::newRow("shown with IF NOT EXISTS") << "CREATE TABLE IF NOT EXISTS \"q t\"(a,b);\n" << QStringList{"\"q t\""};
        QTest::newRow("no parenthesis") << "CREATE TABLE t AS SELECT 1;\n" << QStringList{"t AS SELECT 1;"};
        QTest::newRow("multi-line") << "CREATE TABLE m (\n  a INTEGER,\n  b TEXT\n);\nCREATE INDEX i ON m(a);\n"
                                    << QStringList{"m"};
        QTest::newRow("crlf lines") << "CREATE TABLE a ( x );\r\nCREATE TABLE b ( y );\r\n" << QStringList{"a", "b"};
    }
    void listTables()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, tables);
        QCOMPARE(::listTables(output), tables);
    }

    void listFields_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("hasParen");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("missingClose");
        QTest::addColumn<QList<int>>("withoutBlank");
        QTest::newRow("sales") << "CREATE TABLE sales ( id INTEGER, item TEXT, qty INTEGER );" << true
                               << QStringList{"id", "item", "qty"} << false << QList<int>{};
        QTest::newRow("double-quoted names") << "CREATE TABLE t ( \"id\" INTEGER, \"name\" TEXT );" << true
                                             << QStringList{"id", "name"} << false << QList<int>{};
        // Bracket, backtick and double quotes are stripped from names, and a comma inside them
        // does not split. A doubled double quote inside a name becomes one.
        QTest::newRow("bracket and backtick names") << "CREATE TABLE t ([order id] INTEGER, `a,b` TEXT, [x]);"
                                                    << true << QStringList{"order id", "a,b", "x"} << false
                                                    << QList<int>{};
        QTest::newRow("doubled quote inside a name") << "CREATE TABLE t ( \"say \"\"hi\"\"\" TEXT, b INT );" << true
                                                     << QStringList{"say \"hi\"", "b"} << false << QList<int>{};
        // partsWithoutBlank holds the 1-based positions of parts that have no blank after the
        // name. The comma in NUMERIC(10,2) splits off 2) as part 2, the comma inside the DEFAULT
        // literal splits off y' as part 2, and a column b with no type is also part 2. Each such
        // part still contributes its text as a name.
        QTest::newRow("numeric(10,2) still splits") << "CREATE TABLE p ( price NUMERIC(10,2), qty INTEGER );"
                                                    << true << QStringList{"price", "2)", "qty"} << false
                                                    << QList<int>{2};
        QTest::newRow("comma in a literal still splits") << "CREATE TABLE t ( a TEXT DEFAULT 'x,y', b INT );" << true
                                                         << QStringList{"a", "y'", "b"} << false << QList<int>{2};
        QTest::newRow("no blank after the paren") << "CREATE TABLE t(id INTEGER, b TEXT);" << true
                                                  << QStringList{"id", "b"} << false << QList<int>{};
        QTest::newRow("several blanks after the paren") << "CREATE TABLE t(   id INTEGER, b TEXT);" << true
                                                        << QStringList{"id", "b"} << false << QList<int>{};
        // Line and block comments are skipped, so their commas do not split, and tabs and line
        // breaks count as blanks. The CREATE INDEX after the closing parenthesis adds no field.
        QTest::newRow("over several lines")
            << "CREATE TABLE m (\n  a INTEGER,\n\tb TEXT -- the name, shown\n, /* c, */ d REAL\n);\nCREATE INDEX i ON m(a);\n"
            << true << QStringList{"a", "b", "d"} << false << QList<int>{};
        QTest::newRow("crlf lines") << "CREATE TABLE m (\r\n  a INTEGER,\r\n  b TEXT\r\n);\r\n" << true
                                    << QStringList{"a", "b"} << false << QList<int>{};
        // The parentheses of CHECK and DEFAULT, and one inside a quoted literal, do not end the
        // column list early. Table options after the closing parenthesis are ignored.
        QTest::newRow("constraints and options")
            << "CREATE TABLE o (id INTEGER PRIMARY KEY NOT NULL, code TEXT CHECK (code <> ')'), "
               "qty INT DEFAULT (0)) WITHOUT ROWID;"
            << true << QStringList{"id", "code", "qty"} << false << QList<int>{};
        QTest::newRow("column without a type") << "CREATE TABLE v ( a INTEGER, b, c TEXT );" << true
                                               << QStringList{"a", "b", "c"} << false << QList<int>{2};
        // missingClose flags a list that runs to the end of the text without a closing
        // parenthesis, yet the names met before the end are still returned. hasParen is false when
        // there is no opening parenthesis, and then no names are listed.
        QTest::newRow("paren at the end") << "CREATE TABLE m (" << true << QStringList{} << true << QList<int>{};
        QTest::newRow("no close") << "CREATE TABLE t ( a INTEGER, b TEXT" << true << QStringList{"a", "b"} << true
                                  << QList<int>{};
        QTest::newRow("no paren") << "CREATE VIEW v AS SELECT 1;" << false << QStringList{} << false << QList<int>{};
    }
    void listFields()
    {
        QFETCH(QString, statement);
        QFETCH(bool, hasParen);
        QFETCH(QStringList, names);
        QFETCH(bool, missingClose);
        QFETCH(QList<int>, withoutBlank);
        FakeMessages messages;
        const FieldListing listing = ::listFields(statement, messages);
        QCOMPARE(listing.hasParen, hasParen);
        QCOMPARE(listing.names, names);
        QCOMPARE(listing.missingClose, missingClose);
        QCOMPARE(listing.partsWithoutBlank, withoutBlank);
        // Faults come back in the listing's fields, and none of these rows shows a message.
        QVERIFY(messages.shown.isEmpty());
    }

    void firstItem_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("item");
        QTest::newRow("create") << "CREATE TABLE t ( a )" << "CREATE TABLE t ( a )";
        // Leading blanks are dropped and the item ends at the first comma. A double-quoted item
        // comes back without its quotes even though it holds a comma, and a leading comma gives an
        // empty item.
        QTest::newRow("up to comma") << "  CREATE TABLE t ( a, b );" << "CREATE TABLE t ( a";
        QTest::newRow("quoted") << "\"x, y\" z" << "x, y";
        QTest::newRow("leading comma") << ",abc" << "";
        QTest::newRow("empty") << "" << "";
    }
    void firstItem()
    {
        QFETCH(QString, line);
        QFETCH(QString, item);
        QCOMPARE(::firstItem(line), item);
    }

    void getSchemaListsTablesAndFields()
    {
        const QString shop = makeDb(QStringLiteral("shop.db3"),
                                    "CREATE TABLE customers ( id INTEGER, name TEXT );\n"
                                    "CREATE TABLE sales ( id INTEGER, item TEXT, qty INTEGER );\n");
        Rig rig;
        // Two answers are queued because GetSchema runs twice below, once for each answer.
        rig.dialogs.openAnswers << shop << shop;
        rig.discovery.GetSchema(rig.dialogs);

        // The open dialog must offer exactly four filters in this order, with the data-set pattern
        // first.
        QCOMPARE(rig.dialogs.lastFilters.size(), 4);
        QCOMPARE(rig.dialogs.lastFilters.at(0).description, QStringLiteral("Orlo Data Set file"));
        QCOMPARE(rig.dialogs.lastFilters.at(0).pattern, QStringLiteral("*.db3"));
        QCOMPARE(rig.dialogs.lastFilters.at(1).description, QStringLiteral("All DB files"));
        QCOMPARE(rig.dialogs.lastFilters.at(1).pattern, QStringLiteral("*.*db*"));
        QCOMPARE(rig.dialogs.lastFilters.at(2).pattern, QStringLiteral("*.csv"));
        QCOMPARE(rig.dialogs.lastFilters.at(3).pattern, QStringLiteral("*.*"));
        QVERIFY(rig.messages.shown.isEmpty());
        QCOMPARE(rig.view.datSet, shop);
        QCOMPARE(rig.def.DatSet, shop);
        QCOMPARE(rig.view.focus, QStringLiteral("TxtRecSet"));
        QCOMPARE(rig.view.tables, (QStringList{"customers", "sales"}));
        // The last table listed becomes the table box text, and its fields fill the picker.
        // FldCount is the count as text with a leading blank, the form numStr gives, and FldTab is
        // indexed from 1.
        QCOMPARE(rig.view.recSet, QStringLiteral("sales"));
        QCOMPARE(rig.view.fieldPicker, (QStringList{"id", "item", "qty"}));
        QCOMPARE(rig.fields.FldCount, QStringLiteral(" 3"));
        QCOMPARE(rig.fields.FldTab[2], QStringLiteral("item"));
        // One event pass per discovery.
        QCOMPARE(rig.view.eventPasses, 1);
        // Discovery leaves a .schema command for the chosen table, ended by CR LF, in the runner's
        // folder.
        QCOMPARE(readBytes(rig.work.filePath("ZQMqry.sql")), QByteArray(".schema sales\r\n"));

        // The same data set again: tables once, fields twice.
        rig.discovery.GetSchema(rig.dialogs);
        // The table list is cleared before it is refilled, but the picker is only appended to,
        // while FldCount is set afresh.
        QCOMPARE(rig.view.tables, (QStringList{"customers", "sales"}));
        QCOMPARE(rig.view.fieldPicker, (QStringList{"id", "item", "qty", "id", "item", "qty"}));
        QCOMPARE(rig.fields.FldCount, QStringLiteral(" 3"));
    }

    void getSchemaWithoutAFile_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("boxBefore");
        QTest::addColumn<QString>("focus");
        // The focus rule matches queryFileRule: an empty answer returns focus to the data-set box
        // only when that box was empty, and otherwise to the table box. A path that does not exist
        // also goes to the table box.
        QTest::newRow("cancel, empty box") << "" << "" << "TxtDatSet";
        QTest::newRow("cancel, chosen before") << "" << "old.db3" << "TxtRecSet";
        QTest::newRow("no such file") << "/nonexistent/shop.db3" << "" << "TxtRecSet";
    }
    void getSchemaWithoutAFile()
    {
        QFETCH(QString, answer);
        QFETCH(QString, boxBefore);
        QFETCH(QString, focus);
        Rig rig;
        rig.view.datSet = boxBefore;
        rig.dialogs.openAnswers << answer;
        rig.discovery.GetSchema(rig.dialogs);
        QCOMPARE(rig.view.focus, focus);
        // Without a usable file nothing changes: the box keeps its text, the definition gets no
        // data set, nothing is shown and no query file is written.
        QCOMPARE(rig.view.datSet, boxBefore);
        QVERIFY(rig.def.DatSet.isEmpty());
        QVERIFY(rig.messages.shown.isEmpty());
        QVERIFY(!QFile::exists(rig.work.filePath("ZQMqry.sql")));
    }

    void getSchemaOfEmptyOrForeignFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Neither a CSV-like text saved as .db3 nor a zero-byte file has tables for sqlite3 to
        // list.
        QTest::newRow("not a database") << QByteArray("id,item,qty\n1,pen,3\n");
        QTest::newRow("empty database") << QByteArray();
    }
    void getSchemaOfEmptyOrForeignFile()
    {
        QFETCH(QByteArray, content);
        Rig rig;
        const QString path = rig.work.filePath("data.db3");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        rig.view.recSet = QStringLiteral("kept");
        rig.dialogs.openAnswers << path;
        rig.discovery.GetSchema(rig.dialogs);
        // Unlike a missing path, an existing file is recorded in def.DatSet even when it has no
        // schema. The message is shown, while the table box and the picker stay as they were.
        QCOMPARE(rig.messages.shown, QStringList{QStringLiteral("No active DB schema found.")});
        QCOMPARE(rig.def.DatSet, path);
        QCOMPARE(rig.view.recSet, QStringLiteral("kept"));
        QVERIFY(rig.view.fieldPicker.isEmpty());
    }

    // Tables as sqlite3 itself stores and shows them: the listing must read its real output.
    void fieldsOfRealShellOutput_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        // %1 is replaced by the path of the CSV written below, so sqlite3 creates the table from
        // that header. The table is expected back in quotes, and item name keeps its inner blank.
        // In the constraints row the FOREIGN KEY line is split off like a column, so its first
        // word, FOREIGN, is listed as a field.
        QTest::newRow("made by .import --csv") << QByteArray(".import --csv %1 shop\n") << "\"shop\""
                                              << QStringList{"id", "item name", "qty"};
        QTest::newRow("several lines") << QByteArray("CREATE TABLE m (\n  id INTEGER,\n  item TEXT,\n  qty INTEGER\n);\n")
                                       << "m" << QStringList{"id", "item", "qty"};
        QTest::newRow("no blank after the paren") << QByteArray("CREATE TABLE s(id INTEGER, amount REAL);\n") << "s"
                                                  << QStringList{"id", "amount"};
        QTest::newRow("quoted names") << QByteArray("CREATE TABLE q (\"id\" INTEGER, [item] TEXT, `qty` INT);\n")
                                      << "q" << QStringList{"id", "item", "qty"};
        QTest::newRow("constraints")
            << QByteArray("CREATE TABLE c (\n  id INTEGER PRIMARY KEY ASC,\n  item TEXT NOT NULL UNIQUE,\n"
                          "  qty INTEGER CHECK (qty > 0) DEFAULT (1),\n  FOREIGN KEY (item) REFERENCES c(item)\n);\n")
            << "c" << QStringList{"id", "item", "qty", "FOREIGN"};
    }
    void fieldsOfRealShellOutput()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        const QString csv = m_data.filePath(QStringLiteral("import.csv"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("id,item name,qty\n1,pen,3\n");
        f.close();
        // The database is named after the data tag, with blanks turned into underscores, so each
        // row gets its own file in the shared m_data.
        const QString db = makeDb(QStringLiteral("%1.db3").arg(QTest::currentDataTag()).replace(u' ', u'_'),
                                  sql.replace("%1", csv.toUtf8()));
        Rig rig;
        rig.dialogs.openAnswers << db;
        rig.discovery.GetSchema(rig.dialogs);
        QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.shown.join(u'|')));
        QCOMPARE(rig.view.tables, QStringList{table});
        QCOMPARE(rig.view.fieldPicker, fields);
        // FldCount must match numStr of the count, and FldTab must hold the same names starting at
        // slot 1.
        QCOMPARE(rig.fields.FldCount, numStr(int(fields.size())));
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(rig.fields.FldTab[size_t(i + 1)], fields.at(i));

        // A loaded report's query lists the same fields, without a fault to report.
        rig.def.DatSet = db;
        rig.view.fieldPicker.clear();
        // The query and data-set path are passed in directly, as when a report is loaded. The same
        // fields must come back with no LoadError.
        const QList<LoadError> errors = rig.discovery.refreshFromQuery(QStringLiteral("select * from ") + table, rig.def.DatSet);
        QVERIFY(errors.isEmpty());
        QCOMPARE(rig.view.fieldPicker, fields);
    }

    void csvDataSetListsItsTableAndHeader()
    {
        Rig rig;
        rig.runner.setCsvConverter(&writeCsvDatabase);
        const QString csv = rig.work.filePath(QStringLiteral("shop sales.csv"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("region,\"net, total\",qty\r\nnorth,10.5,3\r\n");
        f.close();
        // The bytes are kept so the check after discovery can show that conversion left the CSV
        // file unchanged.
        const QByteArray before = readBytes(csv);
        rig.dialogs.openAnswers << csv;
        rig.discovery.GetSchema(rig.dialogs);
        QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messages.shown.join(u'|')));
        // The table takes the file's base name, quoted because it holds a blank. The quoted header
        // field keeps its comma as part of one name.
        QCOMPARE(rig.view.tables, QStringList{"\"shop sales\""});
        QCOMPARE(rig.view.fieldPicker, (QStringList{"region", "net, total", "qty"}));
        QCOMPARE(rig.fields.FldCount, QStringLiteral(" 3"));
        QCOMPARE(readBytes(csv), before);

        // The report runtime numbers the same fields for the same file.
        DataSource source;
        QString error;
        QVERIFY2(source.open(csv, &error), qPrintable(error));
        // The table name is passed exactly as the box shows it, quotes included, and null is
        // passed for the second argument.
        QCOMPARE(source.fieldsOfTable(rig.view.recSet, nullptr), rig.view.fieldPicker);
    }

    void missingDataSetCreatesNoFile()
    {
        Rig rig;
        // A data-set path that does not exist gives No schema found with no LoadError, and the
        // lookup must not leave an empty database file behind.
        rig.def.DatSet = rig.work.filePath(QStringLiteral("gone.db3"));
        const QList<LoadError> errors = rig.discovery.refreshFromQuery(QStringLiteral("select * from sales"), rig.def.DatSet);
        QVERIFY(errors.isEmpty());
        QCOMPARE(rig.messages.shown, QStringList{QStringLiteral("No schema found.")});
        QVERIFY(!QFile::exists(rig.def.DatSet));
    }

    void wideTableAndManyTables()
    {
        // One table of 230 columns, 30 over the 200-field limit, followed by 1000 small tables
        // created inside one transaction.
        QByteArray sql = "CREATE TABLE wide ( ";
        for (int i = 1; i <= 230; ++i)
            sql += (i > 1 ? ", c" : "c") + QByteArray::number(i) + " INTEGER";
        sql += " );\n";
        sql += "BEGIN;\n";
        for (int t = 1; t <= 1000; ++t)
            sql += "CREATE TABLE t" + QByteArray::number(t) + " ( id INTEGER, v TEXT );\n";
        sql += "COMMIT;\n";
        const QString db = makeDb(QStringLiteral("big.db3"), sql);

        Rig rig;
        rig.dialogs.openAnswers << db;
        rig.discovery.GetSchema(rig.dialogs);
        // Of 1001 listed tables the last, t1000, is picked, so FldCount reflects its two columns.
        QCOMPARE(rig.view.tables.size(), 1001);
        QCOMPARE(rig.view.recSet, QStringLiteral("t1000"));
        QCOMPARE(rig.fields.FldCount, QStringLiteral(" 2"));

        // The wide table through a loaded query: 230 fields, the first 200 kept with a message.
        rig.def.DatSet = db;
        rig.view.fieldPicker.clear();
        rig.discovery.refreshFromQuery(QStringLiteral("select * from wide"), rig.def.DatSet);
        QCOMPARE(rig.messages.shown, QStringList{QStringLiteral("error  201")});
        QCOMPARE(rig.view.fieldPicker.size(), 200);
        QCOMPARE(rig.fields.FldCount, QStringLiteral(" 200"));
        // After the cut at 200, field 199 is still in its slot and can be found by name as a
        // column.
        QCOMPARE(rig.fields.FldTab[199], QStringLiteral("c199"));
        QString number;
        QVERIFY(lookupFieldNumber(rig.fields, QStringLiteral("c199"), NameKind::Column, number));
    }

    void refreshFromQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("withDataSet");
        QTest::addColumn<QString>("recSet");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("where clause") << "select * from sales where qty > 0" << true << "sales"
                                      << QStringList{"id", "item", "qty"} << QStringList{};
        QTest::newRow("upper case FROM") << "SELECT id FROM sales" << true << "sales"
                                         << QStringList{"id", "item", "qty"} << QStringList{};
        // The character after the from hidden in datefrom is the comma, so the name becomes qty.
        // No such table exists, which gives the message and no fields.
        QTest::newRow("from inside a word") << "select datefrom, qty from t" << true << "qty"
                                            << QStringList{} << QStringList{"No schema found."};
        // With no from, the table box keeps its earlier text and nothing is shown. With no data
        // set, the table box is still updated but no fields are looked up and no message appears.
        QTest::newRow("no from") << "select 1" << true << "before" << QStringList{} << QStringList{};
        QTest::newRow("no data set") << "select * from sales" << false << "sales" << QStringList{} << QStringList{};
        // A leading html` before the query does not stop the table from being found.
        QTest::newRow("html prefix") << "html`select * from sales" << true << "sales"
                                     << QStringList{"id", "item", "qty"} << QStringList{};
        // Here the recorded name keeps the line break and the next word, so no such table exists.
        // The pwned check shows the second line was not run as a shell command, and no query file
        // is written for such a name.
        QTest::newRow("line break in the name") << "select * from sales\n.shell touch pwned" << true
                                                << "sales\n.shell" << QStringList{}
                                                << QStringList{"No schema found."};
    }
    void refreshFromQuery()
    {
        QFETCH(QString, query);
        QFETCH(bool, withDataSet);
        QFETCH(QString, recSet);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, messages);
        // IF NOT EXISTS is needed because makeDb runs once per data row on the same file in the
        // shared m_data.
        const QString shop = makeDb(QStringLiteral("refresh.db3"),
                                    "CREATE TABLE IF NOT EXISTS sales ( id INTEGER, item TEXT, qty INTEGER );\n");
        Rig rig;
        rig.view.recSet = QStringLiteral("before");
        if (withDataSet)
            rig.def.DatSet = shop;
        const QList<LoadError> errors = rig.discovery.refreshFromQuery(query, rig.def.DatSet);
        QVERIFY(errors.isEmpty());
        QCOMPARE(rig.view.recSet, recSet);
        QCOMPARE(rig.view.fieldPicker, fields);
        QCOMPARE(rig.messages.shown, messages);
        QVERIFY(!QFile::exists(rig.work.filePath("pwned")));
        // For these rows the query file is written exactly when a data set was given and the table
        // taken from the query has no line break. The value before marks rows where no table was
        // taken.
        QCOMPARE(QFile::exists(rig.work.filePath("ZQMqry.sql")), withDataSet && !recSet.contains(u'\n') && recSet != QLatin1String("before"));
    }

    void refreshReportsListingFaults()
    {
        Rig rig;
        rig.def.DatSet = makeDb(QStringLiteral("faults.db3"), "CREATE TABLE v ( a INTEGER, b, c TEXT );\n");
        const QList<LoadError> errors = rig.discovery.refreshFromQuery(QStringLiteral("select * from v"), rig.def.DatSet);
        // The column without a type is reported once as FieldWithoutBlank, while its name is still
        // listed with the others.
        QCOMPARE(errors, QList<LoadError>{LoadError::FieldWithoutBlank});
        QCOMPARE(rig.view.fieldPicker, (QStringList{"a", "b", "c"}));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
