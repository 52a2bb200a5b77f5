// Report file bytes through the shared reader, then through the runtime's layout and its checks.
#include <cstddef>
#include <cstdint>

#include "rptdef/rptreader.h"
#include "runtime/layoutcheck.h"
#include "runtime/reportlayout.h"

namespace {
class Quiet final : public MessagePort
{
public:
    void showMessage(const QString &) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RptDef def;
    FieldList fields;
    NullLoadSink sink;
    Quiet messages;
    QList<LoadProblem> problems;
    loadRptBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), def, fields, sink, messages,
                 &problems);
    const ReportLayout layout = ReportLayout::fromDef(def);
    layoutProblems(layout);
    return 0;
}
