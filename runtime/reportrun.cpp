/*
 * Prepares and runs a report definition against an SQLite data set, and rebuilds the report file a
 * design would save so it can be read back. A ReportRun must have prepare() called before write().
 * prepare() fills the layout, the statement and the error state that write() and the accessors
 * then use. Every failure goes through fail(), which records the kind of failure, the report file
 * line and the error text. savedForm() builds the file bytes in memory and loads them again as the
 * runtime does, keeping the first load problem it finds.
 */
#include "runtime/reportrun.h"

#include <algorithm>

#include <sqlite3.h>

#include <QIODevice>

#include "rptdef/rptreader.h"
#include "runtime/reportengine.h"

namespace {

// Keeps only the first message sent to it, so the read-back in savedForm collects text without
// passing anything on to a real message port.
class FirstMessage final : public MessagePort
{
public:
    void showMessage(const QString &text) override
    {
        if (first.isEmpty())
            first = text;
    }
    QString first;
};

} // namespace

SavedForm savedForm(const RptDef &def, const WriterInputs &in)
{
    SavedForm form;
    RptDef copy = def; // the writer stores its defaults into the record it is given
    const RptLines lines = buildRptLines(copy, in);
    if (!lines.error.isEmpty()) {
        form.error = lines.error;
        return form;
    }
    form.fileBytes = rptFileBytes(lines.lines);
    FieldList noFields;
    NullLoadSink sink;
    FirstMessage messages;
    QList<LoadProblem> problems;
    // The built bytes are loaded back with an empty field list and a sink that keeps nothing, and
    // any load problems are gathered into problems.
    loadRptBytes(form.fileBytes, form.def, noFields, sink, messages, &problems);
    // Only the first problem is reported, as "line N: meaning". fileBytes and def stay filled in
    // either way.
    if (!problems.isEmpty())
        form.error = QStringLiteral("line %1: %2").arg(problems.first().line).arg(loadErrorMeaning(problems.first().error));
    return form;
}

// SQLite asks this every 1000 instructions; a non-zero answer interrupts the statement, also
// while it sorts before its first row.
int ReportRun::interruptRequested(void *run)
{
    ReportRun &r = *static_cast<ReportRun *>(run);
    if (r.m_options.cancel && r.m_options.cancel->load(std::memory_order_relaxed))
        return 1;
    return r.m_options.stepLimit > 0 && --r.m_stepsLeft <= 0 ? 1 : 0;
}

ReportRun::ReportRun() = default;

ReportRun::~ReportRun()
{
    sqlite3_finalize(m_stmt);
}

// Always returns false, so callers can write "return fail(...)". An empty error adds nothing,
// which lets the Fields failure keep the list set just before it and lets Cancelled carry no text.
bool ReportRun::fail(Failure failure, int line, const QString &error)
{
    m_failure = failure;
    m_errorLine = line;
    if (!error.isEmpty())
        m_errors << error;
    return false;
}

bool ReportRun::prepare(const RptDef &def, const QString &dataPath, const Options &options)
{
    m_options = options;
    m_layout = ReportLayout::fromDef(def);
    m_designProblems = layoutProblems(m_layout);
    if (def.DatSet.isEmpty())
        return fail(Failure::NoDataSet, 2, QStringLiteral("the report names no data set"));

    QString error;
    if (!m_data.open(dataPath, &error))
        return fail(Failure::DataSet, 2, error);
    // The progress handler is only installed when something can stop the query. The step budget
    // counts handler calls: stepLimit 2500 gives 2500/1000 = 2, so the second call, about 2000
    // instructions in, interrupts. A limit under 1000 still gets one call.
    if (m_options.cancel || m_options.stepLimit > 0) {
        m_stepsLeft = m_options.stepLimit > 0 ? std::max<qint64>(1, m_options.stepLimit / 1000) : 0;
        sqlite3_progress_handler(m_data.handle(), 1000, interruptRequested, this);
    }
    m_stmt = m_data.prepare(m_layout.query, &error);
    if (!m_stmt) {
        // A preparation that fails while the cancel flag is raised is reported as cancelled, not
        // as a query error.
        if (m_options.cancel && m_options.cancel->load())
            return fail(Failure::Cancelled, 0, {});
        return fail(Failure::Query, 3, QStringLiteral("query error: %1").arg(error));
    }

    const QStringList fieldErrors = resolveFields(m_layout, m_data, m_stmt, &m_warnings);
    m_designProblems = layoutProblems(m_layout); // again, now naming the fields
    if (!fieldErrors.isEmpty()) {
        m_errors = fieldErrors;
        return fail(Failure::Fields, 0, {});
    }
    return true;
}

ReportRun::Written ReportRun::write(QIODevice &out, bool checkOnly, std::function<void()> pageStart)
{
    Written written;
    // Without a prepared statement (prepare() was not called, or it failed), nothing is written
    // and a zeroed Written is returned.
    if (!m_stmt)
        return written;
    ReportEngine engine(m_layout, m_options.date);
    if (m_options.progress)
        engine.setProgress(m_options.progress, m_options.progressEvery);
    engine.setCheckOnly(checkOnly);
    engine.setRowLimit(m_options.rowLimit);
    if (pageStart)
        engine.setPageStart(std::move(pageStart));
    const ReportEngine::Result r = engine.run(m_stmt, out);
    written.rows = r.rows;
    written.limited = r.limited;
    written.writeFailed = r.writeFailed;
    written.writeErrno = r.writeErrno;
    written.problems = r.problems;
    if (!r.error.isEmpty()) {
        if (m_options.cancel && m_options.cancel->load())
            fail(Failure::Cancelled, 0, {});
        else
            fail(Failure::Query, 3, QStringLiteral("query error: %1").arg(r.error));
    }
    return written;
}
