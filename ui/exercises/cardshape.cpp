#include "ui/exercises/cardshape.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>

#include "ui/common/look.h"
#include "ui/common/hidpi.h"

TCardShape::TCardShape(QWidget* parent) : QWidget(parent) {}

void TCardShape::ShowFaceDown()
{
    FFace = TFace::Down;
    update();
}

void TCardShape::ShowColour(const QColor& colour)
{
    FFace = TFace::Colour;
    FColour = colour;
    update();
}

void TCardShape::ShowHighlight()
{
    FFace = TFace::Highlight;
    update();
}

QColor TCardShape::FaceColour() const
{
    switch (FFace) {
    case TFace::Colour: return FColour;
    case TFace::Highlight: return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    case TFace::Down: break;
    }
    return {};
}

namespace {
// The classic 8 × 8 diagonal cross-hatch, one-pixel lines; Qt's own pattern
// is twice as dense and reads as a flat grey.
const QBitmap& DiagCross()
{
    static const QBitmap bitmap = [] {
        QImage image(8, 8, QImage::Format_MonoLSB);
        image.setColorCount(2);
        image.setColor(0, qRgb(255, 255, 255));
        image.setColor(1, qRgb(0, 0, 0));
        image.fill(0);
        for (int i = 0; i < 8; ++i) {
            image.setPixel(i, i, 1);
            image.setPixel(7 - i, i, 1);
        }
        return QBitmap::fromImage(image);
    }();
    return bitmap;
}
} // namespace

void TCardShape::paintEvent(QPaintEvent*)
{
    // Black, unless the window's face is too dark for it to show.
    const QColor line = look::LineOn(palette().color(QPalette::Window), palette().color(QPalette::WindowText));
    const QColor face = FaceColour();
    const qreal ratio = devicePixelRatioF();
    // Composed once for each look and shown from then on: the hatch is a
    // pattern fill of the whole card, and the card is repainted at every answer.
    const TLook look{FaceUp(), face.rgba(), line.rgba(), size(), ratio};
    if (FComposed.isNull() || !(look == FComposedFor)) {
        FComposed = QPixmap((QSizeF(size()) * ratio).toSize());
        FComposed.setDevicePixelRatio(ratio);
        // Transparent where nothing is drawn: the window's background shows
        // there, in the hatch's gaps and outside the rounded corners.
        FComposed.fill(Qt::transparent);
        QPainter p(&FComposed);
        p.setPen(QPen(line, 1));
        // Pattern brushes leave the gaps between their lines untouched.
        p.setBackgroundMode(Qt::TransparentMode);
        p.setBrush(FaceUp() ? QBrush(face) : QBrush(Qt::white, DiagCross()));
        // Corners rounded by an ellipse a quarter of the shorter side across, in
        // whole pixels: 46 × 46 on the 185 × 273 card.
        const qreal radius = std::min(width(), height()) / 4 / 2.0;
        p.translate(OutlineShift(ratio), OutlineShift(ratio));
        p.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 1), radius, radius);
        FComposedFor = look;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, FComposed);
}
