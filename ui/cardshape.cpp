#include "cardshape.h"

#include <QGuiApplication>
#include <QPainter>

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

void TCardShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    // Pattern brushes leave the gaps between their lines untouched, so the
    // window's background shows through the hatch.
    p.setBackgroundMode(Qt::TransparentMode);
    p.setBrush(FaceUp() ? QBrush(FaceColour()) : QBrush(Qt::white, Qt::DiagCrossPattern));
    // Corners rounded by an ellipse a quarter of the shorter side across.
    const qreal radius = std::min(width(), height()) / 8.0;
    p.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 1), radius, radius);
}
