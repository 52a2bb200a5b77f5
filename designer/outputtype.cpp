/*
 * Drives the designer's output-type controls. A button toggles between text and HTML output: text
 * shows the page size widgets, and HTML shows the logo and background widgets. Two chooser labels
 * fill the picture boxes through the file dialog port. A double-click on either picture label
 * opens its path through the launcher port, which is why this object filters the two labels'
 * events.
 */
#include "designer/outputtype.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "designer/entrybox.h"

OutputType::OutputType(const Controls &controls, FileDialogPort &dialogs, LauncherPort &launcher, QObject *parent)
    : QObject(parent)
    , m_c(controls)
    , m_dialogs(dialogs)
    , m_launcher(launcher)
{
    connect(m_c.TypeOut, &QPushButton::clicked, this, &OutputType::switchType);
    connect(m_c.logoChooser, &ClickLabel::clicked, this, &OutputType::chooseLogo);
    connect(m_c.backgroundChooser, &ClickLabel::clicked, this, &OutputType::chooseBackground);
    // The two labels open their picture on a double-click, so they take the mouse.
    for (QLabel *label : {m_c.logoLabel, m_c.backgroundLabel}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        label->installEventFilter(this);
    }
}

QList<FileFilter> OutputType::logoFilters()
{
    return {{QStringLiteral("Logo Grafic Files"), QStringLiteral("*.ico *.gif *.jpg *.bmp *.wmf")},
            {QStringLiteral("All files"), QStringLiteral("*.*")}};
}

QList<FileFilter> OutputType::backgroundFilters()
{
    return {{QStringLiteral("Background Grafic Files"), QStringLiteral("*.bmp *.gif *.jpg *.wmf")},
            {QStringLiteral("All files"), QStringLiteral("*.*")}};
}

void OutputType::switchType()
{
    // m_htmlOut starts false, so the first click shows the decorations and hides the page size
    // widgets. Each later click swaps the two groups back.
    m_htmlOut = !m_htmlOut;
    for (QWidget *w : std::as_const(m_c.decorations))
        w->setVisible(m_htmlOut);
    for (QWidget *w : std::as_const(m_c.pageSize))
        w->setVisible(!m_htmlOut);
    if (m_htmlOut) {
        m_c.TypeOut->setText(QStringLiteral("Creating Html Output"));
        m_c.TypeOut->setToolTip(QStringLiteral("Click to change to text output."));
    } else {
        m_c.TypeOut->setText(QStringLiteral("Creating Text Output"));
        m_c.TypeOut->setToolTip(QStringLiteral("Click to change to HTML output."));
    }
}

void OutputType::chooseLogo()
{
    const QString path = m_dialogs.getOpenFileName(logoFilters());
    // A cancelled dialog returns an empty path, and the box keeps its text. Any other path is
    // stored in its absolute form.
    if (!path.isEmpty())
        m_c.txtLogo->setText(QFileInfo(path).absoluteFilePath());
}

void OutputType::chooseBackground()
{
    const QString path = m_dialogs.getOpenFileName(backgroundFilters());
    if (!path.isEmpty())
        m_c.txtBackGrnd->setText(QFileInfo(path).absoluteFilePath());
}

bool OutputType::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The path is handed on as it stands, an empty one included; the desktop reports nothing.
        if (watched == m_c.logoLabel) {
            m_launcher.ShellOpen(m_c.txtLogo->text());
            // Returning true consumes the double-click. Other events, and events on other watched
            // objects, fall through to the base filter.
            return true;
        }
        if (watched == m_c.backgroundLabel) {
            m_launcher.ShellOpen(m_c.txtBackGrnd->text());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
