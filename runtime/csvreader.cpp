/*
 * Splits a byte stream into CSV records, reading the device in 64 KiB chunks through peek and get.
 * get counts file lines so that next can note where each record began. A quoted field is gathered
 * in an inner loop. The outer loop closes a field at a comma and a record at CR, LF, CR LF or the
 * end of input.
 */
#include "runtime/csvreader.h"

#include <QIODevice>

CsvReader::CsvReader(QIODevice &device)
    : m_device(device)
{
}

int CsvReader::peek()
{
    if (m_pos >= m_buffer.size()) {
        m_buffer = m_device.read(64 * 1024);
        m_pos = 0;
        // An empty read is the end of input, reported as -1.
        if (m_buffer.isEmpty())
            return -1;
    }
    // Read through unsigned char so that bytes above 127 stay positive and never look like -1.
    return static_cast<unsigned char>(m_buffer.at(m_pos));
}

int CsvReader::get()
{
    const int c = peek();
    if (c >= 0)
        ++m_pos;
    if (c == '\n')
        ++m_line;
    return c;
}

bool CsvReader::next(QList<Field> &record)
{
    record.clear();
    if (peek() < 0)
        return false;
    m_recordLine = m_line;
    Field field;
    for (;;) {
        int c = get();
        // A quote opens a quoted field only as the field's first character; anywhere else it is
        // kept as text.
        if (c == '"' && field.text.isEmpty() && !field.quoted) {
            field.quoted = true;
            for (;;) {
                c = get();
                if (c < 0)
                    break;
                if (c == '"') {
                    if (peek() == '"') {
                        get();
                        field.text.append('"');
                        continue;
                    }
                    break;
                }
                // CR LF inside quotes counts once: the CR adds a line, takes it back when an LF
                // follows, and the LF's get adds it again.
                if (c == '\r')
                    ++m_line; // a lone CR inside quotes still starts a new line of the file
                if (c == '\r' && peek() == '\n')
                    --m_line;
                field.text.append(char(c));
            }
            c = get();
            // Text after the closing quote belongs to the field, as lenient readers take it.
            while (c >= 0 && c != ',' && c != '\r' && c != '\n') {
                field.text.append(char(c));
                c = get();
            }
        }
        if (c == ',') {
            record.append(field);
            field = Field();
            continue;
        }
        if (c < 0 || c == '\n' || c == '\r') {
            // The same counting applies here, and the LF of a CR LF pair is consumed so that it
            // cannot start an empty record.
            if (c == '\r') {
                ++m_line;
                if (peek() == '\n') {
                    get();
                    --m_line;
                }
            }
            // At the end of input the last field is still appended, so a final line without a line
            // break is kept; a blank line gives one empty unquoted field.
            record.append(field);
            return true;
        }
        field.text.append(char(c));
    }
}
