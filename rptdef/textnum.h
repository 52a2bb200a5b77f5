#pragma once

#include <QString>
#include <QStringView>

/// Numbers in this program are held as the text that was typed or read. These helpers give a
/// text's numeric value and turn numbers back into text the way the report file and the messages
/// show them.

/// The decimal number the text begins with: leading blanks skipped, an optional sign, digits and
/// an optional fraction. 0 when the text begins with no number ("12ab" gives 12, "" gives 0).
double NumVal(QStringView text);

/// Brings a value to the nearest whole number; a half goes to the even neighbour (2.5 gives 2).
double roundHalfEven(double value);

/// The whole part of a count's numeric value, 0 for anything below 1, capped so that loops
/// over it stay bounded.
int wholeCount(double value);

/// Removes every blank (the space character only) from text, returns the result and stores it
/// in text as well.
QString DelSpaces(QString &text);

/// The line end of every text file this program writes: CR LF.
inline QString NewLn()
{
    return QStringLiteral("\r\n");
}

/// A number in plain decimal, without blank or plus sign ("3", "2.5", "-4").
QString numText(double value);

/// A number with one leading blank kept for the sign (" 3", "-4"), as messages show it.
QString numStr(double value);

/// Removes blanks (the space character only) at both ends.
QString trimBlanks(QStringView text);
