#pragma once

#include <QPixmap>
#include <QWidget>

/// A container that paints a background colour and, over it, a picture from its top left corner.
/// With a border it draws a thin single line around itself.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setBackground(const QColor &colour);
    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return m_picture; }
    void setBorder(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background = QColor(224, 224, 224);
    QPixmap m_picture;
    bool m_border = false;
};
