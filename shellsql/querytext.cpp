/*
 * Pure text rules for editing query text in the designer: flattening a query to one line, finding
 * the table a query names, inserting a picked name at the caret, and loading a query file.
 * queryFileRule turns the file dialog's answer, plus what is known about the file, into one of
 * four outcomes.
 */
#include "shellsql/querytext.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/text8.h"
#include "rptdef/textnum.h"
#include "shellsql/schema.h"

QString flattenQuery(const QString &text)
{
    QString flat = text;
    // CR LF pairs are replaced before lone LFs, so each pair becomes one blank and not two.
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    flat.replace(u'\n', u' ');
    return flat;
}

std::optional<QString> tableOfEditedQuery(const QString &query)
{
    std::optional<QString> table = SchemaDiscovery::tableOfQuery(query);
    if (table) {
        // tableOfQuery only ends the name at a blank, so a name followed directly by a line break
        // would otherwise take in the following line.
        const qsizetype lineBreak = table->indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
        if (lineBreak >= 0)
            table->truncate(lineBreak);
    }
    return table;
}

CaretInsertion insertAtCaret(const QString &text, int caret, const QString &name)
{
    // Example: text "ab", caret 5 and name " x " give at = 2, text "abx" and caret 3.
    const int at = std::clamp(caret, 0, int(text.size()));
    const QString trimmed = trimBlanks(name);
    return {text.left(at) + trimmed + text.mid(at), at + int(trimmed.size())};
}

QString expandQueryFileBreaks(const QString &text)
{
    QString expanded = text;
    expanded.replace(QStringLiteral("\\n "), QStringLiteral("\r\n"));
    return expanded;
}

QString readQueryFile(const QString &path)
{
    // Only a regular file is opened: a folder has nothing to read, and a pipe or a device could
    // keep the window waiting for ever.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > MaxQueryFileBytes)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reading one byte past the limit catches a file that grew after the size check above.
    const QByteArray bytes = file.read(MaxQueryFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxQueryFileBytes || bytes.contains('\0'))
        return {};
    return Text8::decode(bytes);
}

QueryFileOutcome queryFileRule(const QString &path, bool queryBoxEmpty, bool exists, const QString &content)
{
    // The checks run in order: cancel with an empty query box goes to the data set box, a cancel
    // or missing file goes to the table box, an empty read changes nothing, and any other text
    // opens.
    if (path.isEmpty() && queryBoxEmpty)
        return {QueryFileOutcome::FocusDatSet, {}};
    if (path.isEmpty() || !exists)
        return {QueryFileOutcome::FocusRecSet, {}};
    if (content.isEmpty())
        return {QueryFileOutcome::Nothing, {}};
    return {QueryFileOutcome::Open, expandQueryFileBreaks(content)};
}
