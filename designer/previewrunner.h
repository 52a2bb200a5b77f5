#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "runtime/layoutcheck.h"
#include "runtime/reportrun.h"

class QThread;

/// What one preview run gave: the report's first pages, or why there are none.
struct PreviewResult
{
    QByteArray bytes;          ///< the report as the runtime writes it, up to the row limit
    bool html = false;
    int lineWidth = 80;
    QList<qint64> pageStarts;  ///< the line (from 0) that starts each text page
    QList<LayoutProblem> problems; ///< the design's faults, then what the shown rows did to the layout
    QStringList warnings;
    QString error;             ///< set when the report could not be run
    qint64 rows = 0;
    bool limited = false;      ///< more rows follow than the preview shows
};

/// Runs a design through the report engine on a worker thread, one run at a time that counts:
/// starting a run cancels the one before, whose result is then never delivered.
class PreviewRunner : public QObject
{
    Q_OBJECT

public:
    /// The rows a preview reads at most.
    static constexpr qint64 RowLimit = 500;

    explicit PreviewRunner(QObject *parent = nullptr);
    /// Cancels what runs and waits for it: a run never outlives its runner.
    ~PreviewRunner() override;

    /// Starts a run of a saved form on the data set at dataPath, cancelling any other.
    void start(const SavedForm &form, const QString &dataPath, QDate date);
    /// Cancels the running run, if any; its result is dropped.
    void cancel();
    bool running() const { return m_current != nullptr; }

signals:
    void started();
    void finished(const PreviewResult &result);

private:
    struct Job;
    void deliver(const std::shared_ptr<Job> &job, const PreviewResult &result);

    std::shared_ptr<Job> m_current;
    std::vector<QThread *> m_threads;
};
