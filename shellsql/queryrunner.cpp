#include "shellsql/queryrunner.h"

#include <optional>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/programfolder.h"
#include "platform/text8.h"
#include "rptdef/textnum.h"

namespace {

const QString QueryFile = QStringLiteral("ZQMqry.sql");
const QString ScriptFile = QStringLiteral("ZQMrun.cmd");
const QString OutputFile = QStringLiteral("ZQMrun.txt");
const QString ShellName = QStringLiteral("sqlite3");

bool writeWorkFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = Text8::encode(text);
    return file.write(bytes) == bytes.size() && file.flush();
}

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QueryRunner::QueryRunner(ClockPort &clock, MessagePort &messages, QString workDir, QString folder)
    : m_clock(clock)
    , m_messages(messages)
    , m_workDir(workDir.isEmpty() ? QDir::currentPath() : std::move(workDir))
    , m_programFolder(folder.isEmpty() ? programFolder() : std::move(folder))
{
}

QString QueryRunner::workFile(const QString &name) const
{
    return QDir(m_workDir).filePath(name);
}

QString QueryRunner::markerName(QTime time)
{
    return u'x' + time.toString(QStringLiteral("sshhmm")) + QStringLiteral(".sem");
}

QString QueryRunner::shellPath() const
{
    if (QFileInfo(workFile(ShellName)).isFile())
        return ShellName;
    const QString inProgramFolder = joinPath(m_programFolder, ShellName);
    if (QFileInfo(inProgramFolder).isFile())
        return inProgramFolder;
    return ShellName;
}

QString QueryRunner::shellProgram() const
{
    const QString path = shellPath();
    if (path != ShellName)
        return path;
    if (isExecutableFile(workFile(ShellName)))
        return workFile(ShellName);
    return QStandardPaths::findExecutable(ShellName);
}

void QueryRunner::fail(Error error, int polls)
{
    m_messages.showMessage(QStringLiteral("in getzqm err, err ") + numStr(error) + numStr(polls));
}

void QueryRunner::RunQry(const QString &dataSet, Mode mode, ErrorText errors)
{
    QryOutFil = OutputFile;
    if (!writeWorkFile(workFile(QueryFile), QryText + NewLn()))
        fail(QueryFileError, 0);

    const QString shell = shellPath();
    SemFil = markerName(m_clock.now().time());
    const QString errorsToOutput = errors == ErrorText::InOutput ? QStringLiteral(" 2>&1") : QString();
    const QString script = shell + u' ' + dataSet + QStringLiteral(" <") + QueryFile + QStringLiteral(" >")
                           + OutputFile + errorsToOutput + NewLn() + QStringLiteral("echo ") + SemFil
                           + QStringLiteral(" >") + SemFil + NewLn();
    if (!writeWorkFile(workFile(ScriptFile), script + NewLn()))
        fail(ScriptFileError, 0);

    // The output starts empty, as a redirection would leave it, and a marker of the same name
    // left by an earlier run must not stand for this one.
    const QString outPath = workFile(OutputFile);
    const QString markerPath = workFile(SemFil);
    QFile::remove(markerPath);
    if (!writeWorkFile(outPath, QString()))
        fail(OutputFileError, 0);

    if (m_pendingEvents)
        m_pendingEvents();

    // The shell creates a database where none exists; a request must never leave a file behind.
    // No data set at all is the shell's in-memory database, which leaves nothing.
    // A relative path is the shell's, from the work folder (also one that begins with ":", which
    // Qt alone would take for one of its resources).
    const QFileInfo dataSetFile(dataSet.startsWith(u'/') ? dataSet : joinPath(m_workDir, dataSet));
    if (!dataSet.isEmpty() && !dataSetFile.exists()) {
        if (errors == ErrorText::InOutput)
            writeWorkFile(outPath, QStringLiteral("Error: the data set %1 was not found.").arg(dataSetFile.filePath())
                                       + u'\n');
        writeMarker(0);
        return;
    }
    // A comma-separated data set is queried as the report runtime reads it: as a database made from
    // it, kept only while the shell runs.
    std::optional<QTemporaryDir> csvFolder;
    QString shellDataSet = dataSet;
    if (m_csvConverter && isCsvDataSet(dataSet) && dataSetFile.isFile()) {
        csvFolder.emplace(QDir(QDir::tempPath()).filePath(QStringLiteral("orlo-csv-XXXXXX")));
        const QString dbPath = csvFolder->filePath(dataSetFile.completeBaseName() + QStringLiteral(".db"));
        QString error;
        if (!csvFolder->isValid() || !m_csvConverter(dataSetFile.absoluteFilePath(), dbPath, &error)) {
            if (errors == ErrorText::InOutput)
                writeWorkFile(outPath, QStringLiteral("Error: the data set %1 could not be read: %2")
                                               .arg(dataSetFile.filePath(), error)
                                           + u'\n');
            writeMarker(0);
            return;
        }
        shellDataSet = dbPath;
    }

    // A data set name that begins with "-" would be read as an option of the shell.
    QString dataSetArg = shellDataSet;
    if (dataSetArg.startsWith(u'-'))
        dataSetArg.prepend(QStringLiteral("./"));
    QStringList arguments;
    if (mode == Mode::Safe)
        arguments << QStringLiteral("-safe");
    // No data set: the shell gets no database argument and works on an empty in-memory database.
    if (!dataSetArg.isEmpty())
        arguments << dataSetArg;

    const QString program = shellProgram();
    QProcess process;
    process.setWorkingDirectory(m_workDir);
    process.setStandardInputFile(workFile(QueryFile));
    process.setStandardOutputFile(outPath, QIODevice::Truncate);
    // Standard error is dropped, or shares the output file so that errors stand among the results
    // in the order the shell wrote them.
    if (errors == ErrorText::InOutput)
        process.setProcessChannelMode(QProcess::MergedChannels);
    else
        process.setStandardErrorFile(QProcess::nullDevice());
    if (program.isEmpty()) {
        fail(ShellStartError, 0);
        return;
    }
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        fail(ShellStartError, 0);
        return;
    }

    int polls = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!process.waitForFinished(PollMs)) {
        if (process.state() == QProcess::NotRunning)
            break;
        ++polls;
        if (elapsed.elapsed() > m_timeLimitMs) {
            process.kill();
            process.waitForFinished();
            writeWorkFile(outPath, QString());
            m_messages.showMessage(QStringLiteral("over limit on finish cmd "));
            return;
        }
        if (m_whileWaiting)
            m_whileWaiting();
    }

    writeMarker(polls);
}

void QueryRunner::writeMarker(int polls)
{
    if (!writeWorkFile(workFile(SemFil), SemFil + u' ' + NewLn()))
        fail(MarkerFileError, polls);
}

bool QueryRunner::isCsvDataSet(const QString &dataSet)
{
    return QFileInfo(dataSet).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0;
}

QString QueryRunner::ReadWrkFil(const QString &path) const
{
    if (path.isEmpty())
        return {};
    QFile file(QDir(m_workDir).filePath(path));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    return Text8::decode(bytes);
}

void QueryRunner::KillWork()
{
    if (!QryOutFil.isEmpty())
        QFile::remove(workFile(QryOutFil));
    static const QRegularExpression markerForm(QStringLiteral("^x[0-9]{6}\\.sem$"));
    const QDir dir(m_workDir);
    const QStringList candidates = dir.entryList({QStringLiteral("x*.sem")}, QDir::Files | QDir::Hidden);
    for (const QString &name : candidates) {
        if (markerForm.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
    }
}
