#include "rptdef/rptwriter.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "platform/text8.h"
#include "rptdef/textnum.h"

namespace {

QString headingLine(int row, int lastRow, const QString &text, const QString &pageHead, const QString &logoCell)
{
    QString line;
    if (row == 0) {
        line = pageHead + QStringLiteral("<table width=100% cols=2><tr>") + logoCell
               + (logoCell.isEmpty() ? QStringLiteral("<td valign=top width=80%>")
                                     : QStringLiteral("<td valign=top width=100%>"))
               + QStringLiteral("<font size=5><b>") + text + QStringLiteral("</b></font></td></tr></table>");
    } else {
        const QString size = row == 1 ? QStringLiteral("4") : QStringLiteral("3");
        line = QStringLiteral("<font size=") + size + QStringLiteral("><b>") + text + QStringLiteral("</b></font>");
    }
    if (row == lastRow)
        line += QStringLiteral("<pre>");
    return line;
}

QString countError(const QString &what, int count, int room, const QString &roomText)
{
    return QStringLiteral("The report has %1 %2, but %3 %4. Nothing was saved.")
        .arg(count)
        .arg(what)
        .arg(room == 0 ? QStringLiteral("no") : QString::number(room))
        .arg(roomText);
}

} // namespace

HeadingMarkup stripHeadingMarkup(int row, const QString &line)
{
    // The shapes headingLine() builds; the text is greedy so that an inner decoration stays
    // inside it for the next round.
    static const QRegularExpression first(
        QStringLiteral("^<html><head><title>.*?</title></head><body (?:background=\"(.*?)\")?>"
                       "<table width=100% cols=2><tr>"
                       "(?:<td valign=top width=10%><img src=\"(.*?)\" width=50 height=50></td>"
                       "<td valign=top width=100%>|<td valign=top width=80%>)"
                       "<font size=5><b>(.*)</b></font></td></tr></table>(?:<pre>)?$"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression second(QStringLiteral("^<font size=4><b>(.*)</b></font>(?:<pre>)?$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression later(QStringLiteral("^<font size=3><b>(.*)</b></font>(?:<pre>)?$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    HeadingMarkup bare{line, {}, {}};
    for (;;) {
        if (row == 0) {
            const QRegularExpressionMatch m = first.match(bare.text);
            if (!m.hasMatch())
                break;
            // The outermost decoration is the one that was written last.
            if (bare.background.isEmpty())
                bare.background = m.captured(1);
            if (bare.logo.isEmpty())
                bare.logo = m.captured(2);
            bare.text = m.captured(3);
        } else {
            const QRegularExpressionMatch m = (row == 1 ? second : later).match(bare.text);
            if (!m.hasMatch())
                break;
            bare.text = m.captured(1);
        }
    }
    return bare;
}

QList<FileFilter> reportFileFilters()
{
    return {{QStringLiteral("Orlo Columnar Report File"), QStringLiteral("*.rpt")},
            {QStringLiteral("All files"), QStringLiteral("*.*")}};
}

RptLines buildRptLines(RptDef &def, const WriterInputs &in)
{
    // Counts as they stand once the defaults are in: a value below 1 is written as "0", so it must
    // count no rows ("0.7" rounded first would count one total that the file then says is not there).
    RptDef counted = def;
    counted.applyLineDefaults();
    const int H = wholeCount(NumVal(counted.NoHds));
    const int B = wholeCount(NumVal(counted.NoBrk));
    const int C = wholeCount(NumVal(counted.NoCols));
    const int T = wholeCount(roundHalfEven(NumVal(counted.TotNo)));

    const int headingRows = int(std::min(in.TxtHeading.size(), in.TxtHdSpace.size()));
    if (H > headingRows)
        return {{}, countError(QStringLiteral("heading lines"), H, headingRows,
                               headingRows == 1 ? QStringLiteral("heading row exists") : QStringLiteral("heading rows exist"))};
    if (B > RptDef::BreakRows)
        return {{}, countError(QStringLiteral("level breaks"), B, RptDef::BreakRows, QStringLiteral("level breaks at most can be kept"))};
    if (T > RptDef::TotalRows)
        return {{}, countError(QStringLiteral("totals"), T, RptDef::TotalRows, QStringLiteral("totals at most can be kept"))};
    if (C > RptDef::ColumnRows)
        return {{}, countError(QStringLiteral("columns"), C, RptDef::ColumnRows, QStringLiteral("columns at most can be kept"))};

    QString pageHead;
    QString logoCell;
    QStringList headings = in.TxtHeading.mid(0, H);
    if (in.HtmlOut) {
        // A loaded HTML report's heading boxes hold their decorated lines: decorate them afresh.
        QString logo = in.txtLogo;
        QString backGrnd = in.txtBackGrnd;
        for (int r = 0; r < H; ++r) {
            const HeadingMarkup bare = stripHeadingMarkup(r, headings.at(r));
            headings[r] = bare.text;
            if (r == 0 && logo.isEmpty())
                logo = bare.logo;
            if (r == 0 && backGrnd.isEmpty())
                backGrnd = bare.background;
        }
        const QString background =
            backGrnd.isEmpty() ? QString() : QStringLiteral("background=\"") + backGrnd + u'"';
        pageHead = QStringLiteral("<html><head><title>") + in.TxtRptName + QStringLiteral("</title></head><body ")
                   + background + u'>';
        if (!logo.isEmpty())
            logoCell = QStringLiteral("<td valign=top width=10%><img src=\"") + logo
                       + QStringLiteral("\" width=50 height=50></td>");
    }

    QStringList lines;
    lines.reserve(RptDef::ScalarLines + 2 * H + 2 * B + 3 * T + 3 * C);
    lines << def.RptName << def.DatSet;
    const bool hasPrefix = def.Query.left(5).compare(htmlPrefix(), Qt::CaseInsensitive) == 0;
    lines << ((in.HtmlOut && !hasPrefix) ? htmlPrefix() + def.Query : def.Query);

    def.applyLineDefaults();
    for (int line = 4; line <= RptDef::ScalarLines; ++line)
        lines << def.scalar(line);

    for (int r = 0; r < H; ++r) {
        lines << in.TxtHdSpace.at(r);
        lines << (in.HtmlOut ? headingLine(r, H - 1, headings.at(r), pageHead, logoCell) : headings.at(r));
    }
    for (int r = 0; r < B; ++r)
        lines << def.BrkNam[r] << def.BrkSpace[r];
    for (int r = 0; r < T; ++r)
        lines << def.TotNam[r] << def.TotPos[r] << def.TotEdit[r];
    for (int r = 0; r < C; ++r)
        lines << def.ColNam[r] << def.ColPos[r] << def.ColEdit[r];
    return {lines, {}};
}

QByteArray rptFileBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += Text8::encode(line);
        bytes += "\r\n";
    }
    return bytes;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // In a folder where no new file may be made beside it, a writable report file is written in
    // place; that one save is then not atomic (see the README).
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A short write (a full disk) can pass unnoticed by the write call: check the size that
    // reached the file before it replaces the old one.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        if (error)
            *error = QStringLiteral("not all of it could be written (the disk may be full)");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool WriteRptFil(RptDef &def, const WriterInputs &in, FileDialogPort &dialogs, MessagePort &messages,
                 QString &RptPath)
{
    // Check the counts on a copy first, so that a refused save asks for no file name.
    RptDef updated = def;
    const RptLines built = buildRptLines(updated, in);
    if (!built.error.isEmpty()) {
        messages.showMessage(built.error);
        return false;
    }
    // The dialog starts in the folder of the report file last loaded or saved.
    const QString folder = RptPath.isEmpty() ? QString() : QFileInfo(RptPath).absolutePath();
    const QString path = dialogs.getSaveFileName(reportFileFilters(), folder);
    if (path.isEmpty())
        return false;
    QString reason;
    if (!writeFileAtomically(path, rptFileBytes(built.lines), &reason)) {
        messages.showMessage(QStringLiteral("Cannot save the report file %1: %2. Nothing was changed.")
                                 .arg(path, reason));
        return false;
    }
    def = updated;
    RptPath = path;
    return true;
}
