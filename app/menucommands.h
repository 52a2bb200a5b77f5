#pragma once

#include <QString>
#include <QStringList>

#include "platform/ports.h"

/// A program to start and its arguments, each argument passed on whole.
struct ProgramStart
{
    QString program;
    QStringList arguments;
};

/// How the report runtime is started for a report file: the program folder's runtime, with the
/// report path as its one argument (blanks and all), or with no argument when nothing has been
/// saved or loaded yet.
ProgramStart runtimeStart(const QString &programFolder, const QString &rptPath);

/// The message shown when the runtime cannot be started; it names the full path tried.
QString runtimeMissingMessage(const QString &programFolder);

/// The places the help document is looked for, in order: Helvarn.pdf beside the program, then in
/// its "docs" folder, then Helvarn.htm in the same two places. A program installed in a "bin"
/// folder also looks in <prefix>/share/doc/orlo, the PDF first.
QStringList helpDocumentPlaces(const QString &programFolder);

/// The first of the help places that holds an ordinary file; empty when none does.
QString findHelpDocument(const QString &programFolder);

/// The document viewer's path in the program folder.
QString viewerPath(const QString &programFolder);

/// The text of the About box, lines joined by line ends, no line end after the last.
QString aboutText();

/// The commands of the Run and Help menus that lead out of the designer.
class MenuCommands
{
public:
    MenuCommands(LauncherPort &launcher, MessagePort &messages, QString programFolder);

    /// Starts the report runtime on the report file, without waiting for it.
    void RunReport(const QString &RptPath);
    /// Opens the help document, in the viewer beside the program when it is there.
    void ShowHelp();
    /// Shows the About text.
    void ShowAbout();

    QString programFolder() const { return m_programFolder; }

private:
    LauncherPort &m_launcher;
    MessagePort &m_messages;
    QString m_programFolder;
};
