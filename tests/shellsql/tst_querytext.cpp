/*
 * Checks the pure query-text helpers of the SQL shell with table-driven QtTest slots: taking the
 * table name that follows from, joining a multi-line query onto one line, inserting a field name
 * at the caret, expanding escaped line breaks in query files, deciding what follows the query-file
 * dialog, and reading a query file from disk. Each _data slot declares typed columns and rows, and
 * QtTest runs the matching slot once per row, where QFETCH pulls values by column name. The names
 * and types in the two slots must therefore agree exactly.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "shellsql/querytext.h"

// Registers the step enum with the meta-type system so it can be a QTest data column and be read
// back with QFETCH in queryFileRule.
Q_DECLARE_METATYPE(QueryFileOutcome::Step)

class TestQueryText : public QObject
{
    Q_OBJECT

private slots:
    void tableFromQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("table");
        QTest::newRow("plain") << "select * from sales where qty > 3" << true << "sales";
        QTest::newRow("capitals keep the semicolon") << "SELECT a FROM t1;" << true << "t1;";
        // The keyword is matched anywhere, even inside datefrom, and the next word is taken as the
        // name, here the keyword from itself. The fromx and tab rows fit one character after the
        // keyword being skipped whatever it is, so fromx leaves an empty name while a tab before
        // sales still gives sales.
        QTest::newRow("inside a longer word") << "select datefrom from t" << true << "from";
        QTest::newRow("ending in from") << "select * from" << true << "";
        QTest::newRow("one character after from") << "select * fromx" << true << "";
        QTest::newRow("blanks around the name") << "select * from    sales   " << true << "sales";
        QTest::newRow("name keeps its case") << "select * From Sales" << true << "Sales";
        QTest::newRow("tab is not a blank") << "select * from\tsales x" << true << "sales";
        QTest::newRow("line break ends the name") << "select * from t\nwhere a > 1" << true << "t";
        QTest::newRow("CR LF ends the name") << "select * from t\r\nwhere a > 1" << true << "t";
        QTest::newRow("no from") << "select 1" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void tableFromQuery()
    {
        QFETCH(QString, query);
        QFETCH(bool, found);
        QFETCH(QString, table);
        // An empty optional means no from at all, which is not the same as from at the end of the
        // text: that case gives a present but empty name.
        const std::optional<QString> got = tableOfEditedQuery(query);
        QCOMPARE(got.has_value(), found);
        if (found)
            QCOMPARE(*got, table);
    }

    void flatten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("flat");
        // CR LF and a lone LF each become exactly one blank, so a blank line between a and b gives
        // two blanks. A CR that is not followed by LF stays, as in a\rb, and in a\n\rb only the LF
        // is replaced.
        QTest::newRow("three lines, CR LF") << "select *\r\nfrom t\r\nwhere a > 1" << "select * from t where a > 1";
        QTest::newRow("three lines, LF") << "select *\nfrom t\nwhere a > 1" << "select * from t where a > 1";
        QTest::newRow("one blank per break") << "a\r\n\r\nb" << "a  b";
        QTest::newRow("lone CR stays") << "a\rb\r\n" << "a\rb ";
        QTest::newRow("LF CR") << "a\n\rb" << "a \rb";
        QTest::newRow("one line unchanged") << "select 1" << "select 1";
    }
    void flatten()
    {
        QFETCH(QString, text);
        QFETCH(QString, flat);
        QCOMPARE(flattenQuery(text), flat);
    }

    void insertAtCaret_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caretAfter");
        // The name is inserted with no blank added on either side, after spaces are trimmed but
        // not a tab. The caret is clamped to 0..length before insertion and then moved past the
        // name: caret 9 in ab clamps to 2, c is appended and the caret ends at 3, while caret -1
        // clamps to 0 and ends at 1.
        QTest::newRow("no blanks added") << "select from t" << 7 << "qty" << "select qtyfrom t" << 10;
        QTest::newRow("name trimmed of blanks") << "select from t" << 7 << "  qty " << "select qtyfrom t" << 10;
        QTest::newRow("tab kept") << "" << 0 << "\tqty" << "\tqty" << 4;
        QTest::newRow("at the start") << "from t" << 0 << "x" << "xfrom t" << 1;
        QTest::newRow("at the end") << "select " << 7 << "qty" << "select qty" << 10;
        QTest::newRow("empty box") << "" << 0 << "sales" << "sales" << 5;
        QTest::newRow("caret past the end") << "ab" << 9 << "c" << "abc" << 3;
        QTest::newRow("negative caret") << "ab" << -1 << "c" << "cab" << 1;
        // The caret counts characters across the whole text, line break included: select\nfrom
        // plus a blank is 12 characters, so t lands at the end and the caret moves to 13.
        QTest::newRow("second line") << "select\nfrom " << 12 << "t" << "select\nfrom t" << 13;
    }
    void insertAtCaret()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, name);
        QFETCH(QString, result);
        QFETCH(int, caretAfter);
        const CaretInsertion got = ::insertAtCaret(text, caret, name);
        QCOMPARE(got.text, result);
        QCOMPARE(got.caret, caretAfter);
    }

    void fileBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        // A literal backslash-n becomes CR LF only when a blank follows it, and that blank is
        // consumed. In the double-backslash row the first backslash stays as text while the second
        // begins the escape, giving a, backslash, CR LF, b.
        QTest::newRow("with the blank") << "select *\\n from t" << "select *\r\nfrom t";
        QTest::newRow("without the blank") << "select *\\nfrom t" << "select *\\nfrom t";
        QTest::newRow("several") << "a\\n b\\n c" << "a\r\nb\r\nc";
        QTest::newRow("double backslash") << "a\\\\n b" << "a\\\r\nb";
        QTest::newRow("real line breaks stay") << "a\r\nb\n" << "a\r\nb\n";
    }
    void fileBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        QCOMPARE(expandQueryFileBreaks(text), expanded);
    }

    void queryFileRule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("queryBoxEmpty");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QueryFileOutcome::Step>("step");
        QTest::addColumn<QString>("text");
        // An empty path is a cancelled dialog, and focus returns to the data-set box only when the
        // query box is empty. A path that does not exist moves focus to the table box even with an
        // empty query box. An existing but empty file does nothing, and any other content is
        // opened with its escaped breaks expanded.
        QTest::newRow("cancel, no query") << "" << true << false << "" << QueryFileOutcome::FocusDatSet << "";
        QTest::newRow("cancel over a query") << "" << false << false << "" << QueryFileOutcome::FocusRecSet << "";
        QTest::newRow("missing file") << "/no/such.sql" << true << false << "" << QueryFileOutcome::FocusRecSet << "";
        QTest::newRow("empty file") << "/q.sql" << true << true << "" << QueryFileOutcome::Nothing << "";
        QTest::newRow("file") << "/q.sql" << false << true << "select *\\n from t" << QueryFileOutcome::Open
                              << "select *\r\nfrom t";
    }
    void queryFileRule()
    {
        QFETCH(QString, path);
        QFETCH(bool, queryBoxEmpty);
        QFETCH(bool, exists);
        QFETCH(QString, content);
        QFETCH(QueryFileOutcome::Step, step);
        QFETCH(QString, text);
        const QueryFileOutcome got = ::queryFileRule(path, queryBoxEmpty, exists, content);
        QCOMPARE(got.step, step);
        QCOMPARE(got.text, text);
    }

    void readQueryFile()
    {
        // The folder and everything written to it are removed when dir leaves scope. QVERIFY
        // inside the lambda returns only from the lambda, so a failed open records a failure while
        // the slot carries on.
        QTemporaryDir dir;
        auto write = [&](const char *name, const QByteArray &bytes) {
            QFile f(dir.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write("q.sql", "select \xc3\xa9, \xff from t\r\n");
        write("bin.sql", QByteArray("select\0x", 8));
        write("empty.sql", "");
        // The bytes are decoded as UTF-8 with CR LF kept. The lone 0xff byte is not valid UTF-8,
        // so it comes back as the single code unit 0xDCFF rather than being dropped.
        QCOMPARE(::readQueryFile(dir.filePath("q.sql")), QString::fromUtf8("select \xc3\xa9, ") + QChar(0xDCFF)
                                                              + QStringLiteral(" from t\r\n"));
        // Each unusable source gives an empty string with no separate error: a file holding a NUL
        // byte, an empty file, a folder, a missing file, an empty path and an endless device.
        QCOMPARE(::readQueryFile(dir.filePath("bin.sql")), QString());
        QCOMPARE(::readQueryFile(dir.filePath("empty.sql")), QString());
        QCOMPARE(::readQueryFile(dir.path()), QString()); // a folder
        QCOMPARE(::readQueryFile(dir.filePath("missing.sql")), QString());
        QCOMPARE(::readQueryFile(QString()), QString());
        QCOMPARE(::readQueryFile(QStringLiteral("/dev/zero")), QString()); // a device never ends

        QFile big(dir.filePath("big.sql"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte over MaxQueryFileBytes is enough for the whole file to be refused rather than
        // read in part.
        QVERIFY(big.resize(MaxQueryFileBytes + 1));
        big.close();
        QCOMPARE(::readQueryFile(big.fileName()), QString());
    }
};

// Runs the tests with no GUI application object. The moc include provides the meta-object code
// that Q_OBJECT needs for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestQueryText)
#include "tst_querytext.moc"
