/*
 * Runs report previews on worker threads and hands each result back to the runner's thread. start
 * cancels the current job and makes a new shared Job whose atomic flag reaches the engine through
 * the run options. It then launches a thread that runs runPreview and posts the result back.
 * deliver passes a result on only while its job is still current and uncancelled. m_threads keeps
 * every unfinished thread so the destructor can wait for all of them.
 */
#include "designer/previewrunner.h"

#include <QBuffer>
#include <QThread>

struct PreviewRunner::Job
{
    // Shared by the runner and its worker. It is handed to the engine as the run's cancel flag,
    // and deliver also checks it to drop stale results.
    std::atomic<bool> cancel{false};
};

namespace {

PreviewResult runPreview(const SavedForm &form, const QString &dataPath, QDate date, const std::atomic<bool> &cancel)
{
    PreviewResult result;
    if (!form.error.isEmpty()) {
        result.error = form.error;
        return result;
    }
    ReportRun run;
    ReportRun::Options options;
    options.date = date;
    options.rowLimit = PreviewRunner::RowLimit;
    options.cancel = &cancel;
    const bool ready = run.prepare(form.def, dataPath, options);
    result.html = run.layout().html;
    result.lineWidth = run.layout().lineWidth;
    result.problems = run.designProblems();
    if (ready) {
        QBuffer out(&result.bytes);
        out.open(QIODevice::WriteOnly);
        // All before a page is written when it starts: its first line is the count of lines so far.
        qint64 lines = 0;
        qsizetype counted = 0;
        // Called by write at each page start. It counts the newlines added since the last call, so
        // pages starting after 0, 52 and 104 newlines give pageStarts [0, 52, 104]. Because
        // counted advances, each byte is scanned once.
        auto pageStart = [&] {
            for (; counted < result.bytes.size(); ++counted)
                lines += result.bytes.at(counted) == '\n';
            result.pageStarts << lines;
        };
        const ReportRun::Written w = run.write(out, false, pageStart);
        result.rows = w.rows;
        result.limited = w.limited;
        result.problems += w.problems;
    }
    result.warnings = run.warnings();
    // Any failure discards partial output and page starts, so only the error is shown. Problems
    // and warnings are kept.
    if (run.failure() != ReportRun::Failure::None) {
        result.error = run.errors().join(u'\n');
        if (run.failure() == ReportRun::Failure::DataSet)
            result.error = QStringLiteral("The data set cannot be read: %1").arg(result.error);
        result.bytes.clear();
        result.pageStarts.clear();
    }
    return result;
}

} // namespace

PreviewRunner::PreviewRunner(QObject *parent)
    : QObject(parent)
{
}

PreviewRunner::~PreviewRunner()
{
    cancel();
    for (QThread *t : m_threads) {
        t->wait();
        delete t;
    }
}

void PreviewRunner::cancel()
{
    if (m_current)
        m_current->cancel = true;
    m_current.reset();
}

void PreviewRunner::start(const SavedForm &form, const QString &dataPath, QDate date)
{
    cancel();
    auto job = std::make_shared<Job>();
    m_current = job;
    QThread *thread = QThread::create([this, job, form, dataPath, date] {
        const PreviewResult result = runPreview(form, dataPath, date, job->cancel);
        // Queued to the runner's thread; the runner waits for this thread before it goes away.
        QMetaObject::invokeMethod(this, [this, job, result] { deliver(job, result); }, Qt::QueuedConnection);
    });
    m_threads.push_back(thread);
    connect(thread, &QThread::finished, this, [this, thread] {
        // The thread leaves m_threads before its deferred deletion, so the destructor never waits
        // on a deleted thread.
        std::erase(m_threads, thread);
        thread->deleteLater();
    });
    emit started();
    thread->start(QThread::LowPriority);
}

void PreviewRunner::deliver(const std::shared_ptr<Job> &job, const PreviewResult &result)
{
    if (job != m_current || job->cancel)
        return; // a run the design has moved past
    m_current.reset();
    emit finished(result);
}
