#pragma once

#include <QString>

class QWidget;

/// The notification-area icon that exists while the window closes.
class TrayPort
{
public:
    virtual ~TrayPort() = default;
    /// Shows the icon with the tip; a left double-click shows window, a right click raises it.
    virtual void add(const QString &tip, QWidget *window) = 0;
    virtual void remove() = 0;
};
