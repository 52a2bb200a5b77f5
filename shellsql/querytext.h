#pragma once

#include <optional>

#include <QString>

/// The rules by which the designer edits query text, free of widgets.

/// The query as one line: every CR LF pair becomes one blank, then every remaining LF does.
/// A lone CR stays.
QString flattenQuery(const QString &text);

/// The table that a query in the query entry box names, shown when the box closes: the word
/// after the first "from" (SchemaDiscovery::tableOfQuery), and nothing when there is no "from".
/// A query that kept its line breaks (no data set chosen yet) also ends the name at a line break.
std::optional<QString> tableOfEditedQuery(const QString &query);

/// A box's text with a picked name put in at a caret position.
struct CaretInsertion
{
    QString text;
    int caret = 0; ///< just after the inserted name
};

/// Puts name, without blanks at its ends, into text at caret; no blank is added around it. A
/// caret outside the text is brought to its nearest end.
CaretInsertion insertAtCaret(const QString &text, int caret, const QString &name);

/// A loaded query file's text with every backslash, "n", blank ("\n ") turned into CR LF; a
/// "\n" without the blank keeps its two characters.
QString expandQueryFileBreaks(const QString &text);

/// The largest query file that is loaded; a larger one loads nothing.
constexpr qint64 MaxQueryFileBytes = 16 * 1024 * 1024;

/// The whole text of a query file, or the empty text when it is not a regular file, cannot be
/// read, is larger than MaxQueryFileBytes or holds a NUL byte (a binary file).
QString readQueryFile(const QString &path);

/// What loading a query file comes to, after the file dialog has answered.
struct QueryFileOutcome
{
    enum Step {
        FocusDatSet, ///< nothing chosen and no query yet: the focus goes to the data set box
        FocusRecSet, ///< no such file (or nothing chosen): the focus goes to the table box
        Nothing,     ///< the file gave no text: nothing changes
        Open,        ///< text holds the query to open in the query entry box
    };
    Step step = Nothing;
    QString text;
};

/// The query-file rule: path is the dialog's answer (empty on cancel), queryBoxEmpty tells
/// whether the report's query box is empty, exists whether a file of that path exists, and
/// content is the file's text as read.
QueryFileOutcome queryFileRule(const QString &path, bool queryBoxEmpty, bool exists, const QString &content);
