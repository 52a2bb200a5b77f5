#pragma once

#include <QDateTime>
#include <QStringList>

class QIODevice;
class LauncherPort;

/// What the report runtime works with besides its arguments, so that tests run it in-process.
struct KelvoEnv
{
    QIODevice *out = nullptr;    ///< standard output
    QIODevice *err = nullptr;    ///< standard error
    bool errIsTerminal = false;  ///< progress is shown only on a terminal
    bool outIsTerminal = false;
    LauncherPort *launcher = nullptr; ///< opens the finished report when started without a terminal
    QDateTime now;               ///< the date printed on the pages
    /// Where the pages for a user without a terminal go; empty: the user's own cache folder
    /// ("kelvo" in it), or the temporary folder when there is none.
    QString pageFolder;
    /// The clock's time, by which pages left by earlier runs are found old and removed; invalid:
    /// none are removed.
    QDateTime clock;
    /// Stops the query after about this many SQLite instructions (0: never). For fuzzing, where
    /// a generated query may never end.
    qint64 queryStepLimit = 0;
};

/// Exit codes of the report runtime.
enum KelvoExit {
    ExitDone = 0,
    ExitUsage = 1,
    ExitReportFile = 2,
    ExitData = 3,
    ExitOutput = 4,
};

/// The usage error the arguments (without the program name) make, or an empty text.
QString kelvoUsageError(const QStringList &arguments);

/// Runs the report runtime over its arguments (without the program name); returns the exit code.
int runKelvo(const QStringList &arguments, KelvoEnv &env);

/// The date to print: SOURCE_DATE_EPOCH when it holds a number of seconds, else the clock's.
QDateTime reportDateTime(const QByteArray &sourceDateEpoch, const QDateTime &clock);
