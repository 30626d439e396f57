#include "pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

// The six black figures of the figures exercise: a 240 × 300 card picture in
// sixteen greys and a 72 × 90 button picture (0.3 scale) on a transparent ground;
// each drawn again at twice the size (@2x) for high-density screens.

namespace {

constexpr int CardWidth = 240;
constexpr int CardHeight = 300;
constexpr double ButtonScale = 0.3;
constexpr int ButtonWidth = 72;
constexpr int ButtonHeight = 90;
constexpr double Across = 163.0;   // every figure is this wide

QPolygonF Triangle(double radius, double firstAngleDeg)
{
    QPolygonF points;
    for (int i = 0; i < 3; ++i) {
        const double a = qDegreesToRadians(firstAngleDeg + 120.0 * i);
        points << QPointF(radius * std::cos(a), radius * std::sin(a));
    }
    return points;
}

// Two thick bands, each one wave like a tilde, one above the other.
void DrawWaves(QPainter& p)
{
    constexpr double Thickness = 26.0;
    constexpr double Amplitude = 14.0;
    constexpr double HalfLength = (Across - Thickness) / 2.0;   // round caps add the rest
    p.setPen(QPen(Qt::black, Thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    for (double centre : {-30.0, 30.0}) {
        QPainterPath band;
        constexpr int Steps = 64;
        for (int i = 0; i <= Steps; ++i) {
            const double x = -HalfLength + 2.0 * HalfLength * i / Steps;
            const QPointF point(x, centre + Amplitude * std::sin(M_PI * x / HalfLength));
            if (i == 0)
                band.moveTo(point);
            else
                band.lineTo(point);
        }
        p.drawPath(band);
    }
}

// Points straight up and down: the width is across two opposite side points.
void DrawStar(QPainter& p)
{
    const double radius = Across / 2.0 / std::cos(qDegreesToRadians(30.0));
    QPainterPath star;
    star.setFillRule(Qt::WindingFill);
    star.addPolygon(Triangle(radius, -90.0));
    star.closeSubpath();
    star.addPolygon(Triangle(radius, 90.0));
    star.closeSubpath();
    p.fillPath(star, Qt::black);
}

void DrawSquare(QPainter& p)
{
    // Whole pixels, so the level edges are crisp.
    p.fillRect(QRectF(-81.0, -81.0, Across, Across), Qt::black);
}

// Two bars at 45 degrees whose outer corners span the figure's width.
void DrawCross(QPainter& p)
{
    constexpr double Thickness = 32.0;
    const double length = Across * std::sqrt(2.0) - Thickness;
    for (double angle : {45.0, -45.0}) {
        p.save();
        p.rotate(angle);
        p.fillRect(QRectF(-length / 2.0, -Thickness / 2.0, length, Thickness), Qt::black);
        p.restore();
    }
}

void DrawDisc(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(0.5, 0.5), Across / 2.0, Across / 2.0);
}

// Equilateral, apex up, base level, centred on its height.
void DrawTriangle(QPainter& p)
{
    const double height = Across * std::sqrt(3.0) / 2.0;
    const QPolygonF points{QPointF(0.5, -height / 2.0), QPointF(0.5 + Across / 2.0, height / 2.0),
                           QPointF(0.5 - Across / 2.0, height / 2.0)};
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(points);
}

using TDraw = void (*)(QPainter&);
// In option order: picture n is figure n - 1.
constexpr TDraw Figures[] = {DrawWaves, DrawStar, DrawSquare, DrawCross, DrawDisc, DrawTriangle};

// The figures are drawn in the 1× card's coordinates; the half-pixel shift
// puts their level edges on whole pixels at either scale.
QImage Card(TDraw draw, int scale)
{
    const int width = CardWidth * scale, height = CardHeight * scale;
    QImage grey(width, height, QImage::Format_Grayscale8);
    grey.fill(Qt::white);
    {
        QPainter p(&grey);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate((CardWidth / 2.0 - 0.5) * scale, (CardHeight / 2.0 - 0.5) * scale);
        p.scale(scale, scale);
        draw(p);
    }
    // Sixteen greys: 0, 17, …, 255.
    QImage card(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int level = 0; level < 16; ++level)
        table << qRgb(level * 17, level * 17, level * 17);
    card.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        const uchar* from = grey.constScanLine(y);
        uchar* to = card.scanLine(y);
        for (int x = 0; x < width; ++x)
            to[x] = static_cast<uchar>((from[x] * 15 + 127) / 255);
    }
    return card;
}

// The same figure drawn again at 0.3 scale, black on a transparent ground.
QImage Button(TDraw draw, int scale)
{
    const int width = ButtonWidth * scale, height = ButtonHeight * scale;
    QImage button(width, height, QImage::Format_ARGB32);
    button.fill(Qt::transparent);
    {
        QPainter p(&button);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width / 2.0, height / 2.0);
        p.scale(ButtonScale * scale, ButtonScale * scale);
        draw(p);
    }
    // Sixteen levels of cover, like the card's greys.
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(button.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(0, 0, 0, (qAlpha(line[x]) * 15 + 127) / 255 * 17);
    }
    return button;
}

} // namespace

void AddFigurePictures(TPictureSet& set)
{
    for (int scale : {1, 2}) {
        for (int i = 0; i < 6; ++i) {
            const QString n = QString::number(i + 1);
            set.push_back({PictureName(QStringLiteral("figure") + n, scale, "png"), PngBytes(Card(Figures[i], scale))});
            set.push_back({PictureName(QStringLiteral("figurebutton") + n, scale, "png"),
                           PngBytes(Button(Figures[i], scale))});
        }
    }
}
