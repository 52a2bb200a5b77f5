// The first line of a CREATE TABLE statement split into the designer's field list, and the
// token splitter the command line uses.
#include <cstddef>
#include <cstdint>

#include "app/cmdline.h"
#include "platform/text8.h"
#include "shellsql/schema.h"

namespace {
class Quiet final : public MessagePort
{
public:
    void showMessage(const QString &) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text = Text8::decode(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    Quiet messages;
    listFields(text, messages);
    CmdArgs tokens;
    SplitTokens(text, tokens, QStringLiteral(" ,"));
    return 0;
}
