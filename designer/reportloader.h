#pragma once

#include <array>

#include <QString>

#include "platform/ports.h"
#include "rptdef/rptdef.h"
#include "rptdef/rptreader.h"

class Kelvo;
class QLineEdit;
class QPlainTextEdit;
class SchemaDiscovery;

/// The header boxes that show a report file's fixed lines: lineBox[n] shows line n (1 to 14);
/// the query line is shown in lineBox[3] and then in the query entry box.
struct LoadBoxes
{
    std::array<QLineEdit *, RptDef::ScalarLines + 1> lineBox{};
    QPlainTextEdit *queryScroll = nullptr;
};

/// "Get Report Specification": loads a report file into the designer window. Every value is shown
/// in its box as soon as it is read (the box's binding stores it in the record again), the field
/// list of the query's table is refreshed, rows are rebuilt in place with field numbers shown as
/// names, and each kind's row counter then names the last row loaded.
class ReportLoader final : public LoadSink
{
public:
    ReportLoader(Kelvo &window, RptDef &def, const FieldList &fields, SchemaDiscovery &schema, FileDialogPort &dialogs,
                 MessagePort &messages, QString &rptPath, const LoadBoxes &boxes);

    /// Asks for a report file and loads it. False when the user cancelled or named no file;
    /// nothing has changed then.
    bool ReadRptFil();
    /// Loads the report file at path and makes it the current report file.
    void loadFile(const QString &path);

    void showScalar(int line, const QString &text) override;
    QList<LoadError> refreshFieldList(const QString &queryLine) override;
    void createRow(RptSection section, int row) override;
    void showRowName(RptSection section, int row, const QString &name) override;
    void showRowText(RptSection section, int row, int index, const QString &text) override;

private:
    Kelvo &m_window;
    RptDef &m_def;
    const FieldList &m_fields;
    SchemaDiscovery &m_schema;
    FileDialogPort &m_dialogs;
    MessagePort &m_messages;
    QString &m_rptPath;
    LoadBoxes m_boxes;
};
