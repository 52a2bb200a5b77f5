#include "runtime/kelvo.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimeZone>
#include <QTemporaryFile>

#include "platform/ports.h"
#include "rptdef/rptreader.h"
#include "runtime/datasource.h"
#include "runtime/pdfoutput.h"
#include "runtime/reportrun.h"

namespace {

/// What --help prints after Qt's list of options: the exit code of each kind of failure.
const char *const ExitCodesHelp =
    "\n"
    "Exit codes:\n"
    "  0  done (with --check: the design fits the data)\n"
    "  1  usage error\n"
    "  2  report file unreadable; with --check: a layout fault (overlapping columns or totals,\n"
    "     anything past the line width, too few lines per page for the headings and a detail\n"
    "     line, an edit word with a zero or asterisk after its stop character)\n"
    "  3  data set or query error, a field number that names no column; with --check also\n"
    "     text longer than its column, numbers too wide for it, rows out of order for the\n"
    "     breaks (when the design has a fault as well, --check exits 2)\n"
    "  4  output not writable (also: the output would replace one of the run's inputs, a failed\n"
    "     write to standard output, the file-size limit reached)\n";

const QString NoReportYet = QStringLiteral(
    "No report file was given. Save the report first (File, Save Report Specification in the designer), "
    "then choose Run Current Report again.");

class CollectMessages final : public MessagePort
{
public:
    void showMessage(const QString &) override {}
};

struct Options
{
    QString report;
    QString output;
    bool outputGiven = false;
    bool check = false;
    QString format; ///< "pdf", "text", "html", or empty for the report's own form
    Paper paper = Paper::A4;
    bool help = false;
    bool version = false;
    QString error;
    QString helpText;
};

/// Every option of the command line is declared here, and read into Options below.
struct OptionTable
{
    QCommandLineOption output{QStringList{QStringLiteral("o"), QStringLiteral("output")},
                              QStringLiteral("Write the report to <path> instead of beside the report file; "
                                             "- writes it to standard output."),
                              QStringLiteral("path")};
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("Check the design against the data without writing anything.")};
    QCommandLineOption format{QStringLiteral("format"),
                              QStringLiteral("Write the report as pdf, text or html; needed only where the "
                                             "output's extension (.pdf, .txt, .htm) does not say it. Text and "
                                             "html must be the form the report is designed for."),
                              QStringLiteral("format")};
    QCommandLineOption paper{QStringLiteral("paper"),
                             QStringLiteral("The paper of a PDF: a4 or letter (default: the locale's)."),
                             QStringLiteral("paper")};

    void declare(QCommandLineParser &parser) const
    {
        parser.addOptions({output, check, format, paper});
    }
};

/// The form of the output: --format, or the output's extension. Both given must agree.
bool formatAndPaper(const QCommandLineParser &parser, const OptionTable &table, Options &o)
{
    QString byExtension;
    if (o.outputGiven && o.output != QLatin1String("-")) {
        const QString suffix = QFileInfo(o.output).suffix().toLower();
        if (suffix == QLatin1String("pdf"))
            byExtension = QStringLiteral("pdf");
        else if (suffix == QLatin1String("txt"))
            byExtension = QStringLiteral("text");
        else if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
            byExtension = QStringLiteral("html");
    }
    o.format = parser.value(table.format).toLower();
    if (parser.isSet(table.format)) {
        static const QStringList known{QStringLiteral("pdf"), QStringLiteral("text"), QStringLiteral("html")};
        if (!known.contains(o.format)) {
            o.error = QStringLiteral("unknown format '%1' (pdf, text or html)").arg(parser.value(table.format));
            return false;
        }
        if (!byExtension.isEmpty() && byExtension != o.format) {
            o.error = QStringLiteral("--format %1 disagrees with the output's name %2").arg(o.format, o.output);
            return false;
        }
    } else if (byExtension == QLatin1String("pdf")) {
        o.format = byExtension; // a .txt or .htm name leaves the report in its designed form
    }
    o.paper = localePaper();
    if (parser.isSet(table.paper) && !parsePaper(parser.value(table.paper), &o.paper)) {
        o.error = QStringLiteral("unknown paper '%1' (a4 or letter)").arg(parser.value(table.paper));
        return false;
    }
    return true;
}

Options parseOptions(const QStringList &args)
{
    Options o;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the report that a report file describes."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const OptionTable table;
    table.declare(parser);
    parser.addPositionalArgument(QStringLiteral("REPORT.rpt"), QStringLiteral("The report file to run."));

    // The parser's own texts name the program after the application; the runtime is always "kelvo".
    QStringList withProgram{QStringLiteral("kelvo")};
    withProgram += args;
    if (!parser.parse(withProgram)) {
        o.error = parser.errorText();
        return o;
    }
    o.helpText = parser.helpText();
    // Qt names the program by the path it was started with; the help names it "kelvo".
    const qsizetype usageEnd = o.helpText.indexOf(QLatin1String(" [options]"));
    if (o.helpText.startsWith(QLatin1String("Usage: ")) && usageEnd > 0)
        o.helpText.replace(7, usageEnd - 7, QStringLiteral("kelvo"));
    if (parser.isSet(help)) {
        o.help = true;
        return o;
    }
    if (parser.isSet(version)) {
        o.version = true;
        return o;
    }
    o.check = parser.isSet(table.check);
    const QStringList outputs = parser.values(table.output);
    if (outputs.size() > 1) {
        o.error = QStringLiteral("-o given more than once");
        return o;
    }
    if (!outputs.isEmpty()) {
        o.output = outputs.first();
        o.outputGiven = true;
        if (o.output.isEmpty()) {
            o.error = QStringLiteral("-o needs a path, or - for standard output");
            return o;
        }
    }
    if (!formatAndPaper(parser, table, o))
        return o;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        o.error = QStringLiteral("one report file at a time (also got %1)").arg(positional.at(1));
        return o;
    }
    if (positional.isEmpty()) {
        o.error = QStringLiteral("no report file given");
        return o;
    }
    o.report = positional.first();
    if (o.report.isEmpty())
        o.error = QStringLiteral("the report file name is empty");
    return o;
}

/// The report's own name, kept to a plain file name: a name from a report file never chooses the
/// folder the report is written to.
QString outputBaseName(const QString &rptName, const QString &reportPath)
{
    // A NUL ends the name, as it would for any program that reads it as a C string.
    QString name = rptName.left(rptName.indexOf(QChar(u'\0'))).trimmed();
    name = QFileInfo(name).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QFileInfo(reportPath).completeBaseName();
    return name;
}

/// The input that path names, by its file rather than its spelling (a link, "./", a hard
/// link); empty when it names none of them or does not exist yet.
QString sameFileAs(const QString &path, const QStringList &inputs)
{
    struct stat out;
    if (::stat(QFile::encodeName(path).constData(), &out) != 0)
        return {};
    for (const QString &input : inputs) {
        struct stat in;
        if (::stat(QFile::encodeName(input).constData(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            return input;
    }
    return {};
}

bool flushed(QIODevice &device)
{
    if (auto *file = qobject_cast<QFileDevice *>(&device))
        return file->flush() && file->error() == QFileDevice::NoError;
    return true;
}

/// Why a write failed, in words a user acts on; systemError is errno at the failed write, if known.
QString writeError(const QIODevice &device, int systemError = 0)
{
    QString why = device.errorString();
    if (systemError != 0 && (why.isEmpty() || why == QLatin1String("Unknown error")))
        why = QString::fromLocal8Bit(std::strerror(systemError));
    if (why.isEmpty() || why == QLatin1String("Unknown error"))
        why = QStringLiteral("the write failed");
    if (systemError == ENOSPC || why.contains(QLatin1String("No space left"), Qt::CaseInsensitive))
        return QStringLiteral("no space left on the device");
    if (systemError == EFBIG || why.contains(QLatin1String("File too large"), Qt::CaseInsensitive))
        return QStringLiteral("the file-size limit was reached");
    return why;
}

class Runner
{
public:
    Runner(const Options &options, KelvoEnv &env)
        : m_o(options)
        , m_env(env)
    {
    }

    int run();
    QString lastError() const { return m_lastError; }
    QString outputPath() const { return m_outputPath; }
    /// The warnings of a run that still wrote its report.
    QStringList warnings() const { return m_warnings; }

private:
    int fail(int code, const QString &message)
    {
        m_lastError = message;
        m_env.err->write(QStringLiteral("kelvo: %1\n").arg(message).toUtf8());
        return code;
    }
    void warn(const QString &message)
    {
        m_env.err->write(QStringLiteral("kelvo: warning: %1\n").arg(message).toUtf8());
    }

    /// Runs the engine into out, as a PDF when one is asked for.
    ReportRun::Written write(ReportRun &run, QIODevice &out, const QString &report);

    const Options &m_o;
    KelvoEnv &m_env;
    QString m_lastError;
    QString m_outputPath;
    QStringList m_warnings;
};

int Runner::run()
{
    const QString report = m_o.report;
    const QFileInfo reportInfo(report);
    if (reportInfo.isDir())
        return fail(ExitReportFile, QStringLiteral("%1: is a folder, not a report file").arg(report));
    if (!reportInfo.exists())
        return fail(ExitReportFile, QStringLiteral("%1: no such report file").arg(report));
    if (!reportInfo.isFile())
        return fail(ExitReportFile, QStringLiteral("%1: not a report file (not a regular file)").arg(report));

    RptDef def;
    FieldList noFields;
    NullLoadSink sink;
    CollectMessages messages;
    QList<LoadProblem> problems;
    loadRptFile(report, def, noFields, sink, messages, &problems);
    if (!problems.isEmpty()) {
        const LoadProblem &p = problems.first();
        return fail(ExitReportFile, p.error == LoadError::CannotRead
                                        ? QStringLiteral("%1: %2").arg(report, loadErrorMeaning(p.error))
                                        : QStringLiteral("%1 line %2: %3 (error %4)")
                                              .arg(report)
                                              .arg(p.line)
                                              .arg(loadErrorMeaning(p.error))
                                              .arg(int(p.error)));
    }

    // A relative data set is taken beside the report file.
    const QString dataPath = def.DatSet.isEmpty() ? QString() : QDir(reportInfo.absolutePath()).filePath(def.DatSet);
    ReportRun run;
    ReportRun::Options options;
    options.date = m_env.now.date();
    options.stepLimit = m_env.queryStepLimit;
    if (m_env.errIsTerminal) {
        options.progress = [this](qint64 rows) { m_env.err->write(QStringLiteral("\rkelvo: %1 rows").arg(rows).toUtf8()); };
        options.progressEvery = 100'000;
    }
    const bool ready = run.prepare(def, dataPath, options);
    if (run.errorLine() > 0)
        return fail(ExitData, QStringLiteral("%1 line %2: %3").arg(report).arg(run.errorLine()).arg(run.error()));
    const ReportLayout &layout = run.layout();

    for (const QString &w : run.warnings())
        warn(QStringLiteral("%1: %2").arg(report, w));
    const QList<LayoutProblem> designFaults = m_o.check ? run.designProblems() : QList<LayoutProblem>();
    auto line = [&](const QString &text) { m_env.err->write(QStringLiteral("kelvo: %1: %2\n").arg(report, text).toUtf8()); };
    for (const LayoutProblem &p : designFaults)
        line(p.text);
    if (!ready) {
        const QStringList fieldErrors = run.errors();
        for (qsizetype i = 1; i < fieldErrors.size(); ++i)
            line(fieldErrors.at(i));
        return fail(ExitData, QStringLiteral("%1: %2").arg(report, fieldErrors.value(0)));
    }

    const bool pdf = m_o.format == QLatin1String("pdf");
    if (!pdf && !m_o.format.isEmpty() && (m_o.format == QLatin1String("html")) != layout.html)
        return fail(ExitUsage, QStringLiteral("%1 is designed for %2 output, not %3 (the designer's output type "
                                              "chooses it)")
                                   .arg(report, layout.html ? QStringLiteral("HTML") : QStringLiteral("text"), m_o.format));
    if (pdf && !m_o.check && !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return fail(ExitOutput, QStringLiteral("PDF output needs the runtime started as a program"));

    if (m_o.check) {
        const ReportRun::Written r = run.write(*m_env.out, true);
        if (run.failure() != ReportRun::Failure::None)
            return fail(ExitData, QStringLiteral("%1 line 3: %2").arg(report, run.error()));
        for (const LayoutProblem &p : r.problems)
            line(p.text);
        // A fault of the design is named first: the data's problems often follow from it.
        if (!designFaults.isEmpty())
            return ExitReportFile;
        if (!r.problems.isEmpty())
            return ExitData;
        m_env.out->write(QStringLiteral("%1: the design fits the data (%2 rows)\n").arg(report).arg(r.rows).toUtf8());
        return ExitDone;
    }

    auto warnAll = [&](const ReportRun::Written &r) {
        if (m_env.errIsTerminal && r.rows >= 100'000)
            m_env.err->write("\n");
        // Overlapping columns or totals overwrite each other's values: never without a word.
        for (const LayoutProblem &p : run.designProblems()) {
            if (p.kind == LayoutProblem::Overlap) {
                m_warnings << QStringLiteral("%1: %2").arg(report, p.text);
                warn(m_warnings.last());
            }
        }
        for (const LayoutProblem &p : r.problems) {
            m_warnings << QStringLiteral("%1: %2").arg(report, p.text);
            warn(m_warnings.last());
        }
    };

    const bool toStdout = m_o.outputGiven && m_o.output == QLatin1String("-");
    if (toStdout) {
        const ReportRun::Written r = write(run, *m_env.out, report);
        if (run.failure() != ReportRun::Failure::None)
            return fail(ExitData, QStringLiteral("%1 line 3: %2").arg(report, run.error()));
        if (r.writeFailed || !flushed(*m_env.out))
            return fail(ExitOutput, QStringLiteral("cannot write to standard output: %1")
                                        .arg(writeError(*m_env.out, r.writeFailed ? r.writeErrno : errno)));
        warnAll(r);
        return ExitDone;
    }

    m_outputPath = m_o.outputGiven ? m_o.output
                                   : QDir(reportInfo.absolutePath())
                                         .filePath(outputBaseName(def.RptName, report)
                                                   + (pdf           ? QStringLiteral(".pdf")
                                                      : layout.html ? QStringLiteral(".htm")
                                                                    : QStringLiteral(".txt")));
    if (const QString input = sameFileAs(m_outputPath, {report, dataPath}); !input.isEmpty())
        return fail(ExitOutput, QStringLiteral("%1: the report would replace %2, one of its own inputs; name another "
                                               "output with -o or give the report another name")
                                    .arg(m_outputPath, input));
    const QFileInfo outputInfo(m_outputPath);
    if (outputInfo.isDir())
        return fail(ExitOutput, QStringLiteral("cannot write %1: it is a folder").arg(m_outputPath));
    if (outputInfo.exists() && !outputInfo.isFile()) {
        // A device or a pipe (/dev/null, a terminal) is written to directly: it cannot be
        // replaced by a renamed file, and must not be.
        QFile out(m_outputPath);
        if (!out.open(QIODevice::WriteOnly))
            return fail(ExitOutput, QStringLiteral("cannot write %1: %2").arg(m_outputPath, writeError(out)));
        const ReportRun::Written r = run.write(out);
        if (run.failure() != ReportRun::Failure::None)
            return fail(ExitData, QStringLiteral("%1 line 3: %2").arg(report, run.error()));
        if (r.writeFailed || !out.flush())
            return fail(ExitOutput, QStringLiteral("cannot write %1: %2")
                                        .arg(m_outputPath, writeError(out, r.writeFailed ? r.writeErrno : errno)));
        warnAll(r);
        return ExitDone;
    }
    // The report replaces an older one only once it is whole.
    QSaveFile out(m_outputPath);
    if (!out.open(QIODevice::WriteOnly))
        return fail(ExitOutput, QStringLiteral("cannot write %1: %2").arg(m_outputPath, writeError(out)));
    const ReportRun::Written r = write(run, out, report);
    if (run.failure() != ReportRun::Failure::None) {
        out.cancelWriting();
        return fail(ExitData, QStringLiteral("%1 line 3: %2").arg(report, run.error()));
    }
    if (r.writeFailed || !out.flush()) {
        const QString why = writeError(out, r.writeFailed ? r.writeErrno : errno);
        out.cancelWriting();
        return fail(ExitOutput, QStringLiteral("cannot write %1: %2").arg(m_outputPath, why));
    }
    if (!out.commit())
        return fail(ExitOutput, QStringLiteral("cannot write %1: %2").arg(m_outputPath, writeError(out)));
    warnAll(r);
    return ExitDone;
}

ReportRun::Written Runner::write(ReportRun &run, QIODevice &out, const QString &report)
{
    if (m_o.format != QLatin1String("pdf"))
        return run.write(out);
    const ReportLayout &layout = run.layout();
    PdfReportDevice::Options o;
    o.html = layout.html;
    o.paper = m_o.paper;
    o.lineWidth = layout.lineWidth;
    // A report page is the page length it is filled up to, or else at most the lines per page.
    o.pageLength = layout.pageLength < 9999 ? layout.pageLength : layout.linesPerPage < 9999 ? layout.linesPerPage : 0;
    o.baseDir = QFileInfo(report).absolutePath();
    o.info.title = layout.reportName.isEmpty() ? QFileInfo(report).completeBaseName() : layout.reportName;
    if (!qEnvironmentVariableIsEmpty("SOURCE_DATE_EPOCH"))
        o.info.created = m_env.now;
    PdfReportDevice pdf(&out, o);
    ReportRun::Written result = run.write(pdf, false, [&pdf] { pdf.startPage(); });
    if (run.failure() == ReportRun::Failure::None && !pdf.finish())
        result.writeFailed = true;
    return result;
}

/// The pages for a user without a terminal are named so, in a folder of the user's own.
const QString PagePattern = QStringLiteral("kelvo-error-XXXXXX.htm");
/// A page left by an earlier run is removed once it is this old: by then the desktop has long
/// opened it, while a page of a run a moment ago may still be on its way to the browser.
constexpr qint64 PageKeepSeconds = 10 * 60;

/// The folder for the pages: the one given, else "kelvo" in the user's cache folder (made when
/// missing, readable by the user alone). Empty when no such folder can be had.
QString pageFolder(const KelvoEnv &env)
{
    QString folder = env.pageFolder;
    if (folder.isEmpty()) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (cache.isEmpty())
            return {};
        folder = QDir(cache).filePath(QStringLiteral("kelvo"));
    }
    const QFileInfo info(folder);
    if (!info.exists()) {
        if (!QDir().mkpath(folder))
            return {};
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } else if (!info.isDir() || info.isSymLink()) {
        return {};
    }
    return folder;
}

/// Removes the pages that earlier runs left in the folder, once they are old; nothing else.
void removeOldPages(const QString &folder, const QDateTime &clock)
{
    if (folder.isEmpty() || !clock.isValid())
        return;
    const QString prefix = PagePattern.left(PagePattern.indexOf(u'X'));
    const QFileInfoList pages = QDir(folder).entryInfoList({prefix + QStringLiteral("*.htm")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &page : pages) {
        if (page.isSymLink() || page.size() > 1024 * 1024)
            continue;
        if (page.lastModified().secsTo(clock) > PageKeepSeconds)
            QFile::remove(page.absoluteFilePath());
    }
}

/// A short page for a user without a terminal: why no report was written, or what the written
/// report lost.
QString writeMessagePage(const KelvoEnv &env, const QString &title, const QStringList &messages)
{
    QString folder = pageFolder(env);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QTemporaryFile page(QDir(folder).filePath(PagePattern));
    page.setAutoRemove(false);
    if (!page.open())
        return {};
    QString body;
    for (const QString &m : messages)
        body += QStringLiteral("<p>%1</p>").arg(m.toHtmlEscaped());
    page.write(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>"
                              "<h2>%1</h2>%2</body></html>\n")
                   .arg(title.toHtmlEscaped(), body)
                   .toUtf8());
    return page.fileName();
}

} // namespace

QDateTime reportDateTime(const QByteArray &sourceDateEpoch, const QDateTime &clock)
{
    bool ok = false;
    const qint64 seconds = sourceDateEpoch.trimmed().toLongLong(&ok);
    if (ok)
        return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return clock;
}

QString kelvoUsageError(const QStringList &arguments)
{
    return parseOptions(arguments).error;
}

int runKelvo(const QStringList &arguments, KelvoEnv &env)
{
    // Started as the designer starts it (the report's path alone, or nothing), without a terminal,
    // a run may show a page; the pages of earlier runs go once they are old.
    if (arguments.size() <= 1 && !env.errIsTerminal && !env.outIsTerminal && env.launcher && env.clock.isValid())
        removeOldPages(pageFolder(env), env.clock);
    const Options options = parseOptions(arguments);
    if (options.help) {
        env.out->write(options.helpText.toUtf8());
        env.out->write(ExitCodesHelp);
        return ExitDone;
    }
    if (options.version) {
        env.out->write("kelvo " KV_VERSION "\n");
        return ExitDone;
    }
    if (!options.error.isEmpty()) {
        env.err->write(QStringLiteral("kelvo: %1\n").arg(options.error).toUtf8());
        env.err->write("Try 'kelvo --help' for more information.\n");
        // The designer runs the runtime without a path when no report has been saved yet; with
        // no terminal to read the usage on, the user is shown why nothing was written.
        if (arguments.isEmpty() && !env.errIsTerminal && !env.outIsTerminal && env.launcher) {
            const QString page = writeMessagePage(env, QStringLiteral("The report was not written"), {NoReportYet});
            if (!page.isEmpty())
                env.launcher->ShellOpen(page);
        }
        return ExitUsage;
    }

    Runner runner(options, env);
    const int code = runner.run();

    // Started as the designer starts it, with the report's path alone and no terminal to read:
    // show the result, or what went wrong, in the desktop's default application.
    const bool alone = arguments.size() == 1 && !env.errIsTerminal && !env.outIsTerminal;
    if (alone && env.launcher) {
        if (code == ExitDone) {
            env.launcher->ShellOpen(runner.outputPath());
            if (!runner.warnings().isEmpty()) {
                const QString page = writeMessagePage(env, QStringLiteral("The report was written with warnings"),
                                                      runner.warnings());
                if (!page.isEmpty())
                    env.launcher->ShellOpen(page);
            }
        } else {
            const QString page = writeMessagePage(env, QStringLiteral("The report was not written"), {runner.lastError()});
            if (!page.isEmpty())
                env.launcher->ShellOpen(page);
        }
    }
    return code;
}
