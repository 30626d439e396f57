// The desktop's icons of the application (hicolor theme, 16 to 256 pixels): the
// same group of high-rise buildings as the 32 × 32 application icon, redrawn at
// every size. Every edge falls on whole pixels, so small sizes stay sharp; the
// detail grows with the size: window grids thin out below 32 pixels, outlines
// appear from 48, shaded sides from 64, window frames and roof details from 128.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "pictures.h"

namespace {

const QColor Silver(192, 192, 192), LightSilver(216, 216, 216), Grey(128, 128, 128), DarkGrey(88, 88, 88);
const QColor Navy(0, 0, 128), DeepNavy(0, 0, 80), Blue(0, 0, 255), Aqua(0, 255, 255), White(255, 255, 255);
const QColor Outline(24, 24, 56);

class TIconPainter {
public:
    explicit TIconPainter(int size) : Size(size), Scale(size / 32.0), Image(size, size, QImage::Format_ARGB32)
    {
        Image.fill(Qt::transparent);
        Painter.begin(&Image);
    }
    QImage Finish()
    {
        Painter.end();
        return Image;
    }

    // Design units (the 32 × 32 grid of the original icon) to whole pixels.
    int Px(double units) const { return static_cast<int>(std::lround(units * Scale)); }
    QRect Rect(double x0, double y0, double x1, double y1) const { return QRect(QPoint(Px(x0), Px(y0)), QPoint(Px(x1) - 1, Px(y1) - 1)); }

    void Fill(const QRect& r, const QColor& c) { Painter.fillRect(r, c); }
    void Frame(const QRect& r, const QColor& c, int width)
    {
        for (int i = 0; i < width; ++i) {
            Fill(QRect(r.left(), r.top() + i, r.width(), 1), c);
            Fill(QRect(r.left(), r.bottom() - i, r.width(), 1), c);
            Fill(QRect(r.left() + i, r.top(), 1, r.height()), c);
            Fill(QRect(r.right() - i, r.top(), 1, r.height()), c);
        }
    }
    // A face darker towards its right: the light falls from the upper left.
    void ShadedSide(const QRect& r, const QColor& c, double share)
    {
        const int w = std::max(1, static_cast<int>(r.width() * share));
        Fill(QRect(r.right() - w + 1, r.top(), w, r.height()), c);
    }

    const int Size;
    const double Scale;
    QImage Image;
    QPainter Painter;
};

// Window grid inside `r`: panes of `pane` pixels every `pitch` pixels, centred.
void Windows(TIconPainter& p, const QRect& r, int paneW, int paneH, int pitchX, int pitchY, const QColor& c,
             const QColor& frame = QColor())
{
    const int cols = std::max(1, (r.width() - paneW) / pitchX + 1);
    const int rows = std::max(1, (r.height() - paneH) / pitchY + 1);
    const int left = r.left() + (r.width() - ((cols - 1) * pitchX + paneW)) / 2;
    const int top = r.top() + (r.height() - ((rows - 1) * pitchY + paneH)) / 2;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const QRect pane(left + i * pitchX, top + j * pitchY, paneW, paneH);
            p.Fill(pane, c);
            if (frame.isValid()) {
                // A lit upper-left corner on large panes: glass, not paint.
                p.Fill(QRect(pane.left(), pane.top(), pane.width(), 1), frame);
                p.Fill(QRect(pane.left(), pane.top(), 1, pane.height()), frame);
            }
        }
}

QImage DrawIcon(int size)
{
    TIconPainter p(size);
    const bool outlines = size >= 48;
    const bool shading = size >= 64;
    const bool fine = size >= 128;
    const int line = std::max(1, size / 64);   // outline width

    // Light-grey tower with a grid of blue windows (left).
    const QRect left = p.Rect(1, 8, 11, 32);
    p.Fill(left, Silver);
    if (shading) {
        p.Fill(QRect(left.left(), left.top(), left.width(), std::max(1, size / 48)), LightSilver);
        p.ShadedSide(left, QColor(168, 168, 168), 0.25);
    }
    {
        // Below 32 pixels the grid keeps a one-pixel gap; above it, panes grow with the size.
        const int pane = std::max(1, p.Px(2)), pitch = std::max(pane + 1, p.Px(3));
        const QRect inner = left.adjusted(p.Px(1.5), p.Px(1.5), -p.Px(1), -p.Px(1.5));
        Windows(p, inner, pane, pane, pitch, pitch, Blue, fine ? QColor(96, 160, 255) : QColor());
    }
    if (outlines)
        p.Frame(left, Outline, line);
    else {
        p.Fill(QRect(left.left(), left.top(), 1, left.height()), Grey);
        p.Fill(QRect(left.left(), left.top(), left.width(), 1), Grey);
    }

    // Taller navy-and-silver chequered tower (middle), in front of the left one.
    const QRect middle = p.Rect(11, 2, 20, 32);
    {
        const int cell = std::max(1, p.Px(2));
        for (int y = middle.top(); y <= middle.bottom(); y += cell)
            for (int x = middle.left(); x <= middle.right(); x += cell) {
                const bool dark = ((x - middle.left()) / cell + (y - middle.top()) / cell) % 2;
                p.Fill(QRect(x, y, cell, cell).intersected(middle), dark ? Navy : Silver);
            }
        if (shading) {
            // The shaded side darkens both squares of the chequer.
            const int w = std::max(1, middle.width() / 4);
            for (int y = middle.top(); y <= middle.bottom(); ++y)
                for (int x = middle.right() - w + 1; x <= middle.right(); ++x) {
                    const QColor c = p.Image.pixelColor(x, y);
                    p.Image.setPixelColor(x, y, c.darker(125));
                }
        }
    }
    p.Fill(QRect(middle.left(), middle.top(), middle.width(), std::max(1, p.Px(0.5))), outlines ? Outline : QColor(0, 0, 0));
    if (fine) {
        // An antenna on the tallest roof.
        const int x = middle.center().x();
        p.Fill(QRect(x, 0, std::max(1, size / 128), middle.top()), DarkGrey);
        p.Fill(QRect(x - size / 128, 0, std::max(2, size / 64) + size / 128, std::max(2, size / 64)), QColor(220, 0, 0));
    }
    if (outlines)
        p.Frame(middle, Outline, line);

    // Navy tower with a stepped pointed top (right).
    const QRect right = p.Rect(21, 10, 29, 32);
    const QRect steps[] = {p.Rect(22, 7, 28, 10), p.Rect(23, 4, 27, 7), p.Rect(24, 1, 26, 4)};
    for (const QRect& r : steps) {
        p.Fill(r, Navy);
        if (outlines)
            p.Frame(r.adjusted(0, 0, 0, line), Outline, line);
    }
    p.Fill(right, Navy);
    if (shading) {
        p.ShadedSide(right, DeepNavy, 0.25);
        for (const QRect& r : steps)
            p.ShadedSide(r, DeepNavy, 0.25);
    }
    {
        // Bands of lit windows: every third unit, thinned to every other band below 24 pixels.
        const int pitch = size < 24 ? std::max(2, p.Px(4)) : std::max(2, p.Px(3));
        const int band = std::max(1, p.Px(fine ? 1.2 : 1));
        const QRect inner(p.Px(23), p.Px(12), p.Px(27) - p.Px(23), p.Px(30) - p.Px(12));
        for (int y = inner.top(); y + band <= inner.bottom() + 1; y += pitch) {
            if (fine) {
                // Single panes instead of one long band.
                const int paneW = std::max(2, p.Px(1.5)), gap = std::max(1, p.Px(0.5));
                for (int x = inner.left(); x + paneW <= inner.right() + 1; x += paneW + gap)
                    p.Fill(QRect(x, y, paneW, band), Aqua);
            } else {
                p.Fill(QRect(inner.left(), y, inner.width(), band), Aqua);
            }
        }
    }
    if (outlines)
        p.Frame(right, Outline, line);

    // Low white building in the lower right corner, in front of everything.
    const QRect low = p.Rect(24, 24, 32, 32);
    p.Fill(low, White);
    if (shading)
        p.ShadedSide(low, QColor(224, 224, 224), 0.2);
    {
        const int paneW = std::max(1, p.Px(1)), paneH = std::max(1, p.Px(2)), pitch = std::max(2, p.Px(2));
        const QRect inner = low.adjusted(p.Px(1.5), p.Px(2.5), -p.Px(1), -p.Px(1.5));
        Windows(p, inner, paneW, paneH, pitch, pitch + paneH, Blue);
        if (fine) {
            // A door at the foot.
            const QRect door(low.center().x() - p.Px(0.75), low.bottom() - p.Px(2) + 1, p.Px(1.5), p.Px(2));
            p.Fill(door, DarkGrey);
        }
    }
    if (outlines)
        p.Frame(low, Outline, line);
    else {
        p.Fill(QRect(low.left(), low.top(), low.width(), 1), Grey);
        p.Fill(QRect(low.left(), low.top(), 1, low.height()), Grey);
    }
    return p.Finish();
}

} // namespace

void AddHicolorIcons(TPictureSet& set)
{
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        set.push_back({QStringLiteral("hicolor/%1x%1.png").arg(size), PngBytes(DrawIcon(size))});
}
