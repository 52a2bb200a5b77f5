#pragma once

#include <array>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/ports.h"
#include "rptdef/rptdef.h"
#include "rptdef/rptreader.h"
#include "shellsql/queryrunner.h"

/// The parts of a table's field text; index 0 is never filled.
using FldPartsArray = std::array<QString, 201>;

/// Splits text at every comma and every double quote (a quote separates just like a comma).
/// Returns the number of parts, 0 for an all-blank text (FldParts then untouched). A text of more
/// than 200 parts shows "error " with the part index and keeps the first 200.
int SplitFlds(const QString &text, FldPartsArray &FldParts, MessagePort &messages);

/// The lines of the shell's output; a line ends at LF, CR LF or CR.
QStringList outputLines(const QString &output);

/// The first comma-separated item of a line: leading blanks skipped, a surrounding pair of
/// double quotes removed. Empty exactly when the line is empty or begins with a comma.
QString firstItem(const QString &line);

/// The table names of ".schema" output, in order: the text after "CREATE TABLE" (any letter
/// case) on each line that holds it, cut before its "(" and trimmed.
QStringList listTables(const QString &schemaOutput);

/// The fields that a table's CREATE statement names.
struct FieldListing
{
    bool hasParen = false;         ///< false: the statement has no "(", so nothing is listed
    bool missingClose = false;     ///< the text ran to the statement's end for want of its ")"
    QList<int> partsWithoutBlank;  ///< numbers of parts whose unquoted name ran to the part's end
    QStringList names;             ///< one per part, in order (empty names included)
};

/// The field-listing step on a CREATE TABLE statement (the ".schema" output of one table, over as
/// many lines as it takes): the column list from the first "(" and the blanks after it up to the
/// parenthesis that closes it, comments left out. Every comma outside a quoted name starts a new
/// part; a part's name is its quoted name without the quotes, or its text before the first blank.
/// More than 200 parts show "error " with the part index and keep the first 200.
FieldListing listFields(const QString &statement, MessagePort &messages);

/// Stores a listing into the field list: entries 1 to n (those beyond entry 199 are dropped)
/// and FldCount as n with its leading blank.
void storeFieldListing(const FieldListing &listing, FieldList &fields);

/// The load errors a listing carries.
QList<LoadError> listingErrors(const FieldListing &listing);

/// True when a table name is safe to put on a ".schema" line: it holds no control character.
bool isSafeTableName(const QString &name);

/// The window's side of schema discovery.
class SchemaView
{
public:
    virtual ~SchemaView() = default;
    virtual QString datSetText() const = 0;
    /// Shows the data set path in TxtDatSet (whose binding stores it in the record).
    virtual void setDatSet(const QString &path) = 0;
    virtual QString recSetText() const = 0;
    virtual void setRecSet(const QString &table) = 0;
    virtual void focusDatSet() = 0;
    virtual void focusRecSet() = 0;
    /// Empties the table picker.
    virtual void clearTables() = 0;
    /// Adds a table at the end of the table picker and makes it the picker's text.
    virtual void addTable(const QString &table) = 0;
    /// Adds a field name at the end of the lists of the three first-row name pickers and the
    /// field picker; what they show stays as it was.
    virtual void addFieldName(const QString &name) = 0;
    virtual void processEvents() = 0;
};

/// Schema discovery over the query runner: the data set chooser and the field list refresh of a
/// report file load.
class SchemaDiscovery
{
public:
    SchemaDiscovery(RptDef &def, FieldList &fields, QueryRunner &runner, MessagePort &messages, SchemaView &view);

    /// The type list of the data set dialog.
    static QList<FileFilter> dataSetFilters();

    /// Asks for a data set, lists its tables, and lists the fields of the last table.
    void GetSchema(FileDialogPort &dialogs);

    /// Refreshes the table name and the field list from a loaded query line, asking the shell
    /// about the data set at dataSetPath (the record's data set, resolved as the report file
    /// names it). Returns the errors to report.
    QList<LoadError> refreshFromQuery(const QString &queryLine, const QString &dataSetPath);

    /// The table name that a query line names: the word after its first "from", or nothing when
    /// the line holds no "from".
    static std::optional<QString> tableOfQuery(const QString &queryLine);

private:
    /// Runs ".schema <table>" and returns the output (empty when its first line is empty).
    QString tableSchema(const QString &dataSet, const QString &table);
    void applyListing(const FieldListing &listing);

    RptDef &m_def;
    FieldList &m_fields;
    QueryRunner &m_runner;
    MessagePort &m_messages;
    SchemaView &m_view;
};
