/*
 * Checks EditWord, which prints a number into the fixed layout of an edit word, and DecimalText,
 * which holds a number as decimal digits. Each row parses its value with DecimalText::parse,
 * formats it through the word and compares the text; the numbers slot also checks that the result
 * is exactly as long as the word. Rows cover zero suppression, commas, floating and fixed "$", "*"
 * fill, "&" blanks, a sign status after the digits, rounding half away from zero and "#" for
 * numbers that do not fit.
 */
#include <QTest>

#include "runtime/editword.h"

class TestEditWord : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("printed");
        // Worked from "  ,   , $0.  " and 1234.56: the two blanks after the point take 56, the
        // digits 1234 fill the places before it, a comma prints only when a digit stands to its
        // left, and the "$" floats to just left of the first printed digit. The "$" place itself
        // can hold a digit, as the 3 shows.
        QTest::newRow("floating $") << "  ,   , $0.  " << "1234.56" << "    $1,234.56";
        QTest::newRow("floating $, small") << "  ,   , $0.  " << "4.56" << "        $4.56";
        // Zero suppression covers the places up to and including the "0", so a value below one
        // prints only its point and decimals, here with the floating "$" just before the point.
        QTest::newRow("floating $, zero") << "  ,   , $0.  " << "0" << "         $.00";
        QTest::newRow("commas") << "  ,   ,  0.  " << "1234.56" << "     1,234.56";
        // A word with no status after its decimals has nowhere to put a sign, so the minus is
        // dropped.
        QTest::newRow("no status drops sign") << "  ,   ,  0.  " << "-1234.56" << "     1,234.56";
        QTest::newRow("zero suppressed to stop") << "  ,   ,  0.  " << "0.05" << "          .05";
        // A "-" or "CR" after the decimals prints only for negative numbers; otherwise it turns
        // into blanks of the same width.
        QTest::newRow("minus status, negative") << "   0.  -" << "-12.5" << "  12.50-";
        QTest::newRow("minus status, positive") << "   0.  -" << "12.5" << "  12.50 ";
        QTest::newRow("CR status, negative") << "   0.  CR" << "-12.5" << "  12.50CR";
        QTest::newRow("CR status, positive") << "   0.  CR" << "12.5" << "  12.50  ";
        // -0.001 rounds to zero at two places and then prints with no sign.
        QTest::newRow("negative zero shows no sign") << "   0.  -" << "-0.001" << "    .00 ";
        // "*" at the stop fills the suppressed places, commas included, with asterisks instead of
        // blanks.
        QTest::newRow("asterisk fill") << "  ,   ,  *.  " << "1234.56" << "*****1,234.56";
        QTest::newRow("asterisk fill, zero") << "  ,   ,  *.  " << "0" << "**********.00";
        QTest::newRow("zero in the first place") << "0   " << "12" << " 012";
        // "&" prints as a blank, while letters in the word print as written.
        QTest::newRow("ampersand blank") << "  0&units" << "5" << "  5 units";
        // A number that needs more places than the word has fills the whole width with "#".
        // Rounding can cause this: 999.5 becomes 1000, four digits for three places.
        QTest::newRow("overflow") << "  0" << "1234" << "###";
        QTest::newRow("overflow after rounding") << "  0" << "999.5" << "###";
        // Ties round away from zero on both sides: 2.5 gives 3, and -0.5 gives 1 with the minus
        // status.
        QTest::newRow("half away from zero") << "  0" << "2.5" << "  3";
        QTest::newRow("half away, negative") << "  0-" << "-0.5" << "  1-";
        // -2.675 rounds to 2.68 because DecimalText keeps the digits as written, so the tie is
        // exact.
        QTest::newRow("decimal rounding") << "  0.  -" << "-2.675" << "  2.68-";
        QTest::newRow("fixed $") << "$  ,   0.  " << "1234.5" << "$   1234.50";
        // A "$" before the first digit place stays where it stands instead of floating. The digits
        // run on through the word's text: the last two land in the blanks after "Dollars&", and
        // the asterisks fill the suppressed places.
        QTest::newRow("fixed $ with fill") << "$     ,  **Dollars&  &Cents" << "2941836"
                                           << "$***29,418*Dollars 36 Cents";
        // With no "0" in the word every leading zero is suppressed, so zero prints as blanks only.
        QTest::newRow("no stop: all zeros blank") << "   " << "0" << "   ";
        QTest::newRow("no stop, digits") << "  ,   " << "1234" << " 1,234";
        QTest::newRow("exponent") << "     0" << "1.5e3" << "  1500";
    }
    void numbers()
    {
        QFETCH(QString, word);
        QFETCH(QString, value);
        QFETCH(QString, printed);
        DecimalText number;
        QVERIFY(DecimalText::parse(value, number));
        const QString out = EditWord(word).format(number);
        QCOMPARE(out, printed);
        QCOMPARE(out.size(), word.size());
    }

    // Words with more digit positions than a number has digits, far past the usual 128.
    void wideWords_data()
    {
        // Worked: in "130 decimals" the word is 133 characters long; 0.5 puts 5 in the first
        // decimal place and pads the other 129 with zeros. 1e127 has 128 digits, so 127 places
        // overflow and 128 fit. 9.9 in a word without a point rounds to 10, one digit longer than
        // 9.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("printed");
        const QString blanks200(200, u' ');
        QTest::newRow("200 places, small number") << blanks200 + u'0' << "57" << QString(199, u' ') + QStringLiteral("57");
        QTest::newRow("130 decimals") << QStringLiteral(" 0.") + QString(130, u' ') << "0.5"
                                      << QStringLiteral("  .5") + QString(129, u'0');
        QTest::newRow("1e150 in 200 places") << blanks200 + u'0' << "1e150"
                                             << QString(50, u' ') + u'1' + QString(150, u'0');
        QTest::newRow("1e150 in 130 places") << QString(129, u' ') + u'0' << "1e150" << QString(130, u'#');
        QTest::newRow("127 places, 128 digits") << QString(126, u' ') + u'0' << "1e127" << QString(127, u'#');
        QTest::newRow("128 places, 128 digits") << QString(127, u' ') + u'0' << "1e127"
                                                << u'1' + QString(127, u'0');
        QTest::newRow("rounds up into a new digit") << QString(127, u' ') + u'0' << "9.9" << QString(126, u' ') + QStringLiteral("10");
    }
    void wideWords()
    {
        QFETCH(QString, word);
        QFETCH(QString, value);
        QFETCH(QString, printed);
        DecimalText number;
        QVERIFY(DecimalText::parse(value, number));
        QCOMPARE(EditWord(word).format(number), printed);
    }

    void decimalsAndDigits()
    {
        const EditWord word(QStringLiteral("  ,   , $0.  "));
        // decimals counts the blanks after the point, 2. digitPositions counts the six blanks
        // before the "$", the "$", the "0" and the two decimal places, 10 in all; the commas and
        // the point do not count.
        QCOMPARE(word.decimals(), 2);
        QCOMPARE(word.digitPositions(), 10);
        QCOMPARE(EditWord(QStringLiteral("  0.0.  ")).decimals(), 0); // two points: no decimals
    }

    void textAndNull()
    {
        const EditWord word(QStringLiteral("   0.  "));
        // formatText left-aligns text and pads it with blanks to the word's width, cutting any
        // text that is longer. blank gives the word's width in blanks.
        QCOMPARE(word.formatText(QStringLiteral("N/A")), QStringLiteral("N/A    "));
        QCOMPARE(word.formatText(QStringLiteral("much too long")), QStringLiteral("much to"));
        QCOMPARE(word.blank(), QStringLiteral("       "));
    }

    void doublesPrintAsTheyRead()
    {
        // 0.1 + 0.2 is 0.30000000000000004 as a double; two decimals show 0.30.
        QCOMPARE(EditWord(QStringLiteral(" 0.  ")).format(DecimalText::fromDouble(0.1 + 0.2)), QStringLiteral("  .30"));
        // fromDouble keeps 2.675 as the digits 2.675, so a later rounding to two places meets an
        // exact tie.
        QCOMPARE(DecimalText::fromDouble(2.675).toString(), QStringLiteral("2.675"));
        // The smallest qint64 has no positive counterpart in qint64, yet fromInteger gives all its
        // digits.
        QCOMPARE(DecimalText::fromInteger(std::numeric_limits<qint64>::min()).toString(),
                 QStringLiteral("-9223372036854775808"));
    }

    void notNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("word") << "abc";
        QTest::newRow("trailing letters") << "12ab";
        QTest::newRow("empty") << "";
        QTest::newRow("bare exponent") << "1e";
    }
    void notNumbers()
    {
        // parse needs the whole text to be a number. So "12ab" fails here although NumVal reads it
        // as 12, and "1e" with no exponent digits fails too.
        QFETCH(QString, text);
        DecimalText number;
        QVERIFY(!DecimalText::parse(text, number));
    }
};

QTEST_GUILESS_MAIN(TestEditWord)
#include "tst_editword.moc"
