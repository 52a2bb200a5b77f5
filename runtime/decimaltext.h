#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

/// A number held as decimal digits, so that rounding for print happens on the digits a person
/// sees (2.675 rounds to 2.68) rather than on a binary fraction. Holds up to MaxDigits
/// significant digits; digits past them are dropped.
class DecimalText
{
public:
    static constexpr int MaxDigits = 40;

    /// Parses "[+-]digits[.digits][e[+-]digits]" with optional blanks around; false when the
    /// text is not such a number.
    static bool parse(QStringView text, DecimalText &out);
    static bool parse(const char *text, qsizetype size, DecimalText &out);
    static DecimalText fromInteger(qint64 value);
    /// Uses the shortest form that reads back as the same double.
    static DecimalText fromDouble(double value);

    bool isNegative() const { return m_negative; }

    /// Room that scaledDigits needs in its output.
    static constexpr int ScaledCapacity = 128;

    /// The value times 10^decimals, rounded half away from zero, as digits without leading zeros
    /// (none for zero), written to out (capacity chars); returns how many. A count above
    /// capacity means the number is too large to write out and nothing was written.
    int scaledDigits(int decimals, char *out, int capacity = ScaledCapacity) const;
    QByteArray scaledDigits(int decimals) const;

    /// The number in plain decimal ("-1234.5", "0"), with every digit it holds.
    QString toString() const;

private:
    void appendDigit(char d);

    bool m_negative = false;
    char m_digits[MaxDigits] = {}; ///< significant digits, no leading zeros
    int m_len = 0;
    int m_intLen = 0; ///< how many of the digits stand before the decimal point (may be <0 or >m_len)
};
