#include "ui/common/look.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <array>
#include <cmath>

namespace look {

namespace {
QFont Make(const char* family, int pixelHeight, bool bold, bool italic)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// sRGB to linear light. One value for each 8-bit channel, worked out once:
// a focused button asks the contrast of every dot of its mark at every paint.
double Linear(int channel)
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t {};
        for (std::size_t i = 0; i < t.size(); ++i) {
            const double c = static_cast<double>(i) / 255.0;
            t[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table[static_cast<std::size_t>(std::clamp(channel, 0, 255))];
}

// Texts a little above the least contrast read without effort in a long
// evening session (WCAG's enhanced level).
constexpr double ComfortableContrast = 7.0;
} // namespace

QFont Sans(int pixelHeight, bool bold, bool italic) { return Make("Liberation Sans", pixelHeight, bold, italic); }
QFont Serif(int pixelHeight, bool bold, bool italic) { return Make("Liberation Serif", pixelHeight, bold, italic); }

QColor BtnFace() { return QGuiApplication::palette().color(QPalette::Active, QPalette::Window); }

double RelativeLuminance(const QColor& colour)
{
    const QColor c = colour.toRgb();
    return 0.2126 * Linear(c.red()) + 0.7152 * Linear(c.green()) + 0.0722 * Linear(c.blue());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor TextOn(const QColor& ground) { return TextOn(QList<QColor>{ground}); }

QColor TextOn(const QList<QColor>& ground)
{
    // The contrast with the shade of the ground it stands out from least.
    const auto weakest = [&ground](const QColor& text) {
        double least = 21;
        for (const QColor& g : ground)
            least = std::min(least, Contrast(text, g));
        return least;
    };
    if (weakest(Navy) >= TextContrast)
        return Navy;
    // Whichever of white and black stands out more lies on the side to move
    // to; on a plain ground one of them always reaches 4.5:1. Navy's hue and
    // saturation stay; its lightness runs from its mirror image (a light
    // counterpart) up to white, or from navy itself down to black.
    const bool lighter = weakest(Qt::white) >= weakest(Qt::black);
    const int navyLightness = Navy.lightness();
    const int from = lighter ? 255 - navyLightness : navyLightness;
    const int step = lighter ? 1 : -1;
    for (int l = from; l >= 0 && l <= 255; l += step) {
        const QColor c = QColor::fromHsl(Navy.hslHue(), Navy.hslSaturation(), l).toRgb();
        if (weakest(c) >= ComfortableContrast)
            return c;
    }
    return lighter ? QColor(Qt::white) : QColor(Qt::black);
}

QList<QColor> ButtonFace(const QPalette& palette, const QStyle* style)
{
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 75, 40);
    option.palette = palette;
    option.state = QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_Active;
    QImage face(option.rect.size(), QImage::Format_RGB32);
    face.fill(palette.color(QPalette::Window));
    QPainter p(&face);
    style->drawControl(QStyle::CE_PushButtonBevel, &option, &p, nullptr);
    p.end();
    // Down the middle, clear of the edges.
    QList<QColor> shades;
    for (int y = 6; y < face.height() - 6; ++y) {
        const QColor c = face.pixelColor(face.width() / 2, y);
        if (!shades.contains(c))
            shades.append(c);
    }
    return shades;
}

QColor LineOn(const QColor& ground, const QColor& text)
{
    return Contrast(Qt::black, ground) >= LineContrast ? QColor(Qt::black) : text;
}

void DrawFocusMark(QPainter& painter, const QRect& rect, const QColor& colour)
{
    painter.save();
    QPen pen(colour);
    pen.setDashPattern({1.0, 1.0});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

bool SetTextColours(QPalette& palette, const QStyle* style)
{
    const QPalette before = palette;
    palette.setColor(QPalette::WindowText, TextOn(palette.color(QPalette::Active, QPalette::Window)));
    palette.setColor(QPalette::ButtonText, TextOn(ButtonFace(palette, style)));
    return palette != before;
}

} // namespace look
