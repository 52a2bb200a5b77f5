// An edit word (the first line) formatting a number (the rest), as text, as a double and as a
// whole number.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/text8.h"
#include "runtime/editword.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\n');
    const QByteArray word = cut < 0 ? bytes : bytes.left(cut);
    const QByteArray value = cut < 0 ? QByteArray() : bytes.mid(cut + 1);
    const EditWord edit(Text8::decode(word));

    DecimalText number;
    if (DecimalText::parse(value.constData(), value.size(), number)) {
        const QString out = edit.format(number);
        if (out.size() != edit.width())
            __builtin_trap(); // a formatted number always fills the word
        number.toString();
    }
    edit.formatText(Text8::decode(value));
    if (value.size() >= qsizetype(sizeof(double))) {
        double d;
        std::memcpy(&d, value.constData(), sizeof d);
        edit.format(DecimalText::fromDouble(d));
        qint64 i;
        std::memcpy(&i, value.constData(), sizeof i);
        edit.format(DecimalText::fromInteger(i));
    }
    return 0;
}
