#pragma once

#include <QMainWindow>

#include "app/cmdline.h"

/// The designer window. Its controls are still to come: for now it shows the program's title and
/// takes the start-up picture and label colour.
class Kelvo : public QMainWindow
{
    Q_OBJECT

public:
    explicit Kelvo(QWidget *parent = nullptr);

    /// Dresses the window with the command line's picture and label colour.
    void applyStartupArgs(const StartupArgs &args);
};
