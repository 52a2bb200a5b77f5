/*
 * Converts between bytes and text so that any byte string survives a round trip. decode passes
 * valid UTF-8 through and maps each byte that starts no valid sequence to U+DC00 plus that byte.
 * encode turns those lone surrogates back into single bytes and writes everything else as UTF-8.
 * validSequence checks one multi-byte sequence and appendUtf8 writes one code point.
 */
#include "platform/text8.h"

namespace {

constexpr char16_t EscapeBase = 0xDC00;

// Callers pass only non-surrogate code points or U+FFFD, so no surrogate is ever written here.
void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

// Length of the valid UTF-8 sequence at data[i], or 0 when the bytes there are not one.
int validSequence(const unsigned char *data, qsizetype size, qsizetype i, char32_t &cp)
{
    const unsigned char b = data[i];
    int len;
    char32_t min;
    // Lead bytes C0, C1 and F5 to FF fall to the else branch, and min rejects overlong forms: E0
    // 80 80 gives 0, which is below 0x800.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > size)
        return 0;
    for (int k = 1; k < len; ++k) {
        const unsigned char c = data[i + k];
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // This also rejects encoded surrogates such as ED A0 80, which gives U+D800, so they cannot be
    // confused with decode's escapes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

QString Text8::decode(const QByteArray &bytes)
{
    if (bytes.isValidUtf8()) {
        // fromUtf8 drops a leading byte order mark; every byte must come back on encoding.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            return QChar(0xFEFF) + QString::fromUtf8(bytes.mid(3));
        return QString::fromUtf8(bytes);
    }
    QString out;
    out.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        if (data[i] < 0x80) {
            out.append(QChar(char16_t(data[i])));
            ++i;
            continue;
        }
        char32_t cp = 0;
        const int len = validSequence(data, size, i, cp);
        // Only the first byte of a broken sequence is escaped and decoding resumes at the next
        // byte, so C3 41 becomes U+DCC3 then "A".
        if (len == 0) {
            out.append(QChar(char16_t(EscapeBase + data[i])));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += len;
    }
    return out;
}

QByteArray Text8::encode(const QString &text)
{
    bool plain = true;
    // Text without surrogates cannot hold escapes, so Qt's own encoder gives the same bytes.
    for (const QChar c : text) {
        if (c.isSurrogate()) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
            ++i;
        } else if (u >= EscapeBase + 0x80 && u <= EscapeBase + 0xFF) {
            out.append(char(u - EscapeBase));
        } else if (QChar::isSurrogate(u)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}
