#pragma once

#include <memory>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "designer/entrybox.h"
#include "designer/kelvowindow.h"
#include "fakes/fakeports.h"
#include "fakes/fakewindowports.h"

/// A designer window with recording stand-ins for everything outside it. A test may hand it
/// another launcher (a real one) and the folder the program runs from.
struct KelvoRig
{
    explicit KelvoRig(LauncherPort *otherLauncher = nullptr, const QString &programFolder = QString())
    {
        ports.messages = &messages;
        ports.dialogs = &dialogs;
        ports.clock = &clock;
        ports.launcher = otherLauncher ? otherLauncher : &launcher;
        ports.tray = &tray;
        ports.workDir = work.path();
        ports.programFolder = programFolder;
        window = std::make_unique<Kelvo>(ports);
        window->setEndProgram([this] { ++ended; });
    }

    /// Loads the window and makes it the active one.
    void open()
    {
        window->load();
        QApplication::setActiveWindow(window.get());
    }

    /// Opens the window and lets the clock tick once.
    void start()
    {
        open();
        tick();
    }

    /// The clock moves on a second and ticks.
    void tick()
    {
        clock.time = clock.time.addSecs(1);
        window->clockTick();
    }

    template<typename T = EntryBox>
    T *find(const QString &name) const
    {
        T *w = window->findChild<T *>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }

    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }

    /// Types text into a box and commits it with Enter (or Tab).
    void enter(const QString &box, const QString &text, Qt::Key key = Qt::Key_Return)
    {
        EntryBox *b = find(box);
        QTest::keyClicks(b, text);
        QTest::keyClick(b, key);
    }

    /// Opens a row's name picker with a click in its name box, types the name over what it shows
    /// and chooses it.
    void pick(const QString &field, const QString &picker, const QString &name)
    {
        QTest::mouseClick(find(field), Qt::LeftButton);
        auto *box = find<PickerBox>(picker);
        box->setEditText(QString());
        QTest::keyClicks(box->lineEdit(), name);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }

    QString focused() const
    {
        QWidget *w = window->focusWidget();
        if (w && qobject_cast<QLineEdit *>(w) && qobject_cast<PickerBox *>(w->parentWidget()))
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }

    bool shown(const QString &name) const { return find<QWidget>(name)->isVisibleTo(window.get()); }

    QTemporaryDir work;
    FakeMessages messages;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeLauncher launcher;
    FakeTray tray;
    KelvoPorts ports;
    std::unique_ptr<Kelvo> window;
    int ended = 0; ///< how often the window ended the program
};
