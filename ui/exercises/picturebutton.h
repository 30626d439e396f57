#pragma once
// A push button that shows only a picture, centred: the option buttons of the
// card and picture windows. It counts a click when the mouse button is
// released over it, never stays pressed, and counts a double click as two
// clicks. The focus comes only from the keyboard (a click gives none), and
// the focused button shows a dotted mark inside its edge, like the digit
// buttons' mark, each dot dark or light after what lies under it, as the
// picture may be of any colour. The picture is the resource's version for the
// screen's device pixel ratio, taken again when the ratio changes.

#include <QImage>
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

    // The focus mark's place: a one-pixel outline this far inside the edge,
    // a dot on every other pixel.
    static constexpr int MarkInset = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The second press of a double click can reach the button as a
    // double-click event alone; it is an ordinary press here, so the release
    // that follows is a second answer.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The bevel and the picture, as an unfocused button shows them.
    void PaintFace(QPainter& painter);
    // The focus mark, drawn into the composed face.
    void PaintMark(QImage& face) const;

    QString FResource;
    mutable QPixmap FPicture;
};
