#pragma once

#include <array>
#include <optional>

#include <QString>

/// The report runtime's file name, looked for in the program folder.
inline QString RunTimeExe()
{
    return QStringLiteral("kelvo");
}

/// The tokens of the command line; index 0 is never used, so at most 99 tokens are held.
using CmdArgs = std::array<QString, 100>;

/// Splits text at every character of delimiters, appending characters to tokens from index 1 on.
/// text is trimmed of blanks at both ends in place. No quoting: two separators in a row give an
/// empty token, a trailing separator an empty last token. Characters of tokens beyond the 99th
/// are dropped, but every token is counted. Returns the token count, 0 for an empty text.
int SplitTokens(QString &text, CmdArgs &tokens, const QString &delimiters);

/// What the command line asks of the designer window.
struct StartupArgs
{
    /// A readable picture file for the window's background; empty when none was usable.
    QString picturePath;
    /// The text colour of the window's labels, red in the lowest byte.
    std::optional<qint32> labelColour;
};

/// Parses the command line: token 1 a picture path (quotes removed, a relative path taken under
/// programFolder, kept only when it names a readable file), token 2 a colour number rounded to a
/// 32-bit integer. Shows nothing, whatever the arguments.
StartupArgs parseStartupArgs(QString commandLine, const QString &programFolder);
