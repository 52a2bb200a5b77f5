#include "app/cmdline.h"

#include <limits>

#include <QDir>
#include <QFileInfo>

#include "platform/programfolder.h"
#include "rptdef/textnum.h"

int SplitTokens(QString &text, CmdArgs &tokens, const QString &delimiters)
{
    text = trimBlanks(text);
    if (text.isEmpty())
        return 0;
    int count = 1;
    for (const QChar c : std::as_const(text)) {
        if (delimiters.contains(c))
            ++count;
        else if (count < int(tokens.size()))
            tokens[size_t(count)].append(c);
    }
    return count;
}

StartupArgs parseStartupArgs(QString commandLine, const QString &programFolder)
{
    StartupArgs args;
    CmdArgs tokens;
    const int n = SplitTokens(commandLine, tokens, QStringLiteral(","));

    if (n >= 1 && !tokens[1].isEmpty()) {
        QString p = trimBlanks(tokens[1]);
        p.remove(u'"');
        if (!p.isEmpty()) {
            // Only a path from the root is absolute: Qt would take a leading ":" as one of its own
            // resources, but a path the user gives always names a file on disk.
            if (!p.startsWith(u'/'))
                p = joinPath(programFolder, p);
            const QFileInfo info(p);
            if (info.isFile() && info.isReadable())
                args.picturePath = info.absoluteFilePath();
        }
    }

    if (n >= 2 && !tokens[2].isEmpty()) {
        const double c = roundHalfEven(NumVal(trimBlanks(tokens[2])));
        if (c >= std::numeric_limits<qint32>::min() && c <= std::numeric_limits<qint32>::max())
            args.labelColour = qint32(c);
    }
    return args;
}
