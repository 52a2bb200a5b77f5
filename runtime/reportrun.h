#pragma once

#include <atomic>
#include <functional>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "rptdef/rptdef.h"
#include "runtime/datasource.h"
#include "runtime/layoutcheck.h"
#include "runtime/reportlayout.h"

#include "rptdef/rptwriter.h"

class QIODevice;
struct sqlite3_stmt;

/// One run of a report definition through the engine: the data set opened read-only, the query
/// prepared, the design's fields found among the query's columns, then the report written. The
/// report runtime and the designer's preview both run reports this way, so they write the same
/// bytes for the same definition.
class ReportRun
{
public:
    /// Why a run could not go on.
    enum class Failure {
        None,
        NoDataSet, ///< the definition names no data set
        DataSet,   ///< the data set cannot be opened
        Query,     ///< the query does not compile, or SQLite failed while reading its rows
        Fields,    ///< a field number names no column of the query
        Cancelled, ///< the cancel flag was raised
    };

    struct Options
    {
        QDate date;                                ///< the date printed on the pages
        qint64 rowLimit = 0;                       ///< stop after this many detail rows; 0: all
        const std::atomic<bool> *cancel = nullptr; ///< raised from another thread to stop the run
        std::function<void(qint64)> progress;      ///< called every progressEvery rows
        qint64 progressEvery = 0;
        /// Interrupts the query after about this many SQLite instructions; 0: never. For
        /// fuzzing, where a generated query may run forever without a row.
        qint64 stepLimit = 0;
    };

    struct Written
    {
        qint64 rows = 0;
        bool limited = false;     ///< the row limit stopped the run before the last row
        bool writeFailed = false; ///< the output device refused a write
        int writeErrno = 0;       ///< the system's reason for the refused write
        QList<LayoutProblem> problems; ///< what the data did to the layout
    };

    ReportRun();
    ~ReportRun();
    ReportRun(const ReportRun &) = delete;
    ReportRun &operator=(const ReportRun &) = delete;

    /// Opens the data set at dataPath and gets the definition ready to run. False when it cannot
    /// run; failure(), error() and errorLine() then say why.
    bool prepare(const RptDef &def, const QString &dataPath, const Options &options);

    /// Writes the report to out; with checkOnly, lays the rows out to find what the data do to the
    /// layout and writes nothing. pageStart is called as each text page starts, once all before it
    /// is written. On a failure while reading, failure() and error() are set.
    Written write(QIODevice &out, bool checkOnly = false, std::function<void()> pageStart = {});

    Failure failure() const { return m_failure; }
    /// The first error, one line, without the report file's name.
    QString error() const { return m_errors.value(0); }
    /// Every error, one line each (several when many fields name no column).
    QStringList errors() const { return m_errors; }
    /// The report file line the error is about (2 the data set, 3 the query), or 0.
    int errorLine() const { return m_errorLine; }
    /// What is worth saying about the data set without stopping the run.
    QStringList warnings() const { return m_warnings; }
    /// The faults of the design alone, known once prepare() has read the definition.
    QList<LayoutProblem> designProblems() const { return m_designProblems; }
    const ReportLayout &layout() const { return m_layout; }

private:
    bool fail(Failure failure, int line, const QString &error);
    static int interruptRequested(void *run);

    ReportLayout m_layout;
    Options m_options;
    DataSource m_data;
    sqlite3_stmt *m_stmt = nullptr;
    Failure m_failure = Failure::None;
    QStringList m_errors;
    int m_errorLine = 0;
    QStringList m_warnings;
    QList<LayoutProblem> m_designProblems;
    qint64 m_stepsLeft = 0;
};

/// A design as the runtime would read it from the file that saving it writes now.
struct SavedForm
{
    QByteArray fileBytes; ///< the report file, byte for byte
    RptDef def;           ///< the definition read back from those bytes
    QString error;        ///< why no file could be built or read back; empty when all is well
};

/// Builds the report file of a design in memory and reads it back as the runtime does, without
/// touching the design's record: what the runtime would be given if the design were saved now.
SavedForm savedForm(const RptDef &def, const WriterInputs &in);
