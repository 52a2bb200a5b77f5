/*
 * Holds a number as up to MaxDigits significant decimal digits, a sign and the place of the
 * decimal point, and turns it back into text. Both parse overloads, fromInteger and fromDouble all
 * pass through the char parser, so every value has the same form: no leading zeros in m_digits,
 * and m_intLen 0 for zero. scaledDigits rounds on these stored digits for the edit words that
 * print them, and toString writes them out in plain form.
 */
#include "runtime/decimaltext.h"

#include <charconv>
#include <limits>
#include <cmath>
#include <vector>

void DecimalText::appendDigit(char d)
{
    // Zeros before the first significant digit, on either side of the point, are not stored; each
    // one lowers m_intLen, and parse later adds back the count of integer digits. Past MaxDigits a
    // digit is dropped without rounding.
    if (m_len == 0 && d == '0') {
        --m_intLen; // a leading zero moves the point, it is not a significant digit
        return;
    }
    if (m_len < MaxDigits)
        m_digits[m_len++] = d;
}

bool DecimalText::parse(const char *text, qsizetype n, DecimalText &out)
{
    qsizetype i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    while (n > i && text[n - 1] == ' ')
        --n;
    DecimalText d;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        d.m_negative = text[i] == '-';
        ++i;
    }
    int intDigits = 0;
    bool any = false;
    bool seenPoint = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            any = true;
            if (!seenPoint)
                ++intDigits;
            d.appendDigit(c);
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!any)
        return false;
    // appendDigit counted skipped leading zeros into m_intLen as negatives; add the digits before
    // the point to get the position of the point relative to the first significant digit.
    d.m_intLen += intDigits;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        int exponent = 0;
        bool expAny = false;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            expAny = true;
            // The exponent stops growing once it reaches six digits, so it cannot overflow; a
            // longer exponent still parses.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
        }
        if (!expAny)
            return false;
        d.m_intLen += expNegative ? -exponent : exponent;
    }
    if (i != n)
        return false;
    if (d.m_len == 0)
        d.m_intLen = 0;
    out = d;
    return true;
}

bool DecimalText::parse(QStringView text, DecimalText &out)
{
    std::vector<char> ascii(size_t(text.size()));
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text[k].unicode();
        // Non-ASCII chars become a char that no branch of the parser accepts, so such text is
        // always rejected.
        ascii[size_t(k)] = c < 128 ? char(c) : '\x01';
    }
    return parse(ascii.data(), text.size(), out);
}

DecimalText DecimalText::fromInteger(qint64 value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    DecimalText d;
    parse(buf, r.ptr - buf, d);
    return d;
}

DecimalText DecimalText::fromDouble(double value)
{
    DecimalText d;
    if (!std::isfinite(value))
        return d;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    parse(buf, r.ptr - buf, d);
    return d;
}

int DecimalText::scaledDigits(int decimals, char *out, int capacity) const
{
    if (m_len == 0)
        return 0;
    // keep is how many digits the scaled value has before rounding: 2.675 at 2 decimals has
    // m_intLen 1, so keep is 3, giving "267", and since the next digit is 5, "268".
    const qint64 keep64 = qint64(m_intLen) + decimals;
    // Rounding up may add a digit in front: keep one char of room for it.
    if (keep64 >= capacity)
        return int(std::min<qint64>(keep64 + 1, std::numeric_limits<int>::max()));
    const int keep = int(keep64);
    // Rounding 0.5 to no decimals gives keep 0, and the first digit 5 makes "1"; with keep below 0
    // the value is under half a unit and yields no digits.
    if (keep <= 0)
        return (keep == 0 && m_digits[0] >= '5') ? (out[0] = '1', 1) : 0;
    if (keep >= m_len) {
        std::copy(m_digits, m_digits + m_len, out);
        std::fill(out + m_len, out + keep, '0');
        return keep;
    }
    std::copy(m_digits, m_digits + keep, out);
    if (m_digits[keep] >= '5') {
        // Carrying through nines: 9.995 at 2 decimals becomes "000", then shifts right and gets a
        // leading 1, giving "1000".
        int k = keep - 1;
        while (k >= 0 && out[k] == '9')
            out[k--] = '0';
        if (k < 0) {
            std::copy_backward(out, out + keep, out + keep + 1);
            out[0] = '1';
            return keep + 1;
        }
        ++out[k];
    }
    return keep;
}

QByteArray DecimalText::scaledDigits(int decimals) const
{
    QByteArray out(ScaledCapacity, '\0');
    const int n = scaledDigits(decimals, out.data());
    // A value too large for the buffer comes back as that many nines, so the caller can still read
    // its width from the length.
    if (n > ScaledCapacity)
        return QByteArray(n, '9');
    out.truncate(n);
    return out;
}

QString DecimalText::toString() const
{
    if (m_len == 0)
        return QStringLiteral("0");
    const QByteArray digits(m_digits, m_len);
    QByteArray s;
    if (m_intLen <= 0)
        s = "0." + QByteArray(-m_intLen, '0') + digits;
    else if (m_intLen >= m_len)
        s = digits + QByteArray(m_intLen - m_len, '0');
    else
        s = digits.left(m_intLen) + '.' + digits.mid(m_intLen);
    if (m_negative)
        s.prepend('-');
    return QString::fromLatin1(s);
}
