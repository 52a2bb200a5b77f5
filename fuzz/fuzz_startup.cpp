// Start-up arguments: the designer's command line, and the runtime's arguments (split at NUL).
// Only parsed: nothing is run, so no generated argument writes a file.
#include <cstddef>
#include <cstdint>

#include <QCoreApplication>

#include "app/cmdline.h"
#include "platform/text8.h"
#include "runtime/kelvo.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The runtime's parser asks the application for its name.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    parseStartupArgs(Text8::decode(bytes), QStringLiteral("/nonexistent-program-folder"));
    QStringList arguments;
    for (const QByteArray &a : bytes.split('\0'))
        arguments << Text8::decode(a);
    kelvoUsageError(arguments);
    return 0;
}
