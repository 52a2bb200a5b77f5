/*
 * Gives the executable's folder, from the Qt application when one exists or else from
 * /proc/self/exe, and joins paths with "/".
 */
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QFileInfo>

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder + u'/' + name;
}
