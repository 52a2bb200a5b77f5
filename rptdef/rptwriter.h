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

/// A heading line with the markup that HTML output puts around a heading taken off.
struct HeadingMarkup
{
    QString text;       ///< the heading text
    QString logo;       ///< the logo picture that a first heading line named, if any
    QString background; ///< the background picture that a first heading line named, if any
};

/// Takes off the markup that HTML output puts around the heading of row (the page head, table,
/// logo cell and font of row 0; the font of row 1 and of later rows; a trailing "<pre>"), again
/// while the rest still has that shape, so a line decorated twice comes out bare. A line
/// without that shape is returned whole as the text.
HeadingMarkup stripHeadingMarkup(int row, const QString &line);

/// Builds the lines of the report file from the record, storing the defaults of lines 4 to 14
/// back into def. In HTML output a heading box that already holds decorated markup (a loaded
/// HTML report) is decorated afresh, not a second time; an empty logo or background box keeps
/// the picture that the first heading named. When a count calls for more rows than exist, nothing is built or stored and
/// error says which count.
RptLines buildRptLines(RptDef &def, const WriterInputs &in);

/// The file's bytes: every line, the last included, ends with CR LF.
QByteArray rptFileBytes(const QStringList &lines);

/// Writes bytes to path atomically: an existing file is replaced only once the new one is
/// complete. On failure returns false with the reason in error, and path is untouched.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error);

/// The "Save Report Specification" command: asks for the file (the dialog starting in the folder
/// of RptPath when it is set), writes it, and sets RptPath.
/// Returns true when a file was written.
bool WriteRptFil(RptDef &def, const WriterInputs &in, FileDialogPort &dialogs, MessagePort &messages,
                 QString &RptPath);
