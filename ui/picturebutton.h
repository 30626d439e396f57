#pragma once
// A push button that shows only a picture, centred: the option buttons of the
// card and picture windows. It takes no keyboard focus, counts a click when the
// mouse button is released over it, never stays pressed, and counts a double
// click as two clicks. The picture is the resource's version for the screen's
// device pixel ratio, taken again when the ratio changes.

#include <QPixmap>
#include <QPushButton>

class TPictureButton : public QPushButton
{
    Q_OBJECT
public:
    // `resource`: the picture's path in the resources.
    explicit TPictureButton(const QString& resource, QWidget* parent = nullptr);

    // The picture as the next paint shows it.
    const QPixmap& Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The second press of a double click can reach the button as a
    // double-click event alone; it is an ordinary press here, so the release
    // that follows is a second answer.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString FResource;
    mutable QPixmap FPicture;
};
