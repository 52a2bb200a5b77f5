#include "designer/reportloader.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "designer/entrybox.h"
#include "designer/kelvowindow.h"
#include "rptdef/rptwriter.h"
#include "shellsql/schema.h"

namespace {

RowKind kindOf(RptSection section)
{
    switch (section) {
    case RptSection::Heading:
        return RowKind::Heading;
    case RptSection::Break:
        return RowKind::Break;
    case RptSection::Total:
        return RowKind::Total;
    case RptSection::Column:
        return RowKind::Column;
    }
    return RowKind::Heading;
}

/// Shows a loaded value whole. A box's length limit is for typing: a longer value from a file
/// (a page length of 9999, a spacing written by hand) widens the limit instead of being cut,
/// since a cut value would reach the record through the box's binding, or the file when saved.
void showWhole(QLineEdit *box, const QString &text)
{
    if (box->maxLength() < text.size())
        box->setMaxLength(int(text.size()));
    box->setText(text);
}

} // namespace

ReportLoader::ReportLoader(Kelvo &window, RptDef &def, const FieldList &fields, SchemaDiscovery &schema,
                           FileDialogPort &dialogs, MessagePort &messages, QString &rptPath, const LoadBoxes &boxes)
    : m_window(window)
    , m_def(def)
    , m_fields(fields)
    , m_schema(schema)
    , m_dialogs(dialogs)
    , m_messages(messages)
    , m_rptPath(rptPath)
    , m_boxes(boxes)
{
}

bool ReportLoader::ReadRptFil()
{
    const QString path = m_dialogs.getOpenFileName(reportFileFilters());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    loadFile(path);
    return true;
}

void ReportLoader::loadFile(const QString &path)
{
    m_rptPath = path;
    RowTally tally(*this);
    loadRptFile(path, m_def, m_fields, tally, m_messages);
    for (RptSection section : {RptSection::Heading, RptSection::Break, RptSection::Total, RptSection::Column})
        m_window.setCounter(kindOf(section), tally.counterAfterLoad(section));
}

void ReportLoader::showScalar(int line, const QString &text)
{
    QLineEdit *box = m_boxes.lineBox.at(size_t(line));
    if (box)
        showWhole(box, text);
    if (line == 3 && m_boxes.queryScroll)
        m_boxes.queryScroll->setPlainText(text);
}

QList<LoadError> ReportLoader::refreshFieldList(const QString &queryLine)
{
    // The shell is asked about the data set where the runtime finds it: a relative line is taken
    // beside the report file (RptPath names it from the start of the load). The line itself
    // stays as written, so the file saves unchanged.
    return m_schema.refreshFromQuery(queryLine, dataSetBeside(m_def.DatSet, m_rptPath));
}

void ReportLoader::createRow(RptSection section, int row)
{
    switch (section) {
    case RptSection::Heading:
        m_window.NewHeadFrm(row);
        break;
    case RptSection::Break:
        m_window.NewBrkFrm(row);
        break;
    case RptSection::Total:
        m_window.NewTotFrm(row);
        break;
    case RptSection::Column:
        m_window.NewColFrm(row);
        break;
    }
}

void ReportLoader::showRowName(RptSection section, int row, const QString &name)
{
    const Kelvo::Row &r = m_window.row(kindOf(section), row);
    // Breaks show the name in their picker first (whose binding finds the number), totals and
    // columns in their name box first.
    if (section == RptSection::Break) {
        r.picker->setEditText(name);
        showWhole(r.fields[0], name);
    } else {
        showWhole(r.fields[0], name);
        r.picker->setEditText(name);
    }
}

void ReportLoader::showRowText(RptSection section, int row, int index, const QString &text)
{
    const Kelvo::Row &r = m_window.row(kindOf(section), row);
    switch (section) {
    case RptSection::Heading:
        if (index == 0) {
            showWhole(r.fields[1], text);
        } else {
            showWhole(r.fields[0], text);
            // Heading positions are not kept in the file.
            r.fields[2]->setText(QStringLiteral("0"));
        }
        break;
    case RptSection::Break:
        showWhole(r.fields[1], text);
        break;
    case RptSection::Total:
    case RptSection::Column:
        // Position line, then edit word line.
        showWhole(index == 1 ? r.fields[2] : r.fields[1], text);
        break;
    }
}
