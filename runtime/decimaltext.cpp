#include "runtime/decimaltext.h"

#include <cmath>
#include <cstdio>

bool DecimalText::parse(QStringView text, DecimalText &out)
{
    qsizetype i = 0;
    qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    while (n > i && text[n - 1] == u' ')
        --n;
    DecimalText d;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        d.m_negative = text[i] == u'-';
        ++i;
    }
    QByteArray digits;
    int intLen = 0;
    bool any = false;
    bool seenPoint = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            any = true;
            digits.append(char(c));
            if (!seenPoint)
                ++intLen;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!any)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        int exponent = 0;
        bool expAny = false;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            expAny = true;
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
        }
        if (!expAny)
            return false;
        intLen += expNegative ? -exponent : exponent;
    }
    if (i != n)
        return false;
    qsizetype lead = 0;
    while (lead < digits.size() && digits.at(lead) == '0')
        ++lead;
    d.m_digits = digits.mid(lead);
    d.m_intLen = intLen - int(lead);
    out = d;
    return true;
}

DecimalText DecimalText::fromInteger(qint64 value)
{
    DecimalText d;
    d.m_negative = value < 0;
    const quint64 magnitude = d.m_negative ? quint64(0) - quint64(value) : quint64(value);
    d.m_digits = magnitude == 0 ? QByteArray() : QByteArray::number(magnitude);
    d.m_intLen = int(d.m_digits.size());
    return d;
}

DecimalText DecimalText::fromDouble(double value)
{
    if (!std::isfinite(value))
        return fromInteger(0);
    char buf[40];
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value)
            break;
    }
    DecimalText d;
    parse(QString::fromLatin1(buf), d);
    return d;
}

QByteArray DecimalText::scaledDigits(int decimals) const
{
    if (m_digits.isEmpty())
        return {};
    const qsizetype keep = qsizetype(m_intLen) + decimals;
    if (keep <= 0)
        return (keep == 0 && m_digits.at(0) >= '5') ? QByteArray("1") : QByteArray();
    if (keep >= m_digits.size())
        return m_digits + QByteArray(keep - m_digits.size(), '0');
    QByteArray result = m_digits.left(keep);
    if (m_digits.at(keep) >= '5') {
        qsizetype k = result.size() - 1;
        while (k >= 0 && result.at(k) == '9') {
            result[k] = '0';
            --k;
        }
        if (k < 0)
            result.prepend('1');
        else
            result[k] = char(result.at(k) + 1);
    }
    qsizetype lead = 0;
    while (lead < result.size() && result.at(lead) == '0')
        ++lead;
    return result.mid(lead);
}

QString DecimalText::toString() const
{
    if (m_digits.isEmpty())
        return QStringLiteral("0");
    QByteArray s;
    if (m_intLen <= 0)
        s = "0." + QByteArray(-m_intLen, '0') + m_digits;
    else if (m_intLen >= m_digits.size())
        s = m_digits + QByteArray(m_intLen - m_digits.size(), '0');
    else
        s = m_digits.left(m_intLen) + '.' + m_digits.mid(m_intLen);
    if (m_negative)
        s.prepend('-');
    return QString::fromLatin1(s);
}
