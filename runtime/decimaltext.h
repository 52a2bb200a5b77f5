#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

/// A number held as decimal digits, so that rounding for print happens on the digits a person
/// sees (2.675 rounds to 2.68) rather than on a binary fraction.
class DecimalText
{
public:
    /// Parses "[+-]digits[.digits][e[+-]digits]" with optional blanks around; false when the
    /// text is not such a number.
    static bool parse(QStringView text, DecimalText &out);
    static DecimalText fromInteger(qint64 value);
    /// Uses the shortest form that reads back as the same double (up to 17 digits).
    static DecimalText fromDouble(double value);

    bool isNegative() const { return m_negative; }

    /// The number in plain decimal ("-1234.5", "0"), with every digit it holds.
    QString toString() const;

    /// The value times 10^decimals, rounded half away from zero, as digits without leading zeros
    /// (empty for zero). The sign is not included.
    QByteArray scaledDigits(int decimals) const;

private:
    bool m_negative = false;
    QByteArray m_digits; ///< significant digits, no leading zeros
    int m_intLen = 0;    ///< how many of the digits stand before the decimal point (may be <0 or >size)
};
