#pragma once

#include <QByteArray>
#include <QList>

class QIODevice;

/// Reads comma-separated records as RFC 4180 writes them: fields in double quotes may hold commas,
/// line breaks and doubled quotes; records end at CR LF, LF or CR.
class CsvReader
{
public:
    struct Field
    {
        QByteArray text;
        bool quoted = false;
    };

    explicit CsvReader(QIODevice &device);

    /// Reads the next record; false at the end of the input.
    bool next(QList<Field> &record);
    /// The line (from 1) at which the last record read began.
    qint64 recordLine() const { return m_recordLine; }

private:
    int get();
    int peek();

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_line = 1;
    qint64 m_recordLine = 0;
};
