#include "rptdef/rptdef.h"

#include <algorithm>

#include "rptdef/textnum.h"

QString &RptDef::scalar(int line)
{
    return const_cast<QString &>(std::as_const(*this).scalar(line));
}

const QString &RptDef::scalar(int line) const
{
    // Report file lines 1 to 14; do not reorder: the file format depends on it.
    const QString *members[ScalarLines] = {&RptName, &DatSet, &Query,    &PgStart, &PgNoPos,
                                           &DatePos, &LinPg,  &LinWid,   &PgLen,   &DetSpace,
                                           &NoHds,   &NoCols, &NoBrk,    &TotNo};
    Q_ASSERT(line >= 1 && line <= ScalarLines);
    return *members[std::clamp(line, 1, ScalarLines) - 1];
}

QString RptDef::lineDefault(int line)
{
    // Lines 4 to 14: first page number, page number and date positions, lines per page, line
    // width, page length, detail spacing, and the four counts.
    static const char *const defaults[] = {"1", "0", "0", "9999", "80", "9999", "1", "0", "0", "0", "0"};
    if (line < 4 || line > ScalarLines)
        return {};
    return QString::fromLatin1(defaults[line - 4]);
}

void RptDef::applyLineDefaults()
{
    for (int line = 4; line <= ScalarLines; ++line) {
        QString &member = scalar(line);
        if (NumVal(member) < 1)
            member = lineDefault(line);
    }
}

int FieldList::searchCount() const
{
    const double n = roundHalfEven(NumVal(FldCount));
    if (n < 1)
        return 0;
    return n >= Entries - 1 ? Entries - 1 : int(n);
}

bool lookupFieldNumber(const FieldList &fields, const QString &nameText, NameKind kind, QString &target)
{
    const int n = fields.searchCount();
    // A field whose whole name is the box's text is the one shown there; without this a name
    // such as "paid" or "net_amount" would be taken for an earlier "id" or "amount".
    const QString wanted = nameText.trimmed().toLower();
    if (!wanted.isEmpty()) {
        for (int k = 1; k <= n; ++k) {
            if (fields.FldTab[k].trimmed().toLower() == wanted) {
                target = QString::number(k);
                return true;
            }
        }
    }
    const QString search =
        nameText.toLower() + (kind == NameKind::Column ? QStringLiteral(" jhsfjd") : QStringLiteral(" shgsghs"));
    for (int k = 1; k <= n; ++k) {
        if (search.contains(fields.FldTab[k].toLower())) {
            target = QString::number(k);
            return true;
        }
    }
    return false;
}
