#include "designer/qtports.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

void QtMessagePort::showMessage(const QString &text)
{
    QMessageBox::information(m_owner, programTitle(), text, QMessageBox::Ok);
}

QString qtFilterText(const QList<FileFilter> &filters)
{
    QStringList entries;
    for (const FileFilter &f : filters) {
        const QString pattern = f.pattern == QStringLiteral("*.*") ? QStringLiteral("*") : f.pattern;
        entries << f.description + QStringLiteral(" (") + pattern + u')';
    }
    return entries.join(QStringLiteral(";;"));
}

QString QtFileDialogPort::getOpenFileName(const QList<FileFilter> &filters)
{
    return QFileDialog::getOpenFileName(m_owner, programTitle(), QString(), qtFilterText(filters));
}

QString QtFileDialogPort::getSaveFileName(const QList<FileFilter> &filters)
{
    return QFileDialog::getSaveFileName(m_owner, programTitle(), QString(), qtFilterText(filters));
}

bool QtLauncherPort::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool QtLauncherPort::ShellOpen(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
