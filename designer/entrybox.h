#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

/// A single-line box that commits on Enter and on Tab: Tab is taken before the focus chain sees
/// it, as the entry rules expect. It also reports a mouse press and any key going down, which
/// some boxes answer by opening a picker.
class EntryBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit EntryBox(QWidget *parent = nullptr);

    /// When set, a key going down is reported and not typed into the box.
    void setKeysOpenPicker(bool on) { m_keysOpenPicker = on; }

signals:
    void committed();
    void pressed();
    void doubleClicked();
    /// A key other than Enter or Tab went down; key and text describe it.
    void keyWentDown(int key, Qt::KeyboardModifiers modifiers, const QString &text);

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    bool m_keysOpenPicker = false;
};

/// A label that answers clicks: the window's own buttons and the file icons.
class ClickLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};

/// A drop-down picker whose text commits on Enter or Tab.
class PickerBox : public QComboBox
{
    Q_OBJECT

public:
    explicit PickerBox(QWidget *parent = nullptr);

signals:
    void committed();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    bool event(QEvent *e) override;
};
