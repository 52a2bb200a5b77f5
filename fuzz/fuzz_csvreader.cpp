// A comma-separated file through the reader, its header made into unique column names.
#include <cstddef>
#include <cstdint>

#include <QBuffer>

#include "runtime/csvreader.h"
#include "runtime/datasource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    QList<CsvReader::Field> record;
    bool header = true;
    while (reader.next(record)) {
        if (header)
            uniqueColumnNames(record);
        header = false;
    }
    return 0;
}
