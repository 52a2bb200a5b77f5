/*
 * Turns the text that numbers are kept as into values and back. NumVal scans the longest decimal
 * prefix by hand and gives only that slice to Qt's parser, while numText and numStr print whole
 * values without a fraction or exponent.
 */
#include "rptdef/textnum.h"

#include <cmath>
#include <limits>

double NumVal(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype digitsStart = i;
    // isDigit alone also accepts digits of other scripts; the code check keeps only ASCII 0 to 9.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    bool anyDigit = i > digitsStart;
    if (i < n && text[i] == u'.') {
        const qsizetype fracStart = ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
        anyDigit = anyDigit || i > fracStart;
    }
    // A sign or point with no digit, such as "-.", gives 0 here rather than reaching the parser.
    if (!anyDigit)
        return 0.0;
    bool ok = false;
    // Only the scanned slice, sign included, is parsed, so "12ab" parses as "12".
    const double v = text.mid(start, i - start).toString().toDouble(&ok);
    return ok ? v : 0.0;
}

double roundHalfEven(double value)
{
    // nearbyint rounds in the current mode, which is round-to-nearest-even unless changed.
    return std::nearbyint(value);
}

int wholeCount(double value)
{
    // The negated comparison makes NaN, which fails every comparison, give 0 as well.
    if (!(value >= 1.0))
        return 0;
    constexpr double cap = std::numeric_limits<int>::max();
    // Values at or past INT_MAX are capped before the cast, as converting an out-of-range double
    // to int is undefined; 3.9 gives 3.
    return value >= cap ? std::numeric_limits<int>::max() : int(std::trunc(value));
}

QString DelSpaces(QString &text)
{
    text.remove(u' ');
    return text;
}

QString numText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    // 3.0 prints as "3"; fractions and values of 1e15 or more use 15 significant digits, so 2.5
    // gives "2.5".
    if (std::trunc(value) == value && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString numStr(double value)
{
    const QString s = numText(value);
    return value < 0 ? s : u' ' + s;
}

QString trimBlanks(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b).toString();
}
