/*
 * Runs a report layout over the rows of a prepared SQLite statement and writes the report, as
 * plain text or HTML, to a device. resolveFields first ties each column, break and total of the
 * layout to a result column. ReportEngine::run then steps the statement, finds control breaks by
 * comparing each row with the break values kept as Cell objects, writes footing lines from the
 * group totals kept in Sum objects, and places each row's values on a fixed-width line through
 * ValuePlacer and putValue. PageWriter buffers the lines, starts pages with their headings, page
 * numbers and dates, and records any failed write. Text that is cut and numbers that do not fit
 * are counted per item and returned as layout problems once the rows are done.
 */
#include "runtime/reportengine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <sqlite3.h>

#include <QIODevice>

#include "platform/text8.h"
#include "runtime/datasource.h"
#include "shellsql/schema.h"

namespace {

/// Puts characters on a line at a 0-based column; what passes the line's end is cut, and a
/// control character (a line break inside a value, say) prints as a blank.
void putText(QString &line, int at, const QChar *chars, qsizetype n)
{
    // A start outside the line writes nothing; otherwise n is clipped to the room left, so on a
    // 10-character line, 5 characters at 8 put only the first 2.
    if (at < 0 || at >= line.size())
        return;
    n = std::min(n, line.size() - at);
    QChar *out = line.data() + at;
    for (qsizetype k = 0; k < n; ++k)
        out[k] = chars[k].unicode() < 0x20 || chars[k].unicode() == 0x7F ? QChar(u' ') : chars[k];
}

void putText(QString &line, int at, const QString &text)
{
    putText(line, at, text.constData(), text.size());
}

/// Windows-1252's characters for the bytes 0x80 to 0x9F; the five it leaves undefined show as U+FFFD.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

} // namespace

// The text is taken by value and rewritten in place; each U+DC80..U+DCFF unit becomes the
// character of its byte, and then the whole string is encoded as UTF-8.
QByteArray reportUtf8(QString text)
{
    // Text8 keeps each byte that is not UTF-8 as U+DC80..U+DCFF; such bytes come from files of
    // the old 8-bit platform, whose text was Windows-1252.
    QChar *c = text.data();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u < 0xDC80 || u > 0xDCFF)
            continue;
        // byte is the original byte, 0x80..0xFF. Below 0xA0 it is looked up in Windows1252High;
        // from 0xA0 up the code point has the byte's own number, so U+DCE9 becomes byte 0xE9 and
        // then U+00E9.
        const char16_t byte = u - 0xDC00;
        c[i] = byte < 0xA0 ? QChar(Windows1252High[byte - 0x80]) : QChar(byte);
    }
    return text.toUtf8();
}

namespace {

/// What one column, total or footing label met in the data.
struct ValueStats
{
    qint64 cut = 0;        ///< text values cut to the room
    qint64 overflowed = 0; ///< numbers printed as "#"
    // Measured after trailing blanks are dropped, and capped at int's range.
    int longest = 0;       ///< the longest text value cut
};

// A zero or negative room writes nothing.
void putHashes(QString &line, int at, int room)
{
    if (room > 0)
        std::fill(line.data() + at, line.data() + at + room, QChar(u'#'));
}

/// Writes a value into the room it has on the line. Trailing blanks may be cut; anything else cut
/// is counted, and a number that would lose a character prints as "#" across its room instead.
void putValue(QString &line, int at, int room, const QChar *chars, qsizetype n, bool number, ValueStats &stats)
{
    // Example with room 5: "abc   " (6 characters) drops its trailing blanks to 3 and fits. The
    // number "123456" becomes "#####" and counts as overflowed. The text "abcdefg" prints as
    // "abcde", counts as cut and records 7 as the longest.
    if (n <= room) {
        putText(line, at, chars, n);
        return;
    }
    qsizetype used = n;
    while (used > room && chars[used - 1] == u' ')
        --used;
    if (used <= room) {
        putText(line, at, chars, used);
        return;
    }
    if (number) {
        ++stats.overflowed;
        putHashes(line, at, room);
        return;
    }
    ++stats.cut;
    stats.longest = std::max(stats.longest, int(std::min<qsizetype>(used, std::numeric_limits<int>::max())));
    putText(line, at, chars, room);
}

void putValue(QString &line, int at, int room, const QString &text, bool number, ValueStats &stats)
{
    putValue(line, at, room, text.constData(), text.size(), number, stats);
}

/// One value of a row, kept past the next step for the break comparisons.
struct Cell
{
    // Only the member that type selects is meaningful: i for integers, d for reals, and text for
    // the bytes of both text and blobs.
    int type = SQLITE_NULL;
    qint64 i = 0;
    double d = 0;
    QByteArray text;

    // Text and blob bytes are copied, since SQLite's column pointers stay valid only until the
    // next step and the value must outlive it for the break comparison. Text goes through
    // sqlite3_column_blob, so it is kept as raw UTF-8 bytes.
    static Cell read(sqlite3_stmt *stmt, int col)
    {
        Cell c;
        c.type = sqlite3_column_type(stmt, col);
        switch (c.type) {
        case SQLITE_INTEGER:
            c.i = sqlite3_column_int64(stmt, col);
            break;
        case SQLITE_FLOAT:
            c.d = sqlite3_column_double(stmt, col);
            break;
        case SQLITE_NULL:
            break;
        default:
            c.text = QByteArray(reinterpret_cast<const char *>(sqlite3_column_blob(stmt, col)),
                                sqlite3_column_bytes(stmt, col));
        }
        return c;
    }

    bool isNumber() const { return type == SQLITE_INTEGER || type == SQLITE_FLOAT; }
    double number() const { return type == SQLITE_INTEGER ? double(i) : d; }

    // SQLite's own order of kinds: NULL, numbers, text, blobs.
    int rank() const
    {
        return type == SQLITE_NULL ? 0 : isNumber() ? 1 : type == SQLITE_TEXT ? 2 : 3;
    }

    /// Compares the statement's value with this one without copying it.
    int compareWith(sqlite3_stmt *stmt, int col) const
    {
        // The probe wraps the statement's bytes with fromRawData and so must not outlive this
        // call. A zero-length blob gives a null pointer, hence the fallback to an empty literal.
        Cell probe;
        probe.type = sqlite3_column_type(stmt, col);
        if (probe.type == SQLITE_INTEGER)
            probe.i = sqlite3_column_int64(stmt, col);
        else if (probe.type == SQLITE_FLOAT)
            probe.d = sqlite3_column_double(stmt, col);
        else if (probe.type != SQLITE_NULL) {
            const char *data = reinterpret_cast<const char *>(sqlite3_column_blob(stmt, col));
            probe.text = QByteArray::fromRawData(data ? data : "", sqlite3_column_bytes(stmt, col));
        }
        // The sign compares the new row's value with the kept one: 1 when the data rise, -1 when
        // they fall.
        return compare(probe, *this);
    }

    static int compare(const Cell &a, const Cell &b)
    {
        // Different kinds order by rank alone, so any number sorts before any text, whatever its
        // digits; two NULLs are equal.
        if (a.rank() != b.rank())
            return a.rank() < b.rank() ? -1 : 1;
        if (a.type == SQLITE_NULL)
            return 0;
        if (a.isNumber()) {
            // Two integers compare exactly. Once either side is a real, both are compared as
            // doubles, so integers beyond 2^53 can compare equal to a nearby real.
            if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
                return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
            const double x = a.number(), y = b.number();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        // Text and blobs compare as unsigned bytes over the shorter length, with no collation or
        // case folding; on a tie the shorter value sorts first, so "ab" comes before "abc".
        const int c = std::memcmp(a.text.constData(), b.text.constData(), size_t(std::min(a.text.size(), b.text.size())));
        if (c != 0)
            return c < 0 ? -1 : 1;
        return a.text.size() < b.text.size() ? -1 : a.text.size() > b.text.size() ? 1 : 0;
    }

    // NULL gives an empty string, integers give decimal digits, reals give 15 significant digits,
    // and text or blobs are decoded by Text8.
    QString plainText() const
    {
        switch (type) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QString::number(i);
        case SQLITE_FLOAT: {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.15g", d);
            QString s = QString::fromLatin1(buf);
            // Example: 3.0 prints as "3" and gains ".0". "1e+20" and "2.5" are kept as they are,
            // and so are "nan" and "inf", which contain 'n' or 'i'.
            if (!s.contains(u'.') && !s.contains(u'e') && !s.contains(u'n') && !s.contains(u'i'))
                s += QStringLiteral(".0"); // as SQLite writes a whole real
            return s;
        }
        default:
            return Text8::decode(text);
        }
    }

    /// The value as its column prints it; number tells whether it was printed as a number.
    QString edited(const EditWord &edit, bool *number) const
    {
        *number = isNumber();
        // Without an edit word the value prints as plainText, and number only tells whether its
        // type was numeric.
        if (edit.isEmpty())
            return plainText();
        DecimalText n;
        switch (type) {
        // NULL prints as the edit word's blank form.
        case SQLITE_NULL:
            return edit.blank();
        case SQLITE_INTEGER:
            n = DecimalText::fromInteger(i);
            break;
        case SQLITE_FLOAT:
            n = DecimalText::fromDouble(d);
            break;
        // Text that parses as a decimal is edited like a number and reported as one. Text that
        // does not parse comes back decoded and unedited, and number stays false.
        default: {
            const QString t = Text8::decode(text);
            if (!DecimalText::parse(t, n))
                return t;
            *number = true;
        }
        }
        // The edited form fills a string of exactly the edit word's width, which formatInto writes
        // in place.
        QString out(edit.width(), u' ');
        edit.formatInto(out.data(), n);
        return out;
    }
};

// The 128-bit integer of GCC and Clang; __extension__ keeps pedantic builds from warning about the
// non-standard type.
__extension__ typedef __int128 WideInt;

/// A whole number as decimal digits: exact for the whole 128-bit range.
DecimalText wideDecimal(WideInt value)
{
    // 48 bytes hold the 39 digits of the largest 128-bit magnitude plus a sign. Digits are written
    // from the buffer's end backward, so p ends on the first character.
    char buf[48];
    char *end = buf + sizeof buf;
    char *p = end;
    // The magnitude as unsigned, so that the most negative value needs no special case.
    __extension__ unsigned __int128 magnitude = value < 0 ? -static_cast<unsigned __int128>(value)
                                                          : static_cast<unsigned __int128>(value);
    // A do-while loop, so that zero still yields the single digit "0".
    do {
        *--p = char('0' + int(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = '-';
    DecimalText d;
    DecimalText::parse(p, end - p, d);
    return d;
}

/// A whole number written in text ("[+-]digits", blanks around) that fits 128 bits.
bool parseWide(const QByteArray &text, WideInt &out)
{
    // Only an optional sign followed by digits is accepted, with no blanks anywhere; Addend::read
    // trims before calling. Empty text or a lone sign fails.
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.at(0) == '-';
    if (!text.isEmpty() && (text.at(0) == '-' || text.at(0) == '+'))
        ++i;
    if (i == text.size())
        return false;
    WideInt v = 0;
    for (; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return false;
        // Each digit is added with the number's own sign, so a negative value builds downward and
        // the most negative 128-bit value parses, although its magnitude has no positive
        // counterpart. Any overflow of the multiply or the add rejects the text, as a 40-digit
        // number does.
        if (__builtin_mul_overflow(v, WideInt(10), &v) || __builtin_add_overflow(v, WideInt(negative ? '0' - c : c - '0'), &v))
            return false;
    }
    out = v;
    return true;
}

/// One value read for the totals: a whole number, a real, or nothing to add.
struct Addend
{
    // None covers NULL, blobs and text that holds no finite number; such values leave every sum as
    // it was.
    enum Kind { None, Integer, Wide, Real } kind = None;
    qint64 i = 0;
    WideInt wide = 0; ///< for Wide: a whole number beyond 64 bits, written as text
    double d = 0;

    static Addend read(sqlite3_stmt *stmt, int col)
    {
        Addend a;
        switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER:
            a.kind = Integer;
            a.i = sqlite3_column_int64(stmt, col);
            break;
        case SQLITE_FLOAT:
            a.kind = Real;
            a.d = sqlite3_column_double(stmt, col);
            break;
        case SQLITE_TEXT: {
            // A number held as text counts; other text adds nothing.
            const QByteArray t = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                                            sqlite3_column_bytes(stmt, col))
                                     .trimmed();
            // The attempts pick the narrowest exact form: "42" becomes Integer, a whole number of
            // twenty digits becomes Wide, "12.5" or "1e3" falls through to Real, and "abc" stays
            // None.
            bool ok = false;
            a.i = t.toLongLong(&ok);
            if (ok) {
                a.kind = Integer;
                break;
            }
            if (parseWide(t, a.wide)) {
                a.kind = Wide;
                break;
            }
            a.d = t.toDouble(&ok);
            if (ok && std::isfinite(a.d))
                a.kind = Real;
            break;
        }
        default:
            break;
        }
        return a;
    }
};

/// A running total: whole numbers summed exactly (in 64 bits while they fit, then in 128), reals
/// with Neumaier's compensated summation.
class Sum
{
public:
    // None addends are skipped, so NULLs and non-numeric text do not change the total.
    void add(const Addend &a)
    {
        if (a.kind == Addend::Integer)
            addInteger(a.i);
        else if (a.kind == Addend::Real)
            addReal(a.d);
        else if (a.kind == Addend::Wide)
            addWide(a.wide);
    }

    /// The total; false when it cannot be given exactly (whole numbers beyond 128 bits).
    bool value(DecimalText &out) const
    {
        // The whole part is m_wide plus m_integer. An overflow in that last add counts as one more
        // wrap, in the direction of m_integer's sign. Any net wrap left means the true total lies
        // outside 128 bits, and the footing prints hashes.
        WideInt whole = 0;
        qint64 wraps = m_wraps;
        if (__builtin_add_overflow(m_wide, WideInt(m_integer), &whole))
            wraps += m_integer > 0 ? 1 : -1;
        if (wraps != 0)
            return false;
        // With whole numbers only, the total is exact. Once any real was added, the whole part is
        // converted to double and joined with the compensated real sum, so the result is only as
        // exact as a double.
        if (!m_anyReal) {
            out = m_wide == 0 ? DecimalText::fromInteger(m_integer) : wideDecimal(whole);
            return true;
        }
        out = DecimalText::fromDouble(double(whole) + (m_sum + m_compensation));
        return true;
    }

    // The empty state, whose value() is the integer 0.
    void clear() { *this = Sum(); }

private:
    // Example: with m_integer at the 64-bit maximum minus 5, adding 10 overflows; the old
    // m_integer moves into m_wide and m_integer restarts at 10, so nothing is lost.
    void addInteger(qint64 v)
    {
        qint64 r;
        if (__builtin_add_overflow(m_integer, v, &r)) {
            // Past 64 bits: the running figure moves to the wide part, which holds any count of
            // 64-bit values a run can meet.
            addWide(m_integer);
            m_integer = v;
        } else {
            m_integer = r;
        }
    }
    void addWide(WideInt v)
    {
        // The sum wraps as two's complement does; the wraps are counted, so that a total that
        // returns into range is still exact.
        if (__builtin_add_overflow(m_wide, v, &m_wide))
            m_wraps += v > 0 ? 1 : -1;
    }
    // Example: m_sum = 1e16 and v = 1 give t = 1e16, with the 1 lost to rounding. Since |m_sum| ≥
    // |v|, the compensation gains (1e16 − 1e16) + 1 = 1, which value() adds back.
    void addReal(double v)
    {
        m_anyReal = true;
        const double t = m_sum + v;
        if (std::fabs(m_sum) >= std::fabs(v))
            m_compensation += (m_sum - t) + v;
        else
            m_compensation += (v - t) + m_sum;
        m_sum = t;
    }

    // m_integer carries whole numbers until an add would overflow it. m_sum and m_compensation are
    // the running real sum and its correction. m_anyReal decides whether value() gives an exact
    // whole number or a real.
    qint64 m_integer = 0;
    WideInt m_wide = 0;
    qint64 m_wraps = 0; ///< how often the wide part went past the 128-bit range, up (+) or down (-)
    double m_sum = 0;
    double m_compensation = 0;
    bool m_anyReal = false;
};

/// Writes lines to the output, starting pages with their headings where a page is full.
class PageWriter
{
public:
    // m_capacity is the number of lines a page takes before another starts. m_pad pads each
    // finished page to pageLength only when pageLength is below 9999. discard drops all output and
    // skips the page-start callback, while lines are still formatted and counted.
    PageWriter(const ReportLayout &layout, QDate date, QIODevice &out, bool discard,
               const std::function<void()> &pageStart)
        : m_layout(layout)
        , m_date(date)
        , m_out(out)
        , m_pageStart(pageStart)
        , m_capacity(std::min(layout.linesPerPage, layout.pageLength))
        , m_pad(layout.pageLength < 9999)
        , m_discard(discard)
    {
    }

    /// True once the output device refused a write.
    bool failed() const { return m_failed; }
    /// The system's reason for that refusal.
    int failure() const { return m_errno; }

    // The blanksAfter lines are held in m_pending and written before the next body line, so
    // spacing never ends a page or the report. In text mode, a new page starts when the page
    // already has a body line and the pending blanks plus this line would pass m_capacity. With
    // capacity 60, 58 lines used and 2 pending, 58 + 2 + 1 = 61 starts a page and the 2 blanks are
    // dropped. Needing a body line first stops headings longer than a page from starting pages
    // without end.
    void body(const QString &line, int blanksAfter)
    {
        if (!m_open) {
            startPage();
        } else if (!m_layout.html && m_bodyOnPage > 0 && m_used + m_pending + 1 > m_capacity) {
            startPage(); // spacing is not carried to the top of a new page
        } else {
            for (int i = 0; i < m_pending; ++i)
                emitLine({});
        }
        m_pending = blanksAfter;
        emitLine(line);
        ++m_bodyOnPage;
    }

    // A report with no body lines still gets one page with its headings, and HTML output gets its
    // closing tags; the buffer is then flushed.
    void finish()
    {
        if (!m_open)
            startPage();
        if (m_layout.html)
            write("</pre></body></html>\n");
        flush();
    }

private:
    // In HTML mode only the document head is written, once. Paging, padding, the callback and the
    // page marks below apply to text mode only.
    void startPage()
    {
        if (m_layout.html) {
            startHtml();
            m_open = true;
            return;
        }
        // The page being left is padded with blank lines to pageLength, so every finished page has
        // the same length.
        if (m_open && m_pad) {
            for (int i = m_used; i < m_layout.pageLength; ++i)
                emitLine({});
        }
        // The buffer is flushed first, so every byte of the earlier pages reaches the device
        // before the callback runs.
        if (m_pageStart && !m_discard) {
            flush();
            m_pageStart();
        }
        // Pages are numbered from pgStart: the first page gets pgStart, the second pgStart + 1.
        const qint64 pageNumber = m_layout.pgStart + m_pages;
        ++m_pages;
        m_open = true;
        m_used = 0;
        m_bodyOnPage = 0;
        m_pending = 0;

        const bool marks = m_layout.pgNoPos >= 1 || m_layout.datePos >= 1;
        auto firstLine = [&](const QString &text) {
            QString line(m_layout.lineWidth, u' ');
            putText(line, 0, text.constData(), text.size());
            // A page number or date cut by the line width would read as another one.
            ValueStats ignored;
            // Positions are 1-based, and the mark is placed as a number. At position 78 of an
            // 80-character line the room is 3, so page 123 prints but page 1234 prints "###". A
            // position past the line's end leaves room 0 and writes nothing.
            auto mark = [&](int pos, const QString &text) {
                const int at = pos - 1;
                putValue(line, at, std::max(0, m_layout.lineWidth - at), text, true, ignored);
            };
            if (m_layout.pgNoPos >= 1)
                mark(m_layout.pgNoPos, QString::number(pageNumber));
            if (m_layout.datePos >= 1)
                mark(m_layout.datePos, m_date.toString(QStringLiteral("MM/dd/yyyy")));
            return line;
        };
        // Without headings, a page still gets a line for its number and date when either one has a
        // position.
        if (m_layout.headings.isEmpty() && marks)
            emitLine(firstLine({}));
        // Only the first heading line carries the marks. Each heading line is followed by its own
        // blank lines, and all of them count toward m_used.
        for (qsizetype r = 0; r < m_layout.headings.size(); ++r) {
            const ReportLayout::Heading &h = m_layout.headings.at(r);
            if (r == 0) {
                emitLine(firstLine(h.text));
            } else {
                QString line(m_layout.lineWidth, u' ');
                putText(line, 0, h.text);
                emitLine(line);
            }
            for (int i = 0; i < h.blanksAfter; ++i)
                emitLine({});
        }
    }

    // Written once, at the top of an HTML report; HTML reports have no page breaks, page numbers
    // or dates.
    void startHtml()
    {
        // A byte order mark tells browsers the page is UTF-8; the designer's markup names no charset.
        write("\xEF\xBB\xBF");
        if (m_layout.headings.isEmpty()) {
            // Without headings, a minimal document is made, titled with the escaped report name.
            const QString title = m_layout.reportName.toHtmlEscaped();
            write(reportUtf8(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + title
                             + QStringLiteral("</title></head><body><pre>\n")));
            return;
        }
        // The heading lines carry the designer's markup: they are written as they are, with the
        // charset said in the head (or, without one, before the markup, where browsers look first).
        bool charsetSaid = false;
        for (const ReportLayout::Heading &h : m_layout.headings) {
            QString text = h.text;
            if (!charsetSaid) {
                // The meta tag goes right after the first "<head>" found in any heading line; 6 is
                // the length of "<head>". If the first heading line has no "<head>", the tag is
                // written before it, and charsetSaid then leaves any later "<head>" alone.
                const qsizetype head = text.indexOf(QLatin1String("<head>"), 0, Qt::CaseInsensitive);
                if (head >= 0) {
                    text.insert(head + 6, QLatin1String("<meta charset=\"utf-8\">"));
                    charsetSaid = true;
                } else if (&h == &m_layout.headings.front()) {
                    write("<meta charset=\"utf-8\">\n");
                    charsetSaid = true;
                }
            }
            write(reportUtf8(text));
            write("\n");
        }
        // A <pre> is opened unless the last heading line already ends with one, so the body lines
        // keep their columns.
        if (!m_layout.headings.back().text.endsWith(QStringLiteral("<pre>"), Qt::CaseInsensitive))
            write("<pre>\n");
    }

public:
    // After one short write the writer stays failed, and later buffers are cleared without being
    // written. errno is read right after the short write. With discard, the buffer is only
    // cleared.
    void flush()
    {
        if (!m_discard && !m_failed && m_out.write(m_buffer) != m_buffer.size()) {
            m_failed = true;
            m_errno = errno;
        }
        m_buffer.clear();
    }

private:
    // Bytes collect in m_buffer and reach the device in chunks of at least 64 KiB, apart from the
    // flushes at page starts and at the end.
    void write(const QByteArray &bytes)
    {
        m_buffer += bytes;
        if (m_buffer.size() >= 64 * 1024)
            flush();
    }

    // Trailing blanks are dropped from every line, and each call counts one line on the page,
    // empty or not. A text-mode line of pure ASCII is copied byte for byte into the buffer. Any
    // other line, and every HTML line, goes through reportUtf8, with HTML lines escaped first.
    void emitLine(const QString &line)
    {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1] == u' ')
            --end;
        ++m_used;
        const QChar *c = line.constData();
        bool ascii = !m_layout.html;
        for (qsizetype k = 0; ascii && k < end; ++k)
            ascii = c[k].unicode() < 0x80;
        if (ascii) {
            // The common case: copy the line byte for byte.
            const qsizetype at = m_buffer.size();
            m_buffer.resize(at + end + 1);
            char *out = m_buffer.data() + at;
            for (qsizetype k = 0; k < end; ++k)
                out[k] = char(c[k].unicode());
            out[end] = '\n';
            if (m_buffer.size() >= 64 * 1024)
                flush();
            return;
        }
        const QString trimmed = line.left(end);
        write(reportUtf8(m_layout.html ? trimmed.toHtmlEscaped() : trimmed));
        write("\n");
    }

    // The layout is referenced, not copied, and must outlive the writer.
    const ReportLayout &m_layout;
    QDate m_date;
    QIODevice &m_out;
    // Held by reference: the function object passed in must outlive the writer.
    const std::function<void()> &m_pageStart;
    int m_capacity;
    bool m_pad;
    bool m_discard;
    bool m_failed = false;
    int m_errno = 0;
    bool m_open = false;
    qint64 m_pages = 0;
    // m_used counts every line on the current page, headings and blanks included. m_bodyOnPage
    // counts body lines only. m_pending holds the blanks owed before the next body line.
    int m_used = 0;
    int m_bodyOnPage = 0;
    int m_pending = 0;
    QByteArray m_buffer;
};

/// Writes one result value onto the line at its column: edited when the column has an edit word,
/// else as SQLite's text form, within the column's room. Works without allocating for plain
/// numbers and ASCII text.
class ValuePlacer
{
public:
    // m_scratch holds one edited value, so maxWidth must be at least the widest edit word of any
    // column placed.
    explicit ValuePlacer(int maxWidth)
        : m_scratch(size_t(std::max(maxWidth, 1)))
    {
    }

    // Relies on the line being all blanks already, as run clears it before each row, so a NULL
    // needs no writing.
    void place(QString &line, const ReportLayout::Column &c, sqlite3_stmt *stmt, ValueStats &stats)
    {
        const int col = c.resultCol;
        const int type = sqlite3_column_type(stmt, col);
        if (type == SQLITE_NULL)
            return; // blanks, as the line already holds
        if (c.edit.isEmpty()) {
            // sqlite3_column_text is called before sqlite3_column_bytes, so the count is the byte
            // length of the UTF-8 form; numbers come back in SQLite's own text form.
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
            const int size = sqlite3_column_bytes(stmt, col);
            // A number longer than its room prints as hashes at once, without the trailing-blank
            // allowance that putValue gives.
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                if (size > c.room) {
                    ++stats.overflowed;
                    putHashes(line, c.start, c.room);
                    return;
                }
            }
            putBytes(line, c.start, text, size, c.room, stats);
            return;
        }
        DecimalText number;
        bool isNumber = true;
        // Numbers, and text that parses as a decimal, go through the edit word; text that does not
        // parse prints as plain text.
        if (type == SQLITE_INTEGER) {
            number = DecimalText::fromInteger(sqlite3_column_int64(stmt, col));
        } else if (type == SQLITE_FLOAT) {
            number = DecimalText::fromDouble(sqlite3_column_double(stmt, col));
        } else {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
            const int size = sqlite3_column_bytes(stmt, col);
            isNumber = DecimalText::parse(text, size, number);
            if (!isNumber) {
                putBytes(line, c.start, text, size, c.room, stats);
                return;
            }
        }
        const int width = c.edit.width();
        // formatInto writes exactly width characters into m_scratch. When it refuses the value,
        // the column shows hashes and counts an overflow.
        if (!c.edit.formatInto(m_scratch.data(), number)) {
            ++stats.overflowed;
            putHashes(line, c.start, c.room);
            return;
        }
        putValue(line, c.start, c.room, m_scratch.data(), width, true, stats);
    }

private:
    // UTF-8 text onto the line, within room characters; what is cut is counted.
    static void putBytes(QString &line, int at, const char *bytes, int size, int room, ValueStats &stats)
    {
        // Fast path: ASCII that fits is copied straight onto the line, control characters as
        // blanks, with no string built. Anything else is decoded by Text8 and placed as text, so
        // cutting counts characters rather than bytes.
        bool ascii = true;
        for (int k = 0; ascii && k < size; ++k)
            ascii = static_cast<unsigned char>(bytes[k]) < 0x80;
        if (!ascii || size > room) {
            const QString text = Text8::decode(QByteArray::fromRawData(bytes, size));
            putValue(line, at, room, text, false, stats);
            return;
        }
        QChar *out = line.data() + at;
        for (int k = 0; k < size; ++k) {
            const char16_t ch = static_cast<unsigned char>(bytes[k]);
            out[k] = ch < 0x20 || ch == 0x7F ? QChar(u' ') : QChar(ch);
        }
    }

    std::vector<QChar> m_scratch;
};

// The result column names, joined with commas, for the error messages.
QString joinedColumns(sqlite3_stmt *stmt)
{
    QStringList names;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        names << QString::fromUtf8(sqlite3_column_name(stmt, i));
    return names.join(QStringLiteral(", "));
}

} // namespace

// Ties each column, break and total to a 0-based result column and records its field name. Each
// item that cannot be tied adds one error text and keeps its resultCol as it was.
QStringList resolveFields(ReportLayout &layout, const DataSource &data, sqlite3_stmt *stmt, QStringList *warnings)
{
    QStringList errors;
    const int count = sqlite3_column_count(stmt);
    // When the query reads one table whose fields the data source lists, field numbers count the
    // table's fields; otherwise they count the query's result columns.
    const std::optional<QString> table = SchemaDiscovery::tableOfQuery(layout.query);
    QString warning;
    const QStringList fields = table ? data.fieldsOfTable(*table, &warning) : QStringList();
    // The warning is passed on only when the caller gave a list; warnings may be null.
    if (!warning.isEmpty() && warnings)
        *warnings << warning;

    auto resolve = [&](const QString &what, int row, int fieldNo, int &resultCol, QString &fieldName) {
        // Example without a table: field 3 of a 5-column query is result column 2, named as the
        // query names it.
        if (fields.isEmpty()) {
            if (fieldNo >= 1 && fieldNo <= count) {
                resultCol = fieldNo - 1;
                fieldName = QString::fromUtf8(sqlite3_column_name(stmt, resultCol));
                return;
            }
            errors << QStringLiteral("%1 row %2: field %3 names no column of the query (%4 columns: %5)")
                          .arg(what)
                          .arg(row + 1)
                          .arg(fieldNo)
                          .arg(count)
                          .arg(joinedColumns(stmt));
            return;
        }
        if (fieldNo < 1 || fieldNo > fields.size()) {
            errors << QStringLiteral("%1 row %2: field %3 is not a field of table %4, which has %5 fields")
                          .arg(what)
                          .arg(row + 1)
                          .arg(fieldNo)
                          .arg(*table)
                          .arg(fields.size());
            return;
        }
        // Example with a table: field 2 is the table's second field. It is then looked up among
        // the result columns by its unquoted name, ignoring case, and the first match wins.
        fieldName = fields.at(fieldNo - 1);
        const QString bare = unquoteIdentifier(fieldName);
        for (int i = 0; i < count; ++i) {
            if (QString::fromUtf8(sqlite3_column_name(stmt, i)).compare(bare, Qt::CaseInsensitive) == 0) {
                resultCol = i;
                return;
            }
        }
        errors << QStringLiteral("%1 row %2: field %3 (%4) is not among the query's columns (%5)")
                      .arg(what)
                      .arg(row + 1)
                      .arg(fieldNo)
                      .arg(fieldName, joinedColumns(stmt));
    };
    for (ReportLayout::Column &c : layout.columns)
        resolve(QStringLiteral("column"), c.row, c.fieldNo, c.resultCol, c.fieldName);
    for (ReportLayout::Break &b : layout.breaks)
        resolve(QStringLiteral("break"), b.row, b.fieldNo, b.resultCol, b.fieldName);
    for (ReportLayout::Column &t : layout.totals)
        resolve(QStringLiteral("total"), t.row, t.fieldNo, t.resultCol, t.fieldName);
    return errors;
}

ReportEngine::ReportEngine(const ReportLayout &layout, QDate date)
    : m_layout(layout)
    , m_date(date)
{
}

void ReportEngine::setProgress(std::function<void(qint64)> progress, qint64 every)
{
    m_progress = std::move(progress);
    m_progressEvery = every;
}

ReportEngine::Result ReportEngine::run(sqlite3_stmt *stmt, QIODevice &out)
{
    Result result;
    // In check-only mode the writer discards its output, so the run still formats every line and
    // gathers the same problems without writing anything.
    PageWriter pages(m_layout, m_date, out, m_checkOnly, m_pageStart);
    const int B = int(m_layout.breaks.size());
    const int T = int(m_layout.totals.size());
    // sums[level][total]: levels 0..B-1 are the breaks, level B the grand total.
    std::vector<std::vector<Sum>> sums(size_t(B) + 1, std::vector<Sum>(size_t(T)));
    // previous keeps each break level's value for the current group. direction keeps the sign of
    // the first change seen at each level. warned limits the unsorted warning to one per level.
    std::vector<Cell> previous = std::vector<Cell>(size_t(B));
    std::vector<int> direction(size_t(B), 0);
    std::vector<bool> warned(size_t(B), false);

    QString line(m_layout.lineWidth, u' ');
    auto clearLine = [&] { std::fill(line.data(), line.data() + line.size(), QChar(u' ')); };
    // widest starts at 1, so the placer's scratch buffer is never empty.
    int widest = 1;
    for (const ReportLayout::Column &c : m_layout.columns)
        widest = std::max(widest, c.edit.width());
    ValuePlacer placer(widest);
    // Stats are kept per column, per total and per break label, and are turned into problems after
    // the rows.
    std::vector<ValueStats> columnStats(size_t(m_layout.columns.size()));
    std::vector<ValueStats> totalStats(static_cast<size_t>(T));
    std::vector<ValueStats> labelStats(static_cast<size_t>(B));

    // A footing line: the group's totals, its break value, and one asterisk per level.
    auto footingLine = [&](int stars, const std::vector<Sum> &groupSums, int breakLevel, const Cell *breakValue) {
        // Everything goes onto a cleared line; end tracks the right edge of what was placed, so
        // the stars start one blank after it.
        clearLine();
        int end = 0;
        // breakValue is null for the grand total, which has no label. The label uses the edit word
        // of the column that shows the break field, when there is one (columnIndex ≥ 0). Otherwise
        // it prints as plain text and counts as a number only if its type is numeric.
        if (breakValue) {
            const ReportLayout::Break &b = m_layout.breaks.at(breakLevel);
            const ReportLayout::Column *c = b.columnIndex >= 0 ? &m_layout.columns.at(b.columnIndex) : nullptr;
            bool number = false;
            const QString text = c ? breakValue->edited(c->edit, &number) : breakValue->plainText();
            if (!c)
                number = breakValue->isNumber();
            putValue(line, b.labelStart, b.labelRoom, text, number, labelStats[size_t(breakLevel)]);
            // With no totals, the stars follow the label: a label at 10 with 6 characters and room
            // 8 gives end 16, and the stars start at 17 (0-based).
            if (T == 0)
                end = b.labelStart + int(std::min<qsizetype>(text.size(), b.labelRoom));
        }
        for (int t = 0; t < T; ++t) {
            const ReportLayout::Column &c = m_layout.totals.at(t);
            DecimalText v;
            ValueStats &stats = totalStats[size_t(t)];
            QString text;
            if (!groupSums[size_t(t)].value(v)) {
                // No exact figure to give: "#" across its room, as for a number too wide for it.
                ++stats.overflowed;
                putHashes(line, c.start, c.room);
                end = std::max(end, c.start + c.room);
                continue;
            }
            if (c.edit.isEmpty()) {
                text = v.toString();
            } else {
                text = QString(c.edit.width(), u' ');
                if (!c.edit.formatInto(text.data(), v)) {
                    ++stats.overflowed;
                    putHashes(line, c.start, c.room);
                    end = std::max(end, c.start + c.room);
                    continue;
                }
            }
            putValue(line, c.start, c.room, text, true, stats);
            // Example: a total at start 40 with room 10 that prints 8 characters ends at 48, so
            // the stars go at 49. With several totals, the rightmost end counts.
            end = std::max(end, c.start + int(std::min<qsizetype>(text.size(), c.room)));
        }
        // stars comes from the caller as the level plus one: one star for the innermost break, and
        // B + 1 for the grand total.
        const QString marks(stars, u'*');
        putText(line, end + 1, marks.constData(), marks.size());
    };

    // row is the 1-based number of the row whose change went against the level's first direction.
    auto warnUnsorted = [&](int level, qint64 row) {
        if (warned[size_t(level)])
            return;
        warned[size_t(level)] = true;
        const ReportLayout::Break &b = m_layout.breaks.at(level);
        LayoutProblem p;
        p.kind = LayoutProblem::Unsorted;
        p.section = LayoutProblem::Break;
        p.row = b.row;
        p.text = QStringLiteral("%1: the data are not sorted by break field %2 (%3): row %4 comes out of order")
                     .arg(rowName(LayoutProblem::Break, b.row, b.fieldNo))
                     .arg(b.fieldNo)
                     .arg(b.fieldName)
                     .arg(row);
        result.problems << p;
    };

    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // The limit is checked after a row was fetched, so limited is set only when a row past the
        // limit exists; a result of exactly m_rowLimit rows ends normally.
        if (m_rowLimit > 0 && result.rows >= m_rowLimit) {
            // A row past the limit: stop where the whole run would handle it.
            result.limited = true;
            break;
        }
        ++result.rows;
        int changed = 0; // the highest level whose value changed, from 1
        // Levels are scanned from the outermost (B − 1) inward. The first level that differs sets
        // changed, and every level inside it breaks too. With B = 2, a change at level 1 gives
        // changed = 2 and footings for levels 0 and 1; a change only at level 0 gives changed = 1.
        if (result.rows > 1 && B > 0) {
            for (int k = B - 1; k >= 0; --k) {
                const int order = previous[size_t(k)].compareWith(stmt, m_layout.breaks.at(k).resultCol);
                if (order == 0)
                    continue;
                changed = k + 1;
                // Only the level that changed is checked. A level that first rose and later falls,
                // or the reverse, is reported as unsorted, though the report still breaks there.
                int &dir = direction[size_t(k)];
                if (dir == 0)
                    dir = order;
                else if (dir != order)
                    warnUnsorted(k, result.rows);
                break;
            }
            if (changed > 0) {
                // Footings are written before this row is added, so each group's sums hold only
                // its own rows. They go out innermost first and are then cleared; the grand sums
                // at level B are never cleared.
                for (int level = 0; level < changed; ++level) {
                    footingLine(level + 1, sums[size_t(level)], level, &previous[size_t(level)]);
                    pages.body(line, m_layout.breaks.at(level).blanksAfter);
                    for (Sum &sum : sums[size_t(level)])
                        sum.clear();
                }
            }
        }
        // On the first row, every level's value is kept. After that only the levels that broke
        // take the new value, since the outer ones did not change.
        if (result.rows == 1 || changed > 0) {
            for (int k = 0; k < (result.rows == 1 ? B : changed); ++k)
                previous[size_t(k)] = Cell::read(stmt, m_layout.breaks.at(k).resultCol);
        }
        if (m_progressEvery > 0 && m_progress && result.rows % m_progressEvery == 0)
            m_progress(result.rows);

        // Each total's value is read once and added at every level, the grand total included.
        for (int t = 0; t < T; ++t) {
            const Addend a = Addend::read(stmt, m_layout.totals.at(t).resultCol);
            for (int level = 0; level <= B; ++level)
                sums[size_t(level)][size_t(t)].add(a);
        }
        clearLine();
        for (qsizetype i = 0; i < m_layout.columns.size(); ++i)
            placer.place(line, m_layout.columns.at(i), stmt, columnStats[size_t(i)]);
        pages.body(line, m_layout.detailBlanks);
        // A failed write ends the loop at once, and the remaining rows are not stepped.
        if (pages.failed())
            break;
    }
    // A write failure is reported ahead of any SQLite error.
    if (pages.failed()) {
        result.writeFailed = true;
        result.writeErrno = pages.failure();
        return result;
    }
    // When the limit stopped the loop, rc is still SQLITE_ROW, which is not an error.
    if (rc != SQLITE_DONE && !result.limited) {
        result.error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
        return result;
    }

    // A limited run writes what is buffered, but no footings, no grand total and no HTML closing
    // tags.
    if (result.limited) {
        pages.flush();
    } else {
        // Break footings need a last group, so they come only when a row was read. The grand total
        // line appears whenever totals exist, even with no rows, and then shows 0.
        if (result.rows > 0) {
            for (int level = 0; level < B; ++level) {
                footingLine(level + 1, sums[size_t(level)], level, &previous[size_t(level)]);
                pages.body(line, m_layout.breaks.at(level).blanksAfter);
            }
        }
        if (T > 0) {
            footingLine(B + 1, sums[size_t(B)], -1, nullptr);
            pages.body(line, 0);
        }
        pages.finish();
    }
    result.writeFailed = pages.failed();
    result.writeErrno = pages.failure();

    // Turns one item's stats into at most two problems, one for cut text and one for numbers shown
    // as "#", each with its count. Break problems speak of the footing label's room, as in "3 text
    // values longer than its footing label's 20 characters were cut".
    auto report = [&](LayoutProblem::Section section, int row, int fieldNo, const QString &fieldName, int room,
                      const ValueStats &stats) {
        const QString name = rowName(section, row, fieldNo, fieldName);
        const QString what = section == LayoutProblem::Break ? QStringLiteral("its footing label's")
                                                             : QStringLiteral("its");
        if (stats.cut > 0) {
            LayoutProblem p;
            p.kind = LayoutProblem::TextCut;
            p.section = section;
            p.row = row;
            p.count = stats.cut;
            p.longest = stats.longest;
            p.text = QStringLiteral("%1: %2 longer than %3 %4 characters %5 cut (the longest has %6)")
                         .arg(name)
                         .arg(stats.cut == 1 ? QStringLiteral("1 text value")
                                             : QStringLiteral("%1 text values").arg(stats.cut))
                         .arg(what)
                         .arg(room)
                         .arg(stats.cut == 1 ? QStringLiteral("was") : QStringLiteral("were"))
                         .arg(stats.longest);
            result.problems << p;
        }
        if (stats.overflowed > 0) {
            LayoutProblem p;
            p.kind = LayoutProblem::NumberOverflow;
            p.section = section;
            p.row = row;
            p.count = stats.overflowed;
            p.text = QStringLiteral("%1: %2 did not fit %3 %4 characters and print as \"#\"")
                         .arg(name)
                         .arg(stats.overflowed == 1 ? QStringLiteral("1 number")
                                                    : QStringLiteral("%1 numbers").arg(stats.overflowed))
                         .arg(what)
                         .arg(room);
            result.problems << p;
        }
    };
    for (qsizetype i = 0; i < m_layout.columns.size(); ++i) {
        const ReportLayout::Column &c = m_layout.columns.at(i);
        report(LayoutProblem::Column, c.row, c.fieldNo, c.fieldName, c.room, columnStats[size_t(i)]);
    }
    for (int i = 0; i < B; ++i) {
        const ReportLayout::Break &b = m_layout.breaks.at(i);
        report(LayoutProblem::Break, b.row, b.fieldNo, b.fieldName, b.labelRoom, labelStats[size_t(i)]);
    }
    for (int i = 0; i < T; ++i) {
        const ReportLayout::Column &t = m_layout.totals.at(i);
        report(LayoutProblem::Total, t.row, t.fieldNo, t.fieldName, t.room, totalStats[size_t(i)]);
    }
    return result;
}
