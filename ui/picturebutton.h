#pragma once
// A push button that shows only a picture, centred: the option buttons of the
// card and picture windows. It takes no keyboard focus, counts a click when the
// mouse button is released over it, never stays pressed, and counts a double
// click as two clicks.

#include <QPixmap>
#include <QPushButton>

class TPictureButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TPictureButton(const QPixmap& picture, QWidget* parent = nullptr);

    const QPixmap& Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // QPushButton treats the second press of a double click as no press at
    // all, which would lose an answer; here it is an ordinary press.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPixmap FPicture;
};
