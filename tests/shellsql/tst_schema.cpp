#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "fakes/fakeports.h"
#include "fakes/sqlitefixture.h"
#include "rptdef/textnum.h"
#include "shellsql/schema.h"

using namespace SqliteFixture;

namespace {

/// Stands in for the window: records what schema discovery shows.
class FakeSchemaView final : public SchemaView
{
public:
    QString datSetText() const override { return datSet; }
    void setDatSet(const QString &path) override { datSet = path; }
    QString recSetText() const override { return recSet; }
    void setRecSet(const QString &table) override { recSet = table; }
    void focusDatSet() override { focus = QStringLiteral("TxtDatSet"); }
    void focusRecSet() override { focus = QStringLiteral("TxtRecSet"); }
    void clearTables() override { tables.clear(); }
    void addTable(const QString &table) override { tables << table; }
    void addFieldName(const QString &name) override { fieldPicker << name; }
    void processEvents() override { ++eventPasses; }

    QString datSet;
    QString recSet;
    QString focus;
    QStringList tables;
    QStringList fieldPicker;
    int eventPasses = 0;
};

/// Everything one discovery needs, in one folder.
struct Rig
{
    Rig()
        : runner(clock, messages, work.path())
        , discovery(def, fields, runner, messages, view)
    {
    }
    QTemporaryDir work;
    FakeClock clock;
    FakeMessages messages;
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
    QTemporaryDir m_data;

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
        QTest::newRow("sales") << "id INTEGER, item TEXT, qty INTEGER" << 3
                               << QStringList{"id INTEGER", " item TEXT", " qty INTEGER"};
        QTest::newRow("quoted names") << "\"id\" INTEGER, \"name\" TEXT" << 6
                                      << QStringList{"", "id", " INTEGER", " ", "name", " TEXT"};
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
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("hasParen");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("missingClose");
        QTest::newRow("sales") << "CREATE TABLE sales ( id INTEGER, item TEXT, qty INTEGER );" << true
                               << QStringList{"id", "item", "qty"} << false;
        QTest::newRow("quoted") << "CREATE TABLE t ( \"id\" INTEGER, \"name\" TEXT );" << true
                                << QStringList{"", "id", "INTEGER", "", "name", "TEXT"} << false;
        QTest::newRow("numeric(10,2)") << "CREATE TABLE p ( price NUMERIC(10,2), qty INTEGER );" << true
                                       << QStringList{"price", "2)", "qty"} << false;
        QTest::newRow("no space after paren loses a letter") << "CREATE TABLE t(id INTEGER, b TEXT);" << true
                                                             << QStringList{"d", "b"} << false;
        QTest::newRow("paren at the end") << "CREATE TABLE m (" << true << QStringList{} << true;
        QTest::newRow("no close") << "CREATE TABLE t ( a INTEGER, b TEXT" << true << QStringList{"a", "b"} << true;
        QTest::newRow("no paren") << "CREATE VIEW v AS SELECT 1;" << false << QStringList{} << false;
    }
    void listFields()
    {
        QFETCH(QString, line);
        QFETCH(bool, hasParen);
        QFETCH(QStringList, names);
        QFETCH(bool, missingClose);
        FakeMessages messages;
        const FieldListing listing = ::listFields(line, messages);
        QCOMPARE(listing.hasParen, hasParen);
        QCOMPARE(listing.names, names);
        QCOMPARE(listing.missingClose, missingClose);
    }

    void firstItem_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("item");
        QTest::newRow("create") << "CREATE TABLE t ( a )" << "CREATE TABLE t ( a )";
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
        rig.dialogs.openAnswers << shop << shop;
        rig.discovery.GetSchema(rig.dialogs);

        QCOMPARE(rig.dialogs.lastFilters.size(), 2);
        QCOMPARE(rig.dialogs.lastFilters.at(0).description, QStringLiteral("Orlo Data Set file"));
        QCOMPARE(rig.dialogs.lastFilters.at(0).pattern, QStringLiteral("*.db3"));
        QCOMPARE(rig.dialogs.lastFilters.at(1).description, QStringLiteral("All DB files"));
        QCOMPARE(rig.dialogs.lastFilters.at(1).pattern, QStringLiteral("*.*db*"));
        QVERIFY(rig.messages.shown.isEmpty());
        QCOMPARE(rig.view.datSet, shop);
        QCOMPARE(rig.def.DatSet, shop);
        QCOMPARE(rig.view.focus, QStringLiteral("TxtRecSet"));
        QCOMPARE(rig.view.tables, (QStringList{"customers", "sales"}));
        QCOMPARE(rig.view.recSet, QStringLiteral("sales"));
        QCOMPARE(rig.view.fieldPicker, (QStringList{"id", "item", "qty"}));
        QCOMPARE(rig.fields.FldCount, QStringLiteral(" 3"));
        QCOMPARE(rig.fields.FldTab[2], QStringLiteral("item"));
        QCOMPARE(rig.view.eventPasses, 1);
        QCOMPARE(readBytes(rig.work.filePath("ZQMqry.sql")), QByteArray(".schema sales\r\n"));

        // The same data set again: tables once, fields twice.
        rig.discovery.GetSchema(rig.dialogs);
        QCOMPARE(rig.view.tables, (QStringList{"customers", "sales"}));
        QCOMPARE(rig.view.fieldPicker, (QStringList{"id", "item", "qty", "id", "item", "qty"}));
        QCOMPARE(rig.fields.FldCount, QStringLiteral(" 3"));
    }

    void getSchemaWithoutAFile_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("boxBefore");
        QTest::addColumn<QString>("focus");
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
        QCOMPARE(rig.view.datSet, boxBefore);
        QVERIFY(rig.def.DatSet.isEmpty());
        QVERIFY(rig.messages.shown.isEmpty());
        QVERIFY(!QFile::exists(rig.work.filePath("ZQMqry.sql")));
    }

    void getSchemaOfEmptyOrForeignFile_data()
    {
        QTest::addColumn<QByteArray>("content");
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
        QCOMPARE(rig.messages.shown, QStringList{QStringLiteral("No active DB schema found.")});
        QCOMPARE(rig.def.DatSet, path);
        QCOMPARE(rig.view.recSet, QStringLiteral("kept"));
        QVERIFY(rig.view.fieldPicker.isEmpty());
    }

    void multiLineDefinitionListsNoFields()
    {
        const QString db = makeDb(QStringLiteral("multi.db3"), "CREATE TABLE m (\n  a INTEGER,\n  b TEXT\n);\n");
        Rig rig;
        rig.fields.FldCount = QStringLiteral(" 2");
        rig.dialogs.openAnswers << db;
        rig.discovery.GetSchema(rig.dialogs);
        QVERIFY(rig.messages.shown.isEmpty());
        QCOMPARE(rig.view.tables, QStringList{"m"});
        QVERIFY(rig.view.fieldPicker.isEmpty());
        QCOMPARE(rig.fields.FldCount, QStringLiteral(" 0"));
    }

    void wideTableAndManyTables()
    {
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
        QTest::newRow("from inside a word") << "select datefrom, qty from t" << true << "qty"
                                            << QStringList{} << QStringList{"No schema found."};
        QTest::newRow("no from") << "select 1" << true << "before" << QStringList{} << QStringList{};
        QTest::newRow("no data set") << "select * from sales" << false << "sales" << QStringList{} << QStringList{};
        QTest::newRow("html prefix") << "html`select * from sales" << true << "sales"
                                     << QStringList{"id", "item", "qty"} << QStringList{};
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
        QCOMPARE(QFile::exists(rig.work.filePath("ZQMqry.sql")), withDataSet && !recSet.contains(u'\n') && recSet != QLatin1String("before"));
    }

    void refreshReportsListingFaults()
    {
        Rig rig;
        rig.def.DatSet = makeDb(QStringLiteral("faults.db3"), "CREATE TABLE v ( a INTEGER, b, c TEXT );\n");
        const QList<LoadError> errors = rig.discovery.refreshFromQuery(QStringLiteral("select * from v"), rig.def.DatSet);
        QCOMPARE(errors, QList<LoadError>{LoadError::FieldWithoutBlank});
        QCOMPARE(rig.view.fieldPicker, (QStringList{"a", "b", "c"}));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
