#include <QTest>

#include "rptdef/rptdef.h"

namespace {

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
        const int brk = int(NameKind::Break), tot = int(NameKind::Total), col = int(NameKind::Column);
        const QStringList nameNamed{QStringLiteral("name"), QStringLiteral("named")};
        QTest::newRow("exact") << QStringList{"id", "item", "qty"} << "qty" << brk << "" << "3";
        QTest::newRow("case folded") << QStringList{"id", "Item"} << "ITEM" << col << "" << "2";
        QTest::newRow("short name shadows") << nameNamed << "named" << brk << "" << "1";
        QTest::newRow("h matches any break") << QStringList{"h", "qty"} << "qty" << brk << "" << "1";
        QTest::newRow("h matches any column") << QStringList{"h", "qty"} << "qty" << col << "" << "1";
        QTest::newRow("h matches empty text") << QStringList{"h"} << "" << tot << "" << "1";
        QTest::newRow("g matches a total") << QStringList{"g", "qty"} << "qty" << tot << "" << "1";
        QTest::newRow("g misses a column") << QStringList{"g", "qty"} << "qty" << col << "" << "2";
        QTest::newRow("no match keeps old") << QStringList{"id", "qty"} << "price" << col << "7" << "7";
        QTest::newRow("no match stays empty") << QStringList{"id", "qty"} << "price" << brk << "" << "";
        QTest::newRow("empty entry matches") << QStringList{"", "qty"} << "qty" << brk << "" << "1";
        QTest::newRow("no field list") << QStringList{} << "qty" << brk << "5" << "5";
    }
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
        QVERIFY(!lookupFieldNumber(fields, QStringLiteral("qty"), NameKind::Column, target));
        fields.FldCount = QStringLiteral("1.5"); // rounds to 2
        QVERIFY(lookupFieldNumber(fields, QStringLiteral("qty"), NameKind::Column, target));
        QCOMPARE(target, QStringLiteral("2"));
    }

    void lookupNeverReadsPastTheTable()
    {
        FieldList fields = fieldsOf({QStringLiteral("x")});
        fields.FldCount = QStringLiteral("100000");
        QString target;
        QVERIFY(lookupFieldNumber(fields, QStringLiteral("zzz"), NameKind::Column, target));
        QCOMPARE(target, QStringLiteral("2")); // entry 2 is empty, and an empty name matches
    }
};

QTEST_GUILESS_MAIN(TestRptDef)
#include "tst_rptdef.moc"
