#pragma once

#include <QList>
#include <QString>

#include "runtime/decimaltext.h"

/// An edit word in the classic report writers' sense: a body of digit positions (blanks, the
/// first "0" or "*", and a "$" right before it) and constants, a status (CR or a final "-")
/// printed only for negative values, and an expansion printed as it stands. "&" prints a blank.
/// Leading zeros are suppressed up to the first "0" or "*"; "*" fills them with asterisks; a "$"
/// right before it floats to the left of the first significant digit, one in the first place
/// stays fixed. The output is always as wide as the edit word.
class EditWord
{
public:
    EditWord() = default;
    explicit EditWord(const QString &word);

    bool isEmpty() const { return m_word.isEmpty(); }
    int width() const { return int(m_word.size()); }
    int decimals() const { return m_decimals; }
    int digitPositions() const { return int(m_digitPositions.size()); }
    const QString &text() const { return m_word; }
    /// The place of the first "0" or "*" (from 0), where zero suppression stops; -1 without one.
    int stop() const { return m_stop; }
    /// The first "0" or "*" after the stop character: it prints as a constant, which is seldom
    /// what was meant ("  0.00" prints 57.63 as " 58.00"). -1 when there is none.
    int constantZeroAfterStop() const;

    /// The number edited; "#" across the width when it has more digits than the word has room for.
    QString format(const DecimalText &number) const;
    /// The same, written over width() characters at out; false when it printed as "#".
    bool formatInto(QChar *out, const DecimalText &number) const;
    /// A text that is not a number: left-aligned in the word's width, cut at its end.
    QString formatText(const QString &text) const;
    /// NULL: blanks across the width.
    QString blank() const { return QString(m_word.size(), u' '); }

private:
    QString m_word;
    QList<int> m_digitPositions;
    int m_bodyEnd = 0;
    int m_statusEnd = 0;
    int m_stop = -1;
    int m_floatingDollar = -1;
    bool m_fixedDollar = false;
    bool m_asteriskFill = false;
    int m_decimals = 0;
};
