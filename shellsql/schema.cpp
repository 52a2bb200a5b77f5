/*
 * Reads the SQLite shell's ".schema" output to find the table names of a data set and the column
 * names of one table, and stores them in the field list. SchemaDiscovery drives this through the
 * shared QueryRunner: it sets QryText, runs the shell in safe mode, then reads the output file
 * named by QryOutFil. Column names come from listFields, which strips comments, finds the column
 * list between the outer parentheses and splits it at commas the way saved reports number their
 * fields. The results go both to the FieldList and to the view.
 */
#include "shellsql/schema.h"

#include <QFileInfo>

#include "rptdef/textnum.h"

// Parts are filled from index 1, and index 0 is never touched. Blank text returns 0 and leaves the
// parts as they were. Each quote or comma moves on to the next part, so "a,b" gives parts "a" and
// "b" and returns 2. One separator too many reports "error LastPart+1" and returns LastPart.
int SplitFlds(const QString &text, FldPartsArray &FldParts, MessagePort &messages)
{
    const QString trimmed = trimBlanks(text);
    if (trimmed.isEmpty())
        return 0;
    constexpr int LastPart = int(std::tuple_size_v<FldPartsArray>) - 1;
    for (int i = 1; i <= LastPart; ++i)
        FldParts[size_t(i)].clear();
    int index = 1;
    for (const QChar c : trimmed) {
        if (c == u'"' || c == u',') {
            if (index == LastPart) {
                messages.showMessage(QStringLiteral("error ") + numStr(index + 1));
                return LastPart;
            }
            ++index;
        } else {
            FldParts[size_t(index)].append(c);
        }
    }
    return index;
}

// CR, LF and CR LF each end a line, and a final terminator adds no empty line. Empty lines in the
// middle are kept: "a\r\nb\n" gives a and b, while "a\n\nb" gives a, an empty line, and b.
QStringList outputLines(const QString &output)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = output.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = output.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << output.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && output.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << output.mid(start);
    return lines;
}

QString firstItem(const QString &line)
{
    qsizetype i = 0;
    while (i < line.size() && line.at(i) == u' ')
        ++i;
    // A quoted first item runs to its closing quote, or to the line's end when the quote is never
    // closed. An unquoted item runs to the first comma and is trimmed of blanks.
    if (i < line.size() && line.at(i) == u'"') {
        const qsizetype close = line.indexOf(u'"', i + 1);
        return close < 0 ? line.mid(i + 1) : line.mid(i + 1, close - i - 1);
    }
    const qsizetype comma = line.indexOf(u',', i);
    return trimBlanks(comma < 0 ? QStringView(line).mid(i) : QStringView(line).mid(i, comma - i));
}

QStringList listTables(const QString &schemaOutput)
{
    static const QString keyword = QStringLiteral("CREATE TABLE");
    static const QString ifNotExists = QStringLiteral("IF NOT EXISTS ");
    QStringList tables;
    for (const QString &line : outputLines(schemaOutput)) {
        // The keyword may stand anywhere in a line, in any case. The name is the trimmed text
        // between the keyword and the first "(", with quotes kept: CREATE TABLE IF NOT EXISTS "my
        // t"(a) gives "my t" with its quotes.
        const qsizetype at = line.indexOf(keyword, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        QString rest = line.mid(at + keyword.size());
        const qsizetype paren = rest.indexOf(u'(');
        if (paren >= 0)
            rest.truncate(paren);
        rest = trimBlanks(rest);
        // The shell shows a table whose name needs quotes as "CREATE TABLE IF NOT EXISTS".
        if (rest.startsWith(ifNotExists, Qt::CaseInsensitive))
            rest = trimBlanks(QStringView(rest).mid(ifNotExists.size()));
        tables << rest;
    }
    return tables;
}

namespace {

bool isBlankChar(QChar c)
{
    // Only ASCII blanks count, not other Unicode spaces.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

/// The character that closes a quote opened by c, or a null character when c opens none.
QChar quoteClose(QChar c)
{
    switch (c.unicode()) {
    case u'"': return u'"';
    case u'`': return u'`';
    case u'[': return u']';
    case u'\'': return u'\'';
    default: return {};
    }
}

/// The index just past the quote that opens at text[from]: a doubled closing character inside
/// "", `` or '' stands for itself. The text's size when the quote is never closed.
qsizetype pastQuote(QStringView text, qsizetype from)
{
    const QChar close = quoteClose(text[from]);
    qsizetype i = from + 1;
    while (i < text.size()) {
        if (text[i] == close) {
            // Square brackets have no doubled form, so the first "]" always closes a bracketed
            // name.
            if (close != u']' && i + 1 < text.size() && text[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

/// The statement without its SQL comments; quoted text stays as it stands.
QString withoutComments(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (!quoteClose(c).isNull()) {
            const qsizetype end = pastQuote(text, i);
            out += text.mid(i, end - i);
            i = end;
        } else if (c == u'-' && i + 1 < text.size() && text[i + 1] == u'-') {
            // A line comment is dropped up to its LF, and the LF itself is then copied as an
            // ordinary character.
            while (i < text.size() && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
            // A block comment becomes one blank so the words on either side stay apart. An
            // unclosed block comment removes the rest of the text.
            const qsizetype close = text.indexOf(u"*/", i + 2);
            i = close < 0 ? text.size() : close + 2;
            out += u' ';
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

/// The name a column definition starts with: a quoted name whole and without its quotes, or the
/// text before the first blank. unquotedWhole tells that an unquoted name ran to the part's end.
QString columnName(QStringView part, bool &unquotedWhole)
{
    unquotedWhole = false;
    if (part.isEmpty())
        return {};
    const QChar close = quoteClose(part[0]);
    // A single quote does not open a name here, so 'x' INT gives the text before the first blank.
    // A doubled closing quote collapses, so "a""b" gives a"b. An unclosed quote takes everything
    // after it.
    if (!close.isNull() && part[0] != u'\'') {
        const qsizetype end = pastQuote(part, 0);
        const bool closed = end > 1 && part[end - 1] == close;
        QString name = part.mid(1, closed ? end - 2 : end - 1).toString();
        if (close != u']')
            name.replace(QString(2, close), QString(close));
        return name;
    }
    for (qsizetype i = 0; i < part.size(); ++i) {
        if (isBlankChar(part[i]))
            return part.left(i).toString();
    }
    unquotedWhole = true;
    return part.toString();
}

QStringView trimmedBlanks(QStringView text)
{
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && isBlankChar(text[a]))
        ++a;
    while (b > a && isBlankChar(text[b - 1]))
        --b;
    return text.mid(a, b - a);
}

} // namespace

FieldListing listFields(const QString &statement, MessagePort &messages)
{
    FieldListing listing;
    const QString text = withoutComments(statement);
    // The column list starts at the first "(" left after comments are removed. A statement without
    // one gives an empty listing with hasParen false.
    qsizetype i = text.indexOf(u'(');
    if (i < 0)
        return listing;
    listing.hasParen = true;
    ++i;
    while (i < text.size() && isBlankChar(text[i]))
        ++i;

    // The column list runs to the parenthesis that closes the opening one; parentheses inside a
    // type or a constraint nest, and quoted text hides what it holds.
    const qsizetype begin = i;
    qsizetype end = -1;
    int depth = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (!quoteClose(c).isNull()) {
            i = pastQuote(text, i);
            continue;
        }
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth == 0) {
                end = i;
                break;
            }
            --depth;
        }
        ++i;
    }
    // Without a matching ")", the list runs to the end of the text and the listing is flagged,
    // which listingErrors reports as NoClosingParen.
    if (end < 0) {
        listing.missingClose = true;
        end = text.size();
    }
    const QStringView fieldText = trimmedBlanks(QStringView(text).mid(begin, end - begin));
    if (fieldText.isEmpty())
        return listing;

    // Every comma outside a quoted name separates two parts, also inside a type such as
    // NUMERIC(10,2) and inside a text literal: field numbers of saved reports count them so.
    constexpr int LastPart = int(std::tuple_size_v<FldPartsArray>) - 1;
    QList<QStringView> parts;
    qsizetype partStart = 0;
    bool inLiteral = false;
    // A single quote toggles the literal state, so commas inside a literal still split, while
    // double-quoted, backquoted and bracketed names are skipped whole. Example: "a INT, b
    // NUMERIC(10,2)" gives the parts "a INT", " b NUMERIC(10" and "2)".
    for (qsizetype k = 0; k < fieldText.size(); ++k) {
        const QChar c = fieldText[k];
        if (c == u'\'') {
            inLiteral = !inLiteral;
        } else if (!inLiteral && !quoteClose(c).isNull()) {
            k = pastQuote(fieldText, k) - 1;
        } else if (c == u',') {
            // Once the parts reach the limit, the message is shown and everything after the last
            // split, commas included, becomes the final part.
            if (parts.size() + 1 == LastPart) {
                messages.showMessage(QStringLiteral("error ") + numStr(LastPart + 1));
                break;
            }
            parts << fieldText.mid(partStart, k - partStart);
            partStart = k + 1;
        }
    }
    if (parts.size() < LastPart)
        parts << fieldText.mid(partStart);

    for (qsizetype k = 0; k < parts.size(); ++k) {
        bool unquotedWhole = false;
        listing.names << columnName(trimmedBlanks(parts.at(k)), unquotedWhole);
        // Part numbers start at 1. In the example above, "2)" has no blank, so part 3 is recorded.
        if (unquotedWhole)
            listing.partsWithoutBlank << int(k + 1);
    }
    return listing;
}

void storeFieldListing(const FieldListing &listing, FieldList &fields)
{
    const int n = int(listing.names.size());
    // FldCount holds the full number of names, even when names beyond the table's last entry are
    // not stored. Name k goes to FldTab[k+1], and entry 0 is left alone.
    fields.FldCount = numStr(n);
    for (int i = 1; i <= n && i < FieldList::Entries; ++i)
        fields.FldTab[size_t(i)] = listing.names.at(i - 1);
}

QList<LoadError> listingErrors(const FieldListing &listing)
{
    QList<LoadError> errors;
    // One NoClosingParen at most, then one FieldWithoutBlank for each part recorded in
    // partsWithoutBlank.
    if (listing.missingClose)
        errors << LoadError::NoClosingParen;
    for (qsizetype k = 0; k < listing.partsWithoutBlank.size(); ++k)
        errors << LoadError::FieldWithoutBlank;
    return errors;
}

bool isSafeTableName(const QString &name)
{
    for (const QChar c : name) {
        // Rejects C0 controls, DEL, any other control character, and the Unicode line and
        // paragraph separators.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

SchemaDiscovery::SchemaDiscovery(RptDef &def, FieldList &fields, QueryRunner &runner, MessagePort &messages,
                                 SchemaView &view)
    : m_def(def)
    , m_fields(fields)
    , m_runner(runner)
    , m_messages(messages)
    , m_view(view)
{
}

QList<FileFilter> SchemaDiscovery::dataSetFilters()
{
    // The filters in the order the file dialog lists them.
    return {{QStringLiteral("Orlo Data Set file"), QStringLiteral("*.db3")},
            {QStringLiteral("All DB files"), QStringLiteral("*.*db*")},
            {QStringLiteral("Comma separated files"), QStringLiteral("*.csv")},
            {QStringLiteral("All files"), QStringLiteral("*.*")}};
}

QString SchemaDiscovery::tableSchema(const QString &dataSet, const QString &table)
{
    // A line break in a table name would add commands of its own to the shell's input.
    if (!isSafeTableName(table))
        return {};
    // Runs in safe mode with errors dropped, so the shell's error text is never taken for a
    // schema. An output whose first line is empty counts as no schema.
    m_runner.QryText = QStringLiteral(".schema ") + table;
    m_runner.RunQry(dataSet, QueryRunner::Mode::Safe);
    const QString output = m_runner.ReadWrkFil(m_runner.QryOutFil);
    const QStringList lines = outputLines(output);
    return lines.isEmpty() || lines.first().isEmpty() ? QString() : output;
}

void SchemaDiscovery::applyListing(const FieldListing &listing)
{
    storeFieldListing(listing, m_fields);
    for (const QString &name : listing.names)
        m_view.addFieldName(name);
}

void SchemaDiscovery::GetSchema(FileDialogPort &dialogs)
{
    const QString path = dialogs.getOpenFileName(dataSetFilters());
    // These focus rules match queryFileRule: a cancel with no data set chosen goes to the data set
    // box, and a cancel or missing file goes to the table box.
    if (path.isEmpty() && m_view.datSetText().isEmpty()) {
        m_view.focusDatSet();
        return;
    }
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        m_view.focusRecSet();
        return;
    }
    // The chosen path becomes the report's data set before the schema is read, even if no schema
    // is found after that.
    m_view.setDatSet(path);
    m_def.DatSet = path;
    m_view.focusRecSet();

    m_runner.QryText = QStringLiteral(".schema");
    m_runner.RunQry(path, QueryRunner::Mode::Safe);
    const QString output = m_runner.ReadWrkFil(m_runner.QryOutFil);
    const QStringList lines = outputLines(output);
    // If the first output line has no first item, the data set is treated as having no schema and
    // the table list is left as it was.
    if (lines.isEmpty() || firstItem(lines.first()).isEmpty()) {
        m_messages.showMessage(QStringLiteral("No active DB schema found."));
        return;
    }

    m_view.clearTables();
    // The table box is set to each name in turn. The field list below is read for whatever
    // recSetText() then returns.
    for (const QString &table : listTables(output)) {
        m_view.setRecSet(table);
        m_view.addTable(table);
    }

    const QString schema = tableSchema(path, m_view.recSetText());
    if (schema.isEmpty()) {
        m_messages.showMessage(QStringLiteral("No schema found."));
        return;
    }
    const FieldListing listing = listFields(schema, m_messages);
    // Fields are stored only when the schema has a parenthesis, so a schema line without a column
    // list leaves the existing fields in place.
    if (listing.hasParen)
        applyListing(listing);
    m_view.processEvents();
}

std::optional<QString> SchemaDiscovery::tableOfQuery(const QString &queryLine)
{
    // The match ignores case. The name starts one character past "from" and ends at the first
    // blank: "select * from t where x" gives "t". Nothing after "from" gives an empty name, not
    // nullopt.
    const qsizetype at = queryLine.indexOf(QStringLiteral("from"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    QString table = trimBlanks(QStringView(queryLine).mid(at + 5));
    const qsizetype blank = table.indexOf(u' ');
    if (blank >= 0)
        table.truncate(blank);
    return table;
}

QList<LoadError> SchemaDiscovery::refreshFromQuery(const QString &queryLine, const QString &dataSetPath)
{
    const std::optional<QString> table = tableOfQuery(queryLine);
    if (!table)
        return {};
    // The table box takes the name even when it is empty or there is no data set to look it up in.
    m_view.setRecSet(*table);
    if (table->isEmpty() || dataSetPath.isEmpty())
        return {};
    const QString schema = tableSchema(dataSetPath, *table);
    m_view.processEvents();
    if (schema.isEmpty()) {
        m_messages.showMessage(QStringLiteral("No schema found."));
        return {};
    }
    const FieldListing listing = listFields(schema, m_messages);
    if (!listing.hasParen)
        return {};
    applyListing(listing);
    // Returns the listing's faults so the caller can report them along with other load errors. An
    // empty list means that either no lookup ran or the columns parsed cleanly.
    return listingErrors(listing);
}
