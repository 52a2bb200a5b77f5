#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/ports.h"
#include "rptdef/rptdef.h"

/// What the writer reads besides the record: the output type and the window's boxes.
/// Heading texts and spacings come from the heading boxes, one entry per heading row on screen.
struct WriterInputs
{
    bool HtmlOut = false;
    QString TxtRptName;
    QString txtLogo;
    QString txtBackGrnd;
    QStringList TxtHeading;
    QStringList TxtHdSpace;
};

/// The lines of a report file, or why none could be built.
struct RptLines
{
    QStringList lines;
    QString error;
};

/// The five-character prefix of the query line that asks the runtime for HTML output.
inline QString htmlPrefix()
{
    return QStringLiteral("html`");
}

/// The type list of the report file dialogs.
QList<FileFilter> reportFileFilters();

/// Builds the lines of the report file from the record, storing the defaults of lines 4 to 14
/// back into def. When a count calls for more rows than exist, nothing is built or stored and
/// error says which count.
RptLines buildRptLines(RptDef &def, const WriterInputs &in);

/// The file's bytes: every line, the last included, ends with CR LF.
QByteArray rptFileBytes(const QStringList &lines);

/// Writes bytes to path atomically: an existing file is replaced only once the new one is
/// complete. On failure returns false with the reason in error, and path is untouched.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error);

/// The "Save Report Specification" command: asks for the file, writes it, and sets RptPath.
/// Returns true when a file was written.
bool WriteRptFil(RptDef &def, const WriterInputs &in, FileDialogPort &dialogs, MessagePort &messages,
                 QString &RptPath);
