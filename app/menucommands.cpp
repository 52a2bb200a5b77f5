/*
 * Works out where the report runtime, the help document and its viewer live under the program
 * folder, and builds the runtime's start and the About text. MenuCommands holds a launcher, a
 * message port and that folder, and passes them to these free functions. Any program it starts is
 * launched detached, so the designer never waits for it. When a start fails, the user gets a
 * message for the runtime, and the desktop's default handler for help.
 */
#include "app/menucommands.h"

#include <QDir>
#include <QFileInfo>

#include "app/cmdline.h"
#include "platform/programfolder.h"

namespace {

// These names are joined to the program folder or its docs folders. Renaming a file here changes
// every place it is searched for.
const QString HelpPdf = QStringLiteral("Helvarn.pdf");
const QString HelpHtm = QStringLiteral("Helvarn.htm");
const QString DocsFolder = QStringLiteral("docs");
const QString Viewer = QStringLiteral("pagevue");

} // namespace

ProgramStart runtimeStart(const QString &programFolder, const QString &rptPath)
{
    // The program is always the runtime inside programFolder. The argument list starts empty, so
    // an empty rptPath starts the runtime with no arguments at all.
    ProgramStart start{joinPath(programFolder, RunTimeExe()), {}};
    // The path goes on as one argument: a path with blanks must not fall apart into several.
    if (!rptPath.isEmpty())
        start.arguments << rptPath;
    return start;
}

QString runtimeMissingMessage(const QString &programFolder)
{
    return QStringLiteral("Cannot find the report generator runtime ") + joinPath(programFolder, RunTimeExe());
}

QStringList helpDocumentPlaces(const QString &programFolder)
{
    const QString docs = joinPath(programFolder, DocsFolder);
    QStringList places{joinPath(programFolder, HelpPdf), joinPath(docs, HelpPdf), joinPath(programFolder, HelpHtm),
                       joinPath(docs, HelpHtm)};
    // An installed program lives in <prefix>/bin; its documents in <prefix>/share/doc/orlo.
    if (QFileInfo(programFolder).fileName() == QLatin1String("bin")) {
        // cleanPath resolves the "..", so a folder such as /opt/x/bin yields /opt/x/share/doc/...
        // These two places are appended last, after the four places beside the program.
        const QString shared = QDir::cleanPath(programFolder + QStringLiteral("/../share/doc/orlo"));
        places << joinPath(shared, HelpPdf) << joinPath(shared, HelpHtm);
    }
    return places;
}

QString findHelpDocument(const QString &programFolder)
{
    // The list's order decides which document wins. A PDF beside the program beats every other
    // place, even when an .htm file also exists.
    for (const QString &place : helpDocumentPlaces(programFolder)) {
        if (QFileInfo(place).isFile())
            return place;
    }
    // An empty string here tells ShowHelp to do nothing.
    return {};
}

QString viewerPath(const QString &programFolder)
{
    return joinPath(programFolder, Viewer);
}

QString aboutText()
{
    const QStringList lines{
        QStringLiteral("           Orlo Columnar Report Generator Beta V6.04.16 041911"),
        QStringLiteral("        Copyright the contributors to the Orlo Columnar Report Generator"),
        QStringLiteral("  Your data, in columns, on the page."),
        QString(),
        QStringLiteral("Columnar report generator Orlo SQLite data base systems."),
        QStringLiteral("Creates reports from database tables or from comma separated files(.csv)."),
        QStringLiteral("Feedback, critique and investment is eagerly sought"),
        QString(),
        QStringLiteral("Works with Win95-32, Windows 98, Windows XP, Windows Vista, Win7."),
        QString(),
        QStringLiteral("Comments, questions and reports of faults are welcome."),
        QStringLiteral("How to reach the contributors: see README.md in the source tree."),
        QStringLiteral("The Orlo Columnar Report Generator project"),
        QStringLiteral("Its home is its source repository;"),
        QStringLiteral("README.md there tells where it lives."),
        QStringLiteral("Orlo"),
    };
    // Message boxes break lines at LF, the line end of this platform.
    return lines.join(u'\n');
}

// The launcher and message ports are held by reference, so both must outlive this object.
MenuCommands::MenuCommands(LauncherPort &launcher, MessagePort &messages, QString programFolder)
    : m_launcher(launcher)
    , m_messages(messages)
    , m_programFolder(std::move(programFolder))
{
}

void MenuCommands::RunReport(const QString &RptPath)
{
    const ProgramStart start = runtimeStart(m_programFolder, RptPath);
    // Any failed detached start is reported as a missing runtime, naming the full path that was
    // tried.
    if (!m_launcher.startDetached(start.program, start.arguments))
        m_messages.showMessage(runtimeMissingMessage(m_programFolder));
}

void MenuCommands::ShowHelp()
{
    const QString document = findHelpDocument(m_programFolder);
    // With no help document found in any place, the command silently does nothing.
    if (document.isEmpty())
        return;
    const QString viewer = viewerPath(m_programFolder);
    // The viewer is started only when it exists as a file. A viewer that exists but fails to start
    // falls through to ShellOpen, the same as a missing one.
    if (QFileInfo(viewer).isFile() && m_launcher.startDetached(viewer, {document}))
        return;
    // No viewer, or one that would not start: the desktop opens the document.
    m_launcher.ShellOpen(document);
}

void MenuCommands::ShowAbout()
{
    m_messages.showMessage(aboutText());
}
