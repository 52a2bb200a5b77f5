/*
 * Implements the platform ports with the Qt toolkit: message boxes and file dialogs parented to an
 * optional owner, detached program starts, opening a path with the desktop, and a tray icon. The
 * owners are held in QPointer, so a deleted owner window gives unparented dialogs rather than a
 * dangling parent.
 */
#include "designer/qtports.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QUrl>

void QtMessagePort::showMessage(const QString &text)
{
    QMessageBox::information(m_owner, programTitle(), text, QMessageBox::Ok);
}

QString qtFilterText(const QList<FileFilter> &filters)
{
    QStringList entries;
    for (const FileFilter &f : filters) {
        // Qt writes "every file" as *, so "*.*" is rewritten. For example, {"All files", "*.*"}
        // becomes "All files (*)", and the entries are joined with ";;".
        const QString pattern = f.pattern == QStringLiteral("*.*") ? QStringLiteral("*") : f.pattern;
        entries << f.description + QStringLiteral(" (") + pattern + u')';
    }
    return entries.join(QStringLiteral(";;"));
}

QString QtFileDialogPort::getOpenFileName(const QList<FileFilter> &filters)
{
    return QFileDialog::getOpenFileName(m_owner, programTitle(), QString(), qtFilterText(filters));
}

QString QtFileDialogPort::getSaveFileName(const QList<FileFilter> &filters, const QString &folder)
{
    return QFileDialog::getSaveFileName(m_owner, programTitle(), folder, qtFilterText(filters));
}

bool QtLauncherPort::startDetached(const QString &program, const QStringList &arguments)
{
    // A started program never shares the designer's terminal: the report runtime, seeing none,
    // shows the finished report (or why there is none) on the desktop, also when the designer
    // itself was started from a terminal.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Returns false when the program cannot be started. The started program outlives this local
    // QProcess.
    return process.startDetached();
}

bool QtLauncherPort::ShellOpen(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QtTrayPort::~QtTrayPort()
{
    remove();
}

void QtTrayPort::add(const QString &tip, QWidget *window)
{
    // Removing first keeps at most one icon alive. Without a system tray, add leaves no icon at
    // all.
    remove();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon = new QSystemTrayIcon(window->windowIcon());
    m_icon->setToolTip(tip);
    // The QPointer lets the activation handler see that the window has been deleted and do
    // nothing.
    QPointer<QWidget> target(window);
    QObject::connect(m_icon, &QSystemTrayIcon::activated, m_icon, [target](QSystemTrayIcon::ActivationReason reason) {
        if (!target)
            return;
        if (reason == QSystemTrayIcon::DoubleClick)
            target->show();
        else if (reason == QSystemTrayIcon::Context)
            target->activateWindow();
    });
    m_icon->show();
}

void QtTrayPort::remove()
{
    if (m_icon) {
        m_icon->hide();
        delete m_icon;
        m_icon = nullptr;
    }
}
