#include "shellsql/schema.h"

#include <QFileInfo>

#include "rptdef/textnum.h"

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

FieldListing listFields(const QString &firstLine, MessagePort &messages)
{
    FieldListing listing;
    const qsizetype paren = firstLine.indexOf(u'(');
    if (paren < 0)
        return listing;
    listing.hasParen = true;
    QString text = firstLine.mid(paren + 2);
    const qsizetype close = text.indexOf(QStringLiteral(");"));
    if (close >= 0)
        text.truncate(close);
    else
        listing.missingClose = true;

    FldPartsArray parts;
    const int n = SplitFlds(text, parts, messages);
    for (int i = 1; i <= n; ++i) {
        QString name = trimBlanks(parts[size_t(i)]);
        const qsizetype blank = name.indexOf(u' ');
        if (blank >= 0)
            name.truncate(blank);
        else
            listing.partsWithoutBlank << i;
        listing.names << name;
    }
    return listing;
}

void storeFieldListing(const FieldListing &listing, FieldList &fields)
{
    const int n = int(listing.names.size());
    fields.FldCount = numStr(n);
    for (int i = 1; i <= n && i < FieldList::Entries; ++i)
        fields.FldTab[size_t(i)] = listing.names.at(i - 1);
}

QList<LoadError> listingErrors(const FieldListing &listing)
{
    QList<LoadError> errors;
    if (listing.missingClose)
        errors << LoadError::NoClosingParen;
    for (qsizetype k = 0; k < listing.partsWithoutBlank.size(); ++k)
        errors << LoadError::FieldWithoutBlank;
    return errors;
}

bool isSafeTableName(const QString &name)
{
    for (const QChar c : name) {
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
    return {{QStringLiteral("Orlo Data Set file"), QStringLiteral("*.db3")},
            {QStringLiteral("All DB files"), QStringLiteral("*.*db*")}};
}

QString SchemaDiscovery::firstSchemaLine(const QString &dataSet, const QString &table)
{
    // A line break in a table name would add commands of its own to the shell's input.
    if (!isSafeTableName(table))
        return {};
    m_runner.QryText = QStringLiteral(".schema ") + table;
    m_runner.RunQry(dataSet, QueryRunner::Mode::Safe);
    const QStringList lines = outputLines(m_runner.ReadWrkFil(m_runner.QryOutFil));
    return lines.isEmpty() ? QString() : lines.first();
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
    if (path.isEmpty() && m_view.datSetText().isEmpty()) {
        m_view.focusDatSet();
        return;
    }
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        m_view.focusRecSet();
        return;
    }
    m_view.setDatSet(path);
    m_def.DatSet = path;
    m_view.focusRecSet();

    m_runner.QryText = QStringLiteral(".schema");
    m_runner.RunQry(path, QueryRunner::Mode::Safe);
    const QString output = m_runner.ReadWrkFil(m_runner.QryOutFil);
    const QStringList lines = outputLines(output);
    if (lines.isEmpty() || firstItem(lines.first()).isEmpty()) {
        m_messages.showMessage(QStringLiteral("No active DB schema found."));
        return;
    }

    m_view.clearTables();
    for (const QString &table : listTables(output)) {
        m_view.setRecSet(table);
        m_view.addTable(table);
    }

    const QString line = firstSchemaLine(path, m_view.recSetText());
    if (line.isEmpty()) {
        m_messages.showMessage(QStringLiteral("No schema found."));
        return;
    }
    const FieldListing listing = listFields(line, m_messages);
    if (listing.hasParen)
        applyListing(listing);
    m_view.processEvents();
}

std::optional<QString> SchemaDiscovery::tableOfQuery(const QString &queryLine)
{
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
    m_view.setRecSet(*table);
    if (table->isEmpty() || dataSetPath.isEmpty())
        return {};
    const QString line = firstSchemaLine(dataSetPath, *table);
    m_view.processEvents();
    if (line.isEmpty()) {
        m_messages.showMessage(QStringLiteral("No schema found."));
        return {};
    }
    const FieldListing listing = listFields(line, m_messages);
    if (!listing.hasParen)
        return {};
    applyListing(listing);
    return listingErrors(listing);
}
