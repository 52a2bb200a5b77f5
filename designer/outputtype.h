#pragma once

#include <QList>
#include <QObject>

#include "platform/ports.h"

class ClickLabel;
class EntryBox;
class QLabel;
class QPushButton;
class QWidget;

/// The output type: the TypeOut button that switches between text and HTML output, the page
/// size fields shown for text, and the logo and background pictures offered for HTML.
class OutputType : public QObject
{
    Q_OBJECT

public:
    /// The controls it drives, all made and laid out by the window.
    struct Controls
    {
        QPushButton *TypeOut = nullptr;
        QList<QWidget *> pageSize;    ///< the page length, lines per page and line width labels and boxes
        QList<QWidget *> decorations; ///< the logo and background labels, boxes and choosers
        QLabel *logoLabel = nullptr;  ///< LblRecSet(13), "Centered Logo"
        QLabel *backgroundLabel = nullptr; ///< LblRecSet(39), "Background Image"
        EntryBox *txtLogo = nullptr;
        EntryBox *txtBackGrnd = nullptr;
        ClickLabel *logoChooser = nullptr;       ///< GetFile(2)
        ClickLabel *backgroundChooser = nullptr; ///< GetFile(3)
    };

    OutputType(const Controls &controls, FileDialogPort &dialogs, LauncherPort &launcher, QObject *parent = nullptr);

    /// True for HTML output; false (text) at start.
    bool HtmlOut() const { return m_htmlOut; }

    /// The TypeOut click: text to HTML or back.
    void switchType();
    /// GetFile(2) and GetFile(3): a chosen file's path goes into its box; a cancel changes nothing.
    void chooseLogo();
    void chooseBackground();

    static QList<FileFilter> logoFilters();
    static QList<FileFilter> backgroundFilters();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Controls m_c;
    FileDialogPort &m_dialogs;
    LauncherPort &m_launcher;
    bool m_htmlOut = false;
};
