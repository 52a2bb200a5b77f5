#pragma once

#include <QPointer>

#include "designer/ports_qt.h"
#include "platform/ports.h"

class QWidget;

/// The program's title: the caption of every message box.
inline QString programTitle()
{
    return QStringLiteral("Orlo Columnar Report Generator");
}

/// Message boxes owned by the designer window.
class QtMessagePort final : public MessagePort
{
public:
    explicit QtMessagePort(QWidget *owner = nullptr)
        : m_owner(owner)
    {
    }
    void setOwner(QWidget *owner) { m_owner = owner; }
    void showMessage(const QString &text) override;

private:
    QPointer<QWidget> m_owner;
};

/// The toolkit's file dialogs.
class QtFileDialogPort final : public FileDialogPort
{
public:
    explicit QtFileDialogPort(QWidget *owner = nullptr)
        : m_owner(owner)
    {
    }
    void setOwner(QWidget *owner) { m_owner = owner; }
    QString getOpenFileName(const QList<FileFilter> &filters) override;
    QString getSaveFileName(const QList<FileFilter> &filters, const QString &folder) override;

private:
    QPointer<QWidget> m_owner;
};

/// Detached process starts and the desktop's default application.
class QtLauncherPort final : public LauncherPort
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
    bool ShellOpen(const QString &path) override;
};

class QSystemTrayIcon;

/// The notification-area icon of the toolkit.
class QtTrayPort final : public TrayPort
{
public:
    ~QtTrayPort() override;
    void add(const QString &tip, QWidget *window) override;
    void remove() override;

private:
    QSystemTrayIcon *m_icon = nullptr;
};

/// The file dialog filter text for a type list ("*.*" means every file).
QString qtFilterText(const QList<FileFilter> &filters);
