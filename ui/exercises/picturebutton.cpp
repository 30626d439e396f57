#include "ui/exercises/picturebutton.h"

#include <QStyleOptionButton>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>
#include <QStyle>

#include "ui/common/hidpi.h"
#include "ui/common/look.h"

TPictureButton::TPictureButton(const QString& resource, QWidget* parent)
    : QPushButton(parent), FResource(resource)
{
    setFocusPolicy(Qt::TabFocus);
    setAutoDefault(false);
}

const QPixmap& TPictureButton::Picture() const
{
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
    QImage face((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    face.setDevicePixelRatio(ratio);
    face.fill(Qt::transparent);
    {
        QPainter p(&face);
        PaintFace(p);
    }
    PaintMark(face);
    QPainter p(this);
    p.drawImage(QPoint(0, 0), face);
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
    painter.drawPixmap(target.translated(rect().center() - target.center()), picture);
}

void TPictureButton::PaintMark(QImage& face) const
{
    const qreal ratio = face.devicePixelRatio();
    const QColor ground = palette().color(QPalette::Window);
    const QColor text = palette().color(QPalette::ButtonText);
    // Each device pixel of a dot reads against what it covers: above scale 1
    // a dot may lie across the edge of a picture's bevel.
    const auto choose = [&](QRgb pixel) {
        QColor under(QRgba64::fromArgb32(pixel).unpremultiplied());   // as QImage::pixelColor reads it
        if (const qreal a = under.alphaF(); a < 1)   // the window shows through
            under = QColor::fromRgbF(under.redF() * a + ground.redF() * (1 - a),
                                     under.greenF() * a + ground.greenF() * (1 - a),
                                     under.blueF() * a + ground.blueF() * (1 - a));
        // As on the digit buttons where that reads, else black or white.
        QColor colour = look::LineOn(under, text);
        if (look::Contrast(colour, under) < look::LineContrast)
            colour = look::Contrast(Qt::black, under) >= look::Contrast(Qt::white, under) ? QColor(Qt::black)
                                                                                           : QColor(Qt::white);
        return qPremultiply(colour.rgba());
    };
    // A ring crosses only a few shades of the face: each is judged once.
    std::vector<std::pair<QRgb, QRgb>> chosen;
    const auto paint = [&](int dx, int dy) {
        if (dx < 0 || dy < 0 || dx >= face.width() || dy >= face.height())
            return;
        QRgb& pixel = reinterpret_cast<QRgb*>(face.scanLine(dy))[dx];
        auto known = std::find_if(chosen.begin(), chosen.end(), [&](const auto& c) { return c.first == pixel; });
        if (known == chosen.end())
            known = chosen.insert(chosen.end(), {pixel, choose(pixel)});
        pixel = known->second;
    };
    const auto dot = [&](int x, int y) {
        if ((x + y) % 2 != 0)
            return;
        const int top = int(y * ratio), bottom = std::max(top + 1, int(std::ceil((y + 1) * ratio)));
        const int left = int(x * ratio), right = std::max(left + 1, int(std::ceil((x + 1) * ratio)));
        for (int dy = top; dy < bottom; ++dy)
            for (int dx = left; dx < right; ++dx)
                paint(dx, dy);
    };
    const QRect ring = rect().adjusted(MarkInset, MarkInset, -MarkInset, -MarkInset);
    for (int x = ring.left(); x <= ring.right(); ++x) {
        dot(x, ring.top());
        dot(x, ring.bottom());
    }
    for (int y = ring.top() + 1; y < ring.bottom(); ++y) {
        dot(ring.left(), y);
        dot(ring.right(), y);
    }
}

void TPictureButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}
