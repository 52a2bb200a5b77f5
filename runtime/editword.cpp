/*
 * Compiles an edit word into positions once, then edits numbers through it. The constructor finds
 * the stop, the end of the body, the end of the status and the digit positions, and counts
 * decimals from the places after a single point. formatInto then fills those positions with the
 * digits that scaledDigits gives for that many decimals. Every output it writes is exactly as wide
 * as the word.
 */
#include "runtime/editword.h"

#include <vector>

EditWord::EditWord(const QString &word)
    : m_word(word)
{
    const int width = int(word.size());
    int stop = -1;
    for (int i = 0; i < width; ++i) {
        if (word[i] == u'0' || word[i] == u'*') {
            stop = i;
            break;
        }
    }
    const int lastBlank = int(word.lastIndexOf(u' '));
    // The body runs through the last blank or the stop, whichever comes later; what follows is the
    // status and the expansion.
    m_bodyEnd = std::max(lastBlank, stop) + 1;
    m_stop = stop;
    m_asteriskFill = stop >= 0 && word[stop] == u'*';
    m_fixedDollar = width > 0 && word[0] == u'$';
    // A "$" in place 0 stays fixed, so only a "$" further right can float.
    if (stop > 0 && word[stop - 1] == u'$' && stop - 1 > 0)
        m_floatingDollar = stop - 1;

    // The status runs from the body to the first "CR" after it, or to a "-" that ends the word.
    m_statusEnd = m_bodyEnd;
    const qsizetype cr = word.indexOf(QStringLiteral("CR"), m_bodyEnd);
    if (cr >= 0)
        m_statusEnd = int(cr) + 2;
    else if (width > m_bodyEnd && word.back() == u'-')
        m_statusEnd = width;

    int point = -1;
    int points = 0;
    for (int i = 0; i < m_bodyEnd; ++i) {
        const QChar c = word[i];
        if (c == u' ' || i == stop || i == m_floatingDollar)
            m_digitPositions << i;
        else if (c == u'.')
            point = i, ++points;
    }
    // With no point, or with more than one, the word prints whole numbers.
    if (points == 1) {
        for (int p : std::as_const(m_digitPositions))
            m_decimals += p > point ? 1 : 0;
    }
}

QString EditWord::format(const DecimalText &number) const
{
    QString out(m_word.size(), u' ');
    formatInto(out.data(), number);
    return out;
}

bool EditWord::formatInto(QChar *out, const DecimalText &number) const
{
    const int width = int(m_word.size());
    const int n = int(m_digitPositions.size());
    // A word with more digit positions than the usual buffer holds gets a buffer of its size, so
    // every digit read below was written.
    char small[DecimalText::ScaledCapacity];
    std::vector<char> large;
    char *scaled = small;
    int capacity = DecimalText::ScaledCapacity;
    if (n >= capacity) {
        capacity = n + 1;
        large.resize(size_t(capacity));
        scaled = large.data();
    }
    const int count = number.scaledDigits(m_decimals, scaled, capacity);
    if (count > n) {
        std::fill(out, out + width, QChar(u'#'));
        return false;
    }
    // A value that rounds to zero prints no status, so -0.001 at two decimals gets no CR.
    const bool negative = number.isNegative() && count > 0;
    const QChar fill = m_asteriskFill ? QChar(u'*') : QChar(u' ');
    const QChar *word = m_word.constData();

    bool significant = false;
    int firstPrinted = -1;
    int k = 0;
    for (int i = 0; i < m_bodyEnd; ++i) {
        const QChar c = word[i];
        const bool isDigit = k < n && m_digitPositions[k] == i;
        if (isDigit) {
            // Digits stand right-aligned over the digit positions, zeros in front.
            const int fromEnd = n - k;
            // Word "   0.  " has positions 0,1,2,3,5,6 and 2 decimals; 57.63 scales to "5763" and
            // prints "  57.63", while zero prints "    .00", since suppression ends only after the
            // stop.
            const char d = fromEnd > count ? '0' : scaled[count - fromEnd];
            ++k;
            if (!significant && d != '0')
                significant = true;
            out[i] = significant ? QChar(QLatin1Char(d)) : fill;
            if (significant && firstPrinted < 0)
                firstPrinted = i;
            if (i == m_stop)
                significant = true;
            continue;
        }
        if (i == 0 && m_fixedDollar) {
            out[i] = c;
            continue;
        }
        if (significant && firstPrinted < 0)
            firstPrinted = i;
        // Constants before the first significant place, such as commas, take the fill char as
        // well.
        out[i] = significant ? (c == u'&' ? QChar(u' ') : c) : fill;
    }
    if (m_floatingDollar >= 0) {
        // The floating "$" goes just left of the first printed place, or of the body's end when
        // nothing printed; when that place is 0 there is no room, and no "$" is printed.
        const int at = (firstPrinted < 0 ? m_bodyEnd : firstPrinted) - 1;
        if (at >= 0)
            out[at] = u'$';
    }
    // The status shows only for negative values and is blank otherwise; the expansion after it
    // always prints.
    for (int i = m_bodyEnd; i < m_statusEnd; ++i)
        out[i] = negative ? (word[i] == u'&' ? QChar(u' ') : word[i]) : QChar(u' ');
    for (int i = m_statusEnd; i < width; ++i)
        out[i] = word[i] == u'&' ? QChar(u' ') : word[i];
    return true;
}

int EditWord::constantZeroAfterStop() const
{
    if (m_stop < 0)
        return -1;
    for (int i = m_stop + 1; i < int(m_word.size()); ++i) {
        if (m_word[i] == u'0' || m_word[i] == u'*')
            return i;
    }
    return -1;
}

QString EditWord::formatText(const QString &text) const
{
    const int width = int(m_word.size());
    return text.size() >= width ? text.left(width) : text + QString(width - text.size(), u' ');
}
