#pragma once

#include <functional>

#include <QString>
#include <QTime>

#include "platform/ports.h"

/// Runs a text through the SQLite command-line shell by work files in one folder:
/// "ZQMqry.sql" holds the text, "ZQMrun.cmd" records the command, "ZQMrun.txt" receives the
/// shell's standard output, and a marker file "x<ss><hh><mm>.sem" appears once the shell has ended.
/// The shell is started directly (no command interpreter), with the data set as one argument.
class QueryRunner
{
public:
    /// How the shell may treat the text: the designer's own requests run in the shell's safe mode,
    /// the user's own query runs as typed.
    enum class Mode { AsTyped, Safe };

    /// Where the shell's error text goes: dropped (the designer's own requests, whose output is
    /// read as listings), or into the output file among the results (the user's own query, so
    /// that a failed statement does not look like an empty result).
    enum class ErrorText { Dropped, InOutput };

    /// Step failures reported in the "in getzqm err, err " message.
    enum Error {
        QueryFileError = 1,
        ScriptFileError = 2,
        ShellStartError = 3,
        OutputFileError = 4,
        MarkerFileError = 5,
    };

    static constexpr int DefaultTimeLimitMs = 120'000;
    static constexpr int PollMs = 50;

    QueryRunner(ClockPort &clock, MessagePort &messages, QString workDir = {}, QString programFolder = {});

    QString QryText;   ///< the text to run; set before each call of RunQry
    QString QryOutFil; ///< the output file's name, set by RunQry
    QString SemFil;    ///< the marker file of the latest call

    /// Runs QryText on the data set. On return the output file holds the shell's output (empty
    /// when the shell failed or was stopped at the time limit). A data set that does not exist is
    /// not handed to the shell, which would create an empty database there: the output stays empty,
    /// or with ErrorText::InOutput says that the data set was not found.
    void RunQry(const QString &dataSet, Mode mode = Mode::AsTyped, ErrorText errors = ErrorText::Dropped);

    /// The whole content of a file, byte for byte; empty when it is missing or unreadable.
    /// A relative path is taken in the work folder.
    QString ReadWrkFil(const QString &path) const;

    /// Deletes the output file and the marker files of this runner's name form.
    void KillWork();

    /// The shell path as the command script names it: the work folder's, the program folder's,
    /// or the bare name left to the search path.
    QString shellPath() const;

    /// The marker name for a time of day: seconds, hours, minutes ("x371405.sem" at 14:05:37).
    static QString markerName(QTime time);

    /// The full path of a work file name in the work folder.
    QString workFile(const QString &name) const;
    QString workDir() const { return m_workDir; }

    /// Writes a comma-separated data set as a database file the shell can open (csvPath, dbPath,
    /// error); false when it cannot.
    using CsvConverter = std::function<bool(const QString &, const QString &, QString *)>;
    /// Lets the runner hand the shell a database made from a comma-separated data set (a ".csv"
    /// file), so that its schema lists and queries run on it. Without one, such a file goes to the
    /// shell as it stands, which gives no output.
    void setCsvConverter(CsvConverter converter) { m_csvConverter = std::move(converter); }
    /// True for a data set that is read as comma-separated text: a name ending ".csv", any case.
    static bool isCsvDataSet(const QString &dataSet);

    void setTimeLimitMs(int ms) { m_timeLimitMs = ms; }
    /// Called once before the shell starts: lets pending window events run.
    void setPendingEventsHook(std::function<void()> hook) { m_pendingEvents = std::move(hook); }
    /// Called between polls while the shell runs: may repaint, must take no input.
    void setWaitHook(std::function<void()> hook) { m_whileWaiting = std::move(hook); }

private:
    void fail(Error error, int polls);
    void writeMarker(int polls);
    QString shellProgram() const;

    ClockPort &m_clock;
    MessagePort &m_messages;
    QString m_workDir;
    QString m_programFolder;
    int m_timeLimitMs = DefaultTimeLimitMs;
    std::function<void()> m_pendingEvents;
    std::function<void()> m_whileWaiting;
    CsvConverter m_csvConverter;
};
