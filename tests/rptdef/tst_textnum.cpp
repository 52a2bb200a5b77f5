/*
 * Checks, row by row, the number and text helpers that report definitions use and the Text8 codec
 * that turns stored 8-bit bytes into a QString and back. Each _data slot declares columns and
 * named rows; QtTest then runs the slot of the same name once per row, and QFETCH reads that row's
 * values.
 */
#include <QTest>

#include "platform/text8.h"
#include "rptdef/textnum.h"

class TestTextNum : public QObject
{
    Q_OBJECT

private slots:
    // NumVal reads the number that starts the text after leading spaces and ignores whatever
    // follows, so "12ab" gives 12 and "1 2" stops at the blank with 1. Text with nothing to read,
    // such as "-" or "." alone, gives 0 rather than an error. Only spaces are skipped, so a
    // leading tab ends the scan at once.
    void numVal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("word") << "abc" << 0.0;
        QTest::newRow("leading number") << "12ab" << 12.0;
        QTest::newRow("leading blanks") << "   7" << 7.0;
        QTest::newRow("fraction") << "2.5" << 2.5;
        QTest::newRow("bare fraction") << ".5x" << 0.5;
        QTest::newRow("negative") << "-3" << -3.0;
        QTest::newRow("plus") << "+4" << 4.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("dot alone") << "." << 0.0;
        QTest::newRow("blank inside ends number") << "1 2" << 1.0;
        QTest::newRow("zero padded") << "03" << 3.0;
        QTest::newRow("tab is not a blank") << "\t5" << 0.0;
    }
    void numVal()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(NumVal(text), value);
    }

    // Ties go to the even neighbour on both sides of zero: 2.5 gives 2, 3.5 gives 4, 0.5 gives 0
    // and -2.5 gives -2. A value off the half, such as 2.7, rounds to the nearer whole number.
    void roundingGoesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::newRow("2.5") << 2.5 << 2.0;
        QTest::newRow("3.5") << 3.5 << 4.0;
        QTest::newRow("2.7") << 2.7 << 3.0;
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
    }
    void roundingGoesToEven()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(roundHalfEven(value), rounded);
    }

    // numStr keeps a place for the sign, so 3 and -4 both take two characters. wholeCount cuts the
    // fraction toward zero, gives 0 for negatives and caps values beyond int at its largest value.
    void numberTexts()
    {
        QCOMPARE(numStr(3), QStringLiteral(" 3"));
        QCOMPARE(numStr(-4), QStringLiteral("-4"));
        QCOMPARE(numStr(0), QStringLiteral(" 0"));
        QCOMPARE(numText(2.5), QStringLiteral("2.5"));
        QCOMPARE(numText(3), QStringLiteral("3"));
        QCOMPARE(wholeCount(2.5), 2);
        QCOMPARE(wholeCount(0.9), 0);
        QCOMPARE(wholeCount(-5), 0);
        QCOMPARE(wholeCount(1e30), std::numeric_limits<int>::max());
    }

    // Only the space character goes, wherever it stands; the tab stays. The second compare shows
    // the argument itself is changed as well as returned.
    void delSpacesRemovesBlanksOnly()
    {
        QString text = QStringLiteral(" my  report\tname ");
        QCOMPARE(DelSpaces(text), QStringLiteral("myreport\tname"));
        QCOMPARE(text, QStringLiteral("myreport\tname"));
    }

    // Every row must come back byte for byte after decode and encode, whether or not its bytes are
    // valid UTF-8. The last row holds each byte value from 1 to 255 once.
    void text8KeepsEveryByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QByteArray("plain, \"quoted\"");
        QTest::newRow("utf-8") << QByteArray("Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x8a");
        QTest::newRow("latin-1") << QByteArray("Caf\xe9 \xa3 5");
        QTest::newRow("truncated sequence") << QByteArray("a\xe2\x82");
        QTest::newRow("overlong") << QByteArray("\xc0\xaf");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80");
        QTest::newRow("every byte") << [] {
            QByteArray all;
            for (int b = 1; b < 256; ++b)
                all.append(char(b));
            return all;
        }();
    }
    void text8KeepsEveryByte()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(Text8::encode(Text8::decode(bytes)), bytes);
    }

    // Valid UTF-8 reads as the characters it encodes, so decode does more than give one character
    // per byte.
    void text8ShowsUtf8AsText()
    {
        QCOMPARE(Text8::decode("Caf\xc3\xa9"), QStringLiteral("Café"));
    }
};

QTEST_GUILESS_MAIN(TestTextNum)
#include "tst_textnum.moc"
