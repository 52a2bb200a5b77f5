/*
 * Input widgets that turn Enter, Return and unmodified Tab into one committed signal. EntryBox
 * also reports presses, double clicks and other keys so its owner can open a picker instead of
 * typing. ClickLabel turns left presses and double clicks into signals and keeps them from
 * reaching its parent. PickerBox is an editable combo box that watches its own line edit, where
 * the keys actually arrive. Shift+Tab and other modified Tabs still move the focus normally.
 */
#include "designer/entrybox.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

bool isCommitKey(const QKeyEvent *k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter
           || (k->key() == Qt::Key_Tab && k->modifiers() == Qt::NoModifier);
}

} // namespace

EntryBox::EntryBox(QWidget *parent)
    : QLineEdit(parent)
{
}

bool EntryBox::event(QEvent *e)
{
    // Tab would move the focus before keyPressEvent sees it; it commits the box instead.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Tab
        && static_cast<QKeyEvent *>(e)->modifiers() == Qt::NoModifier) {
        // The Tab press is routed to keyPressEvent, where isCommitKey turns it into committed.
        // Returning true keeps QWidget's focus handling from ever seeing it.
        keyPressEvent(static_cast<QKeyEvent *>(e));
        return true;
    }
    return QLineEdit::event(e);
}

void EntryBox::keyPressEvent(QKeyEvent *e)
{
    if (isCommitKey(e)) {
        emit committed();
        return;
    }
    // Every non-commit key is reported first, then typed only when keys are not reserved for
    // opening a picker.
    emit keyWentDown(e->key(), e->modifiers(), e->text());
    if (!m_keysOpenPicker)
        QLineEdit::keyPressEvent(e);
}

void EntryBox::mouseDoubleClickEvent(QMouseEvent *e)
{
    emit doubleClicked();
    QLineEdit::mouseDoubleClickEvent(e);
}

void ClickLabel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // Accepting the press keeps it from propagating to the parent widget.
        emit clicked();
        e->accept();
        return;
    }
    QLabel::mousePressEvent(e);
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The base handler is not called, so a double click never reaches QLabel.
    emit doubleClicked();
    e->accept();
}

void EntryBox::mousePressEvent(QMouseEvent *e)
{
    emit pressed();
    // pressed is emitted even when hidden, but the base handler, which places the cursor, runs
    // only for a visible box.
    if (isVisible())
        QLineEdit::mousePressEvent(e);
}

PickerBox::PickerBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    // NoInsert keeps committed text from being added to the item list.
    setInsertPolicy(QComboBox::NoInsert);
    // Keys typed into an editable combo box go to its line edit, so the filter is needed to catch
    // Enter and Tab there.
    lineEdit()->installEventFilter(this);
}

bool PickerBox::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (isCommitKey(k)) {
            emit committed();
            return true;
        }
    }
    return QComboBox::event(e);
}

bool PickerBox::eventFilter(QObject *watched, QEvent *e)
{
    // Returning true swallows the key, so neither the line edit nor focus navigation acts on it.
    if (watched == lineEdit() && e->type() == QEvent::KeyPress && isCommitKey(static_cast<QKeyEvent *>(e))) {
        emit committed();
        return true;
    }
    return QComboBox::eventFilter(watched, e);
}
