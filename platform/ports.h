#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

/// One entry of a file dialog's type list: "Orlo Columnar Report File" showing "*.rpt".
struct FileFilter
{
    QString description;
    QString pattern;
};

/// Modal message box with one OK button and the program's title as caption.
class MessagePort
{
public:
    virtual ~MessagePort() = default;
    virtual void showMessage(const QString &text) = 0;
};

/// Open and save file dialogs. An empty result means the user cancelled.
class FileDialogPort
{
public:
    virtual ~FileDialogPort() = default;
    virtual QString getOpenFileName(const QList<FileFilter> &filters) = 0;
    /// folder: where the dialog starts; empty for the working folder.
    virtual QString getSaveFileName(const QList<FileFilter> &filters, const QString &folder) = 0;
};

/// The wall clock, so that tests can pin the time of day.
class ClockPort
{
public:
    virtual ~ClockPort() = default;
    virtual QDateTime now() const = 0;
};

/// The clock of the machine.
class SystemClock final : public ClockPort
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

/// Starting outside programs without waiting for them, and the desktop's "open this file".
class LauncherPort
{
public:
    virtual ~LauncherPort() = default;
    /// Starts program with arguments detached; false when it could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    /// Opens a local file with the desktop's default application.
    virtual bool ShellOpen(const QString &path) = 0;
};
