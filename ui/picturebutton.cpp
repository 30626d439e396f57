/*
 * Paints a push button as the style's bevel with a centred picture, and marks keyboard focus with
 * a ring of dots. Without focus the face goes straight to the widget. With focus it is composed in
 * an image first, because PaintMark reads the pixel under each dot to choose a colour that stands
 * out. Picture() supplies the pixmap for the current device pixel ratio.
 */
#include "picturebutton.h"

#include <QStyleOptionButton>
#include <QPainter>
#include <QStyle>

#include "hidpi.h"
#include "look.h"

TPictureButton::TPictureButton(const QString& resource, QWidget* parent)
    : QPushButton(parent), FResource(resource)
{
    // Tab reaches the button, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    // In a dialog an auto-default button would also answer to Enter.
    setAutoDefault(false);
}

const QPixmap& TPictureButton::Picture() const
{
    // Moving to a screen with another ratio makes the kept pixmap stale, so it is loaded again at
    // the next use.
    if (FPicture.isNull() || FPicture.devicePixelRatio() != devicePixelRatioF())
        FPicture = PictureForRatio(FResource, devicePixelRatioF());
    return FPicture;
}

void TPictureButton::paintEvent(QPaintEvent*)
{
    if (!hasFocus()) {
        QPainter p(this);
        PaintFace(p);
        return;
    }
    // The dots take their colours from the face beneath them, so the face is
    // composed off screen first.
    const qreal ratio = devicePixelRatioF();
    // The image is in device pixels: a 100 by 40 button at ratio 1.5 needs 150 by 60.
    QImage face((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    face.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels. Whatever the style leaves unpainted, such as rounded
    // corners, must stay transparent for the window to show through.
    face.fill(Qt::transparent);
    {
        QPainter p(&face);
        PaintFace(p);
    }
    QPainter p(this);
    p.drawImage(QPoint(0, 0), face);
    PaintMark(p, face);
}

void TPictureButton::PaintFace(QPainter& painter)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    // The style's own focus marking is replaced by the mark.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange);
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    const QPixmap& picture = Picture();
    const QRect target(QPoint(0, 0), picture.deviceIndependentSize().toSize());
    // Centres are whole pixels: a 32 by 32 picture on a 100 by 40 button moves by (49 - 15, 19 -
    // 15), to (34, 4).
    painter.drawPixmap(target.translated(rect().center() - target.center()), picture);
}

void TPictureButton::PaintMark(QPainter& painter, const QImage& face)
{
    const qreal ratio = face.devicePixelRatio();
    const QColor ground = palette().color(QPalette::Window);
    const QColor text = palette().color(QPalette::ButtonText);
    const QRect ring = rect().adjusted(MarkInset, MarkInset, -MarkInset - 1, -MarkInset - 1);
    const auto dot = [&](int x, int y) {
        // Every second pixel is skipped, which makes the dots.
        if ((x + y) % 2 != 0)
            return;
        // From widget to image coordinates: x 10 at ratio 1.5 reads column 15. The limit keeps
        // rounding from reading past the edge.
        const QPoint device(qMin(face.width() - 1, int(x * ratio)), qMin(face.height() - 1, int(y * ratio)));
        QColor under = face.pixelColor(device);
        if (under.alpha() < 255) {   // the window shows through
            // The colour is mixed with the window's by its opacity, giving what the eye sees
            // there; at alpha 0.25 three quarters come from the window.
            const qreal a = under.alphaF();
            under = QColor::fromRgbF(under.redF() * a + ground.redF() * (1 - a),
                                     under.greenF() * a + ground.greenF() * (1 - a),
                                     under.blueF() * a + ground.blueF() * (1 - a));
        }
        // As on the digit buttons where that reads, else black or white.
        QColor colour = look::LineOn(under, text);
        if (look::Contrast(colour, under) < look::LineContrast)
            colour = look::Contrast(Qt::black, under) >= look::Contrast(Qt::white, under) ? QColor(Qt::black)
                                                                                           : QColor(Qt::white);
        painter.fillRect(QRectF(x, y, 1, 1), colour);
    };
    for (int x = ring.left(); x <= ring.right(); ++x) {
        dot(x, ring.top());
        dot(x, ring.bottom());
    }
    // The corners belong to the horizontal lines, so the sides start and stop one pixel short of
    // them.
    for (int y = ring.top() + 1; y < ring.bottom(); ++y) {
        dot(ring.left(), y);
        dot(ring.right(), y);
    }
}

void TPictureButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}
