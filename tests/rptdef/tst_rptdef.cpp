/*
 * Checks the report definition record and the lookup that turns a name into a field number. The
 * first test writes each scalar line's own number into it and reads the named members back, which
 * pins the member each file line maps to. The table-driven cases run lookupFieldNumber over a
 * FieldList built from plain names and compare the target text it leaves. The last two tests show
 * how FldCount bounds the search.
 */
#include <QTest>

#include "rptdef/rptdef.h"

namespace {

// Fills the table from index 1, since field numbers count from 1: "qty" third in the list is field
// 3. Index 0 is left unset. The count is stored as text with a leading blank, so three names give
// " 3".
FieldList fieldsOf(const QStringList &names)
{
    FieldList fields;
    for (int i = 0; i < names.size(); ++i)
        fields.FldTab[size_t(i + 1)] = names.at(i);
    fields.FldCount = u' ' + QString::number(names.size());
    return fields;
}

} // namespace

class TestRptDef : public QObject
{
    Q_OBJECT

private slots:
    void scalarLinesFollowTheFileOrder()
    {
        RptDef def;
        for (int line = 1; line <= RptDef::ScalarLines; ++line)
            def.scalar(line) = QString::number(line);
        QCOMPARE(def.RptName, QStringLiteral("1"));
        QCOMPARE(def.Query, QStringLiteral("3"));
        QCOMPARE(def.PgNoPos, QStringLiteral("5"));
        QCOMPARE(def.DetSpace, QStringLiteral("10"));
        QCOMPARE(def.NoCols, QStringLiteral("12"));
        QCOMPARE(def.TotNo, QStringLiteral("14"));
    }

    void lookup_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // The kinds travel as ints because the data table holds them in an int column; lookup
        // casts them back to NameKind.
        const int brk = int(NameKind::Break), tot = int(NameKind::Total), col = int(NameKind::Column);
        const QStringList nameNamed{QStringLiteral("name"), QStringLiteral("named")};
        const QStringList inv{"id", "qty", "price", "amount", "net_amount", "region"};
        QTest::newRow("exact") << QStringList{"id", "item", "qty"} << "qty" << brk << "" << "3";
        QTest::newRow("case folded") << QStringList{"id", "Item"} << "ITEM" << col << "" << "2";
        // A whole name beats an earlier field whose name is only contained in the text.
        QTest::newRow("whole name beats shorter") << nameNamed << "named" << brk << "" << "2";
        // "paid" contains "id", but a whole name wins over a contained one, so field 3 replaces
        // the earlier "1".
        QTest::newRow("paid is not id") << QStringList{"id", "customer", "paid"} << "paid" << col << "1" << "3";
        QTest::newRow("net_amount is not amount") << inv << "net_amount" << tot << "" << "5";
        QTest::newRow("whole name, blanks and case") << inv << "  Net_Amount " << col << "" << "5";
        QTest::newRow("field name with end blanks") << QStringList{"id", " paid "} << "paid" << col << "" << "2";
        QTest::newRow("first of two whole names") << QStringList{"a", "Qty", "qty"} << "qty" << col << "" << "2";
        // Without a whole name the first contained name still wins, suffixes included.
        QTest::newRow("contained when none is whole") << nameNamed << "named x" << brk << "" << "1";
        // Without a whole-name match the contained "id" is taken, so "paid" gives field 1.
        QTest::newRow("paid kept as id without paid") << QStringList{"id", "customer"} << "paid" << col << "" << "1";
        // The rows whose first field is "h" or "g" pin field names that match regardless of the
        // text, "h" for the kinds shown and "g" for totals only.
        QTest::newRow("h matches any break") << QStringList{"h", "qty"} << "price" << brk << "" << "1";
        QTest::newRow("h matches any column") << QStringList{"h", "qty"} << "price" << col << "" << "1";
        QTest::newRow("h matches empty text") << QStringList{"h"} << "" << tot << "" << "1";
        QTest::newRow("empty text is never whole") << QStringList{"h", ""} << "" << tot << "" << "1";
        QTest::newRow("g matches a total") << QStringList{"g", "qty"} << "price" << tot << "" << "1";
        QTest::newRow("g misses a column") << QStringList{"g", "qty"} << "qty x" << col << "" << "2";
        // A miss leaves the target exactly as it was, whether it held a number or nothing.
        QTest::newRow("no match keeps old") << QStringList{"id", "qty"} << "price" << col << "7" << "7";
        QTest::newRow("no match stays empty") << QStringList{"id", "qty"} << "price" << brk << "" << "";
        QTest::newRow("empty entry matches") << QStringList{"", "qty"} << "qty x" << brk << "" << "1";
        QTest::newRow("whole name beats empty entry") << QStringList{"", "qty"} << "qty" << brk << "" << "2";
        QTest::newRow("no field list") << QStringList{} << "qty" << brk << "5" << "5";
    }
    // The target starts from the row's before value, so the no-match rows can show that a miss
    // changes nothing.
    void lookup()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QString target = before;
        lookupFieldNumber(fieldsOf(fields), name, NameKind(kind), target);
        QCOMPARE(target, after);
    }

    void lookupStopsAtFldCount()
    {
        // Entries above the count keep an earlier listing's names but are never searched.
        FieldList fields = fieldsOf({QStringLiteral("a1"), QStringLiteral("qty")});
        fields.FldCount = QStringLiteral(" 1");
        QString target;
        // With a count of 1 only "a1" is searched, so the lookup reports no match even though
        // "qty" sits in entry 2.
        QVERIFY(!lookupFieldNumber(fields, QStringLiteral("qty"), NameKind::Column, target));
        fields.FldCount = QStringLiteral("1.5"); // rounds to 2
        QVERIFY(lookupFieldNumber(fields, QStringLiteral("qty"), NameKind::Column, target));
        QCOMPARE(target, QStringLiteral("2"));
    }

    void lookupNeverReadsPastTheTable()
    {
        FieldList fields = fieldsOf({QStringLiteral("x")});
        // The count claims far more entries than the table has. The lookup still returns and finds
        // entry 2, because entries never set are empty and an empty name matches any text.
        fields.FldCount = QStringLiteral("100000");
        QString target;
        QVERIFY(lookupFieldNumber(fields, QStringLiteral("zzz"), NameKind::Column, target));
        QCOMPARE(target, QStringLiteral("2")); // entry 2 is empty, and an empty name matches
    }
};

QTEST_GUILESS_MAIN(TestRptDef)
#include "tst_rptdef.moc"
