#pragma once

#include <QStringList>

#include "platform/ports.h"

/// Records every message instead of showing a box.
class FakeMessages final : public MessagePort
{
public:
    void showMessage(const QString &text) override { shown << text; }
    QStringList shown;
};

/// Answers file dialogs from a script; records the filters it was shown.
class FakeDialogs final : public FileDialogPort
{
public:
    QString getOpenFileName(const QList<FileFilter> &filters) override
    {
        lastFilters = filters;
        ++opened;
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString getSaveFileName(const QList<FileFilter> &filters, const QString &folder) override
    {
        lastFilters = filters;
        lastSaveFolder = folder;
        ++saved;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    QStringList openAnswers;
    QStringList saveAnswers;
    QList<FileFilter> lastFilters;
    QString lastSaveFolder;
    int opened = 0;
    int saved = 0;
};

/// A clock that shows the time it is told.
class FakeClock final : public ClockPort
{
public:
    QDateTime now() const override { return time; }
    QDateTime time = QDateTime(QDate(2026, 12, 12), QTime(14, 5, 37));
};
