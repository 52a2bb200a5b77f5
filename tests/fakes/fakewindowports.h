#pragma once

#include <QStringList>

#include "designer/ports_qt.h"
#include "platform/ports.h"

/// Records what the window asked the desktop to start or open.
class FakeLauncher final : public LauncherPort
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        started << program + u' ' + arguments.join(u' ');
        starts << (QStringList{program} + arguments);
        return startSucceeds;
    }
    bool ShellOpen(const QString &path) override
    {
        opened << path;
        return true;
    }
    QStringList started;
    QList<QStringList> starts; ///< each start: the program, then its arguments one by one
    QStringList opened;
    bool startSucceeds = true;
};

/// Records the tray icon's life instead of showing one.
class FakeTray final : public TrayPort
{
public:
    void add(const QString &tip, QWidget *) override { events << QStringLiteral("add[%1]").arg(tip); }
    void remove() override { events << QStringLiteral("remove"); }
    QStringList events;
};
