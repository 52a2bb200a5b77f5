/*
 * Loads a report file into RptDef and the window. RptLineReader splits the bytes into lines, and
 * the file-local Load wraps it to stop at the first missing line and record each error.
 * loadRptBytes reads the fourteen scalar lines, then the heading, break, total and column sections
 * whose row counts come from those lines. Each value goes into the record and to a LoadSink for
 * display; RowTally is a sink in between that remembers the highest row reached per section. The
 * result is the number of errors, each also shown through MessagePort.
 */
#include "rptdef/rptreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/text8.h"
#include "rptdef/rptwriter.h"
#include "rptdef/textnum.h"

// A file holding any CR is split at CR, with a following LF skipped; otherwise it is split at LF.
// A lone LF in a CR file stays inside its line.
RptLineReader::RptLineReader(QByteArray bytes)
    : m_bytes(std::move(bytes))
    , m_lineEnd(m_bytes.contains('\r') ? '\r' : '\n')
{
}

bool RptLineReader::readLine(QString &line)
{
    if (m_pos >= m_bytes.size())
        return false;
    // A last line without an ending is still returned. A file ending in a line break yields no
    // empty line after it: for "a\r\n", m_pos reaches 3, the size.
    qsizetype end = m_bytes.indexOf(m_lineEnd, m_pos);
    qsizetype next;
    if (end < 0) {
        end = m_bytes.size();
        next = end;
    } else {
        next = end + 1;
        if (m_lineEnd == '\r' && next < m_bytes.size() && m_bytes.at(next) == '\n')
            ++next;
    }
    // Lines are decoded through Text8, so undecodable bytes survive a later write.
    line = Text8::decode(m_bytes.mid(m_pos, end - m_pos));
    m_pos = next;
    ++m_linesRead;
    return true;
}

QString loadErrorText(LoadError error, int row)
{
    // The message carries only the error's number and the row; loadErrorMeaning gives the wording.
    return QStringLiteral("err in report.no.cols , err,i ") + numStr(int(error)) + numStr(row);
}

QString loadErrorMeaning(LoadError error)
{
    switch (error) {
    case LoadError::CannotRead:
        return QStringLiteral("the file cannot be opened or read");
    case LoadError::EndedEarly:
        return QStringLiteral("the file ends before a line that its counts call for (report files end their lines "
                              "with CR LF)");
    case LoadError::CountTooLarge:
        return QStringLiteral("a count calls for more rows than a report can hold");
    case LoadError::FieldOutOfRange:
        return QStringLiteral("a field number lies outside the field list (0 to 199)");
    case LoadError::NoClosingParen:
        return QStringLiteral("the table's field list has no closing \");\"");
    case LoadError::FieldWithoutBlank:
        return QStringLiteral("an entry of the table's field list has no blank after its name");
    }
    return {};
}

// Keeps the largest row seen per section, whichever of the three calls reaches it, before the call
// is forwarded to the inner sink.
void RowTally::reached(RptSection section, int row)
{
    int &last = m_last[size_t(section)];
    last = std::max(last, row);
}

void RowTally::createRow(RptSection section, int row)
{
    reached(section, row);
    m_inner.createRow(section, row);
}

void RowTally::showRowName(RptSection section, int row, const QString &name)
{
    reached(section, row);
    m_inner.showRowName(section, row, name);
}

void RowTally::showRowText(RptSection section, int row, int index, const QString &text)
{
    reached(section, row);
    m_inner.showRowText(section, row, index, text);
}

// A relative data set name is taken against the report's folder: data.txt beside /r/a.rpt gives
// /r/data.txt. Empty and absolute names come back unchanged.
QString dataSetBeside(const QString &datSet, const QString &reportPath)
{
    if (datSet.isEmpty() || QFileInfo(datSet).isAbsolute())
        return datSet;
    return QDir(QFileInfo(reportPath).absolutePath()).filePath(datSet);
}

namespace {

/// Reads the lines of one load, stopping at the first line the file does not hold.
class Load
{
public:
    Load(RptLineReader &reader, MessagePort &messages, QList<LoadProblem> *problems)
        : m_reader(reader)
        , m_messages(messages)
        , m_problems(problems)
    {
    }

    // Once stopped, every later read fails without another message, so only the first missing line
    // is reported.
    bool next(QString &line, int row = 0)
    {
        if (m_stopped)
            return false;
        if (!m_reader.readLine(line))
            return stop(LoadError::EndedEarly, row);
        return true;
    }

    // Counts and shows an error but lets the load go on; stop also ends it. An early end records
    // the wanted line, one past those read.
    void report(LoadError error, int row)
    {
        ++m_errors;
        if (m_problems)
            m_problems->append({error, row, m_reader.linesRead() + (error == LoadError::EndedEarly ? 1 : 0)});
        m_messages.showMessage(loadErrorText(error, row));
    }

    bool stop(LoadError error, int row)
    {
        report(error, row);
        m_stopped = true;
        return false;
    }

    int errors() const { return m_errors; }

private:
    RptLineReader &m_reader;
    MessagePort &m_messages;
    QList<LoadProblem> *m_problems;
    bool m_stopped = false;
    int m_errors = 0;
};

// The number of rows a section count calls for, or -1 when the record has no room for them.
int sectionRows(const QString &count, int room)
{
    // A count above room makes the section fail: 11 breaks against a room of 10 gives -1.
    const int n = wholeCount(NumVal(count));
    return n > room ? -1 : n;
}

// The name shown for a field number line: the field list entry of the rounded number.
bool fieldNameFor(const FieldList &fields, const QString &numberLine, QString &name)
{
    // The number is rounded half to even, so 2.5 names field 2; numbers outside 0 to 199 have no
    // entry.
    const double k = roundHalfEven(NumVal(numberLine));
    if (k < 0 || k >= FieldList::Entries)
        return false;
    name = fields.FldTab[size_t(k)];
    return true;
}

} // namespace

int loadRptFile(const QString &path, RptDef &def, const FieldList &fields, LoadSink &sink, MessagePort &messages,
                QList<LoadProblem> *problems)
{
    QFile file(path);
    QByteArray bytes;
    // A file that opens but fails while reading also counts as unreadable, through the error check
    // below.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        messages.showMessage(loadErrorText(LoadError::CannotRead, 0));
        if (problems)
            problems->append({LoadError::CannotRead, 0, 0});
        // Returning 1 counts the single error, as loadRptBytes's error count would.
        return 1;
    }
    file.close();
    return loadRptBytes(std::move(bytes), def, fields, sink, messages, problems);
}

int loadRptBytes(QByteArray bytes, RptDef &def, const FieldList &fields, LoadSink &sink, MessagePort &messages,
                 QList<LoadProblem> *problems)
{
    RptLineReader reader(std::move(bytes));
    Load load(reader, messages, problems);
    QString line;

    for (int n = 1; n <= 3; ++n) {
        if (!load.next(line))
            return load.errors();
        def.scalar(n) = line;
        sink.showScalar(n, line);
    }
    // Field list problems are reported with row 0 but do not stop the load.
    for (LoadError error : sink.refreshFieldList(def.Query))
        load.report(error, 0);
    for (int n = 4; n <= RptDef::ScalarLines; ++n) {
        if (!load.next(line))
            return load.errors();
        def.scalar(n) = line;
        sink.showScalar(n, line);
    }

    // Reads the rows of one section; false once the load has stopped.
    auto readSection = [&](RptSection section, const QString &count, int room, int linesPerRow, auto store) {
        // The row room+1 marks the first row past what the record holds.
        const int rows = sectionRows(count, room);
        if (rows < 0)
            return load.stop(LoadError::CountTooLarge, room + 1);
        for (int r = 0; r < rows; ++r) {
            // Row 0 is shown without createRow; only the later rows are created.
            if (r >= 1)
                sink.createRow(section, r);
            for (int i = 0; i < linesPerRow; ++i) {
                if (!load.next(line, r + 1))
                    return false;
                store(r, i, line);
                // In break, total and column rows the first line is a field number, shown as the
                // field's name; heading rows have no such line.
                const bool isName = section != RptSection::Heading && i == 0;
                if (!isName) {
                    sink.showRowText(section, r, i, line);
                    continue;
                }
                QString name;
                // An out-of-range number is reported, but the line stays stored and reading goes
                // on.
                if (fieldNameFor(fields, line, name))
                    sink.showRowName(section, r, name);
                else
                    load.report(LoadError::FieldOutOfRange, r + 1);
            }
        }
        return true;
    };

    // The sections follow one another in the file, and && stops at the first one that runs out of
    // lines or room.
    const bool done =
        readSection(RptSection::Heading, def.NoHds, RptDef::HeadingRows, 2,
                    [&](int r, int i, const QString &v) { (i == 0 ? def.HdSpace : def.Heading)[r] = v; })
        && readSection(RptSection::Break, def.NoBrk, RptDef::BreakRows, 2,
                       [&](int r, int i, const QString &v) { (i == 0 ? def.BrkNam : def.BrkSpace)[r] = v; })
        && readSection(RptSection::Total, def.TotNo, RptDef::TotalRows, 3, [&](int r, int i, const QString &v) {
               (i == 0 ? def.TotNam : i == 1 ? def.TotPos : def.TotEdit)[r] = v;
           });
    if (!done)
        return load.errors();

    def.NoCols = numText(NumVal(def.NoCols));
    sink.showScalar(12, def.NoCols);
    // The result is not needed: the columns are the last section, and the error count is what is
    // returned.
    readSection(RptSection::Column, def.NoCols, RptDef::ColumnRows, 3, [&](int r, int i, const QString &v) {
        (i == 0 ? def.ColNam : i == 1 ? def.ColPos : def.ColEdit)[r] = v;
    });
    return load.errors();
}

bool ReadRptFil(RptDef &def, const FieldList &fields, LoadSink &sink, FileDialogPort &dialogs,
                MessagePort &messages, QString &RptPath)
{
    const QString path = dialogs.getOpenFileName(reportFileFilters());
    // A cancelled dialog, or a path that is not a regular file, leaves RptPath and the record
    // untouched.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    RptPath = path;
    // Load errors are only shown as messages; true means a file was chosen, not that it loaded
    // without errors.
    loadRptFile(path, def, fields, sink, messages);
    return true;
}
