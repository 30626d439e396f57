// The title photograph (mountains above a sea of cloud, against the sun) and
// the two 32 x 32 icons, each also at twice the size (@2x) for high-density
// screens. Everything is computed from fixed seeds: the same program always
// writes the same bytes.

#include "pictures.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace {

// ---------------------------------------------------------------- noise

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u
                      + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

double Rand01(std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    return (Hash(x, y, seed) & 0xFFFFFF) / double(0x1000000);
}

double Smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise in [0, 1].
double Noise(double x, double y, std::uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const double a = Rand01(ix, iy, seed), b = Rand01(ix + 1, iy, seed);
    const double c = Rand01(ix, iy + 1, seed), d = Rand01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Fractal sum of octaves, in about [0, 1].
double Fbm(double x, double y, int octaves, std::uint32_t seed, double gain = 0.5)
{
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise(x, y, seed + 17u * i);
        norm += amp;
        amp *= gain;
        x = x * 2.03 + 11.7;
        y = y * 2.03 - 5.3;
    }
    return sum / norm;
}

// Sharp-crested noise for rock edges: ridges where the noise crosses 0.5.
double RidgedFbm(double x, double y, int octaves, std::uint32_t seed)
{
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * (1 - std::fabs(2 * Noise(x, y, seed + 31u * i) - 1));
        norm += amp;
        amp *= 0.5;
        x *= 2.1;
        y *= 2.1;
    }
    return sum / norm;
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double Mix(double a, double b, double t) { return a + (b - a) * t; }
double SmoothStep(double e0, double e1, double v) { return Smooth(Clamp01((v - e0) / (e1 - e0))); }

struct TRgb {
    double R, G, B;
};
TRgb Mix(TRgb a, TRgb b, double t) { return {Mix(a.R, b.R, t), Mix(a.G, b.G, t), Mix(a.B, b.B, t)}; }
TRgb operator+(TRgb a, TRgb b) { return {a.R + b.R, a.G + b.G, a.B + b.B}; }
TRgb operator*(TRgb a, double k) { return {a.R * k, a.G * k, a.B * k}; }

// ---------------------------------------------------------- photograph

constexpr int PhotoWidth = 660;
constexpr int PhotoHeight = 423;
constexpr double SunX = 338, SunY = 92;
constexpr double Horizon = 218;   // where the cloud sea meets the sky

// Top edge of the black ridge across the upper left; it runs down into the
// cloud towards the sun.
double RidgeTop(double x)
{
    const double base = 30 + 250 * std::pow(x / 430.0, 1.7);
    const double rough = 34 * (Fbm(x / 80.0, 0.5, 6, 101) - 0.5) + 10 * (RidgedFbm(x / 16.0, 3.5, 3, 103) - 0.5);
    return base + rough;
}

// Distant peaks on the horizon to the right.
double PeaksTop(double x)
{
    if (x < 430)
        return 1e9;
    const double t = (x - 430) / 230.0;
    const double envelope = std::sin(std::min(1.0, t * 1.3) * 3.14159) * 0.7 + 0.3;
    const double crest = RidgedFbm(x / 34.0, 7.0, 5, 211);
    return Horizon + 3 - envelope * (4 + 22 * std::pow(crest, 2.4));
}

// Upper edge of the cloud: flat at the horizon on the right, heaped into
// billows on the left, in front of the ridge's foot.
double CloudTop(double x)
{
    const double heap = SmoothStep(470, 120, x);
    // Overlapping rounded domes of uneven size, with a little fine fringe.
    double top = Horizon + 16 * heap;
    for (int k = 0; k < 22; ++k) {
        const double cx = -30 + k * 25 + 14 * Rand01(k, 1, 607);
        const double radius = 20 + 28 * Rand01(k, 2, 607);
        const double lift = SmoothStep(470, 120, cx) * (8 + 30 * Rand01(k, 3, 607));
        const double d = x - cx;
        if (std::fabs(d) < radius)
            top = std::min(top, Horizon + 16 * heap - lift - 0.8 * std::sqrt(radius * radius - d * d) * heap);
    }
    return top + 4 * heap * (Fbm(x / 7.0, 2.0, 3, 601) - 0.5);
}

// The rock spire in the left foreground, rising from the bottom edge; its
// half width at height y (negative above its tip) and its centre line.
double SpireHalfWidth(double y, double& centre)
{
    const double top = 252;
    if (y < top)
        return -1;
    const double t = (y - top) / (PhotoHeight - top);
    centre = 104 - 22 * t + 10 * (Fbm(y / 40.0, 9.0, 4, 307) - 0.5);
    const double width = 3 + 58 * std::pow(t, 0.85) + 12 * (Fbm(y / 22.0, 2.0, 5, 311) - 0.5)
                         + 9 * SmoothStep(0.3, 0.38, t) * SmoothStep(0.62, 0.45, t);
    return std::max(0.0, width);
}

TRgb SkyColour(double x, double y)
{
    const double dx = x - SunX, dy = y - SunY;
    const double r = std::sqrt(dx * dx + dy * dy);
    // Warm olive-grey sky, lighter and yellower towards the sun and the horizon.
    const TRgb high{84, 82, 64}, low{170, 162, 116};
    TRgb c = Mix(high, low, SmoothStep(-60, Horizon + 10, y));
    c = c + TRgb{150, 140, 72} * std::exp(-r / 110.0) + TRgb{50, 56, 30} * std::exp(-r / 40.0);
    // Faint high veils of cloud, stretched level.
    const double veil = Fbm(x / 190.0, y / 26.0, 6, 401);
    c = c + TRgb{26, 24, 14} * SmoothStep(0.42, 0.78, veil) * SmoothStep(Horizon, 20, y);
    return c;
}

TRgb SunLight(double x, double y)
{
    const double dx = x - SunX, dy = y - SunY;
    const double r = std::sqrt(dx * dx + dy * dy);
    // Blazing core, then a pale-yellow halo, a faint flare ring.
    const double core = SmoothStep(16, 10, r);
    const double bloom = std::exp(-std::pow(r / 34.0, 1.5));
    const double ring = std::exp(-std::pow((r - 62) / 9.0, 2)) * 0.08;
    const double angle = std::atan2(dy, dx);
    const double rays = std::pow(0.5 + 0.5 * std::sin(angle * 13 + 1.3) * std::sin(angle * 5 - 0.4), 4);
    const double rayGlow = std::exp(-r / 70.0) * 0.18 * rays;
    return TRgb{255, 255, 252} * core + TRgb{255, 242, 165} * (0.95 * bloom + ring) + TRgb{230, 215, 140} * rayGlow;
}

// Height of the cloud surface: level, perspective-flattened swell on the
// sea, round heaps on the left.
double CloudHeight(double x, double y, double leftness)
{
    const double depth = std::max(0.0, (y - Horizon) / (PhotoHeight - Horizon));
    const double px = (x - SunX) / (0.3 + 2.0 * depth) / 95.0;
    const double py = std::log(0.05 + depth) * 1.7;
    const double sea = Fbm(px + 7.0, py, 5, 503, 0.5);
    const double heaps = Fbm(x / 52.0, y / 38.0, 5, 701, 0.42);
    return Mix(sea, heaps, leftness * 0.85);
}

TRgb CloudSea(double x, double y, double top)
{
    const double depth = std::max(0.0, (y - Horizon) / (PhotoHeight - Horizon));
    // Left: billowing grey-white cloud; right: a smooth yellow-grey haze.
    const double leftness = SmoothStep(500, 160, x + 80 * (Fbm(y / 60.0, 1.0, 3, 521) - 0.5));
    const double h = CloudHeight(x, y, leftness);
    // Back-lit billows: the upper side of each heap catches the light.
    const double rim = CloudHeight(x, y - 4, leftness) - h;
    const double below = y - top;   // how far under the cloud's upper edge

    const double relief = Mix(0.25, 1.0, leftness);
    double shade = 0.55 + relief * ((h - 0.5) * 1.6 - rim * 4.0);
    shade += leftness * 0.4 * std::exp(-below / 7.0);    // lit crest of the heaps
    shade -= leftness * 0.25 * SmoothStep(10, 60, below) * SmoothStep(Horizon + 40, Horizon, y);   // their shaded flanks
    shade = Clamp01(shade);

    const TRgb shadow{70, 70, 60}, lit{236, 232, 214}, haze{200, 188, 128};
    TRgb c = Mix(shadow, lit, shade);
    c = Mix(c, haze, (1 - leftness) * 0.7 * (1 - 0.3 * depth));
    // The sun's sheen on the cloud below it.
    const double sx = (x - SunX) / (70 + 200 * depth);
    c = c + TRgb{110, 102, 52} * (std::exp(-sx * sx) * std::exp(-depth * 2.0));
    // Haze thickens towards the horizon.
    c = Mix(c, TRgb{196, 186, 136}, std::exp(-depth * 10) * 0.7 * (1 - 0.6 * leftness));
    return c;
}

TRgb ShadeRock(TRgb under, double x, double y, double edge, double rimStrength, std::uint32_t seed)
{
    // Near-black rock; where the sun grazes its edge, a thin warm rim.
    const double texture = Fbm(x / 7.0, y / 7.0, 4, seed);
    TRgb rock = TRgb{10, 10, 8} + TRgb{18, 16, 10} * texture;
    rock = Mix(rock, TRgb{210, 190, 120}, std::exp(-edge / 1.2) * rimStrength);
    // A soft edge against what lies behind.
    return Mix(under, rock, SmoothStep(-0.7, 0.7, edge));
}

// The photograph at twice its size: the @2x picture as it stands, and the 1×
// one once halved (soft, photographic edges).
QImage DrawPhotograph()
{
    constexpr int Scale = 2;
    QImage big(PhotoWidth * Scale, PhotoHeight * Scale, QImage::Format_RGB32);
    std::vector<double> ridge(big.width()), peaks(big.width()), clouds(big.width());
    for (int i = 0; i < big.width(); ++i) {
        const double x = (i + 0.5) / Scale;
        ridge[i] = RidgeTop(x);
        peaks[i] = PeaksTop(x);
        clouds[i] = CloudTop(x);
    }
    for (int j = 0; j < big.height(); ++j) {
        auto* line = reinterpret_cast<QRgb*>(big.scanLine(j));
        const double y = (j + 0.5) / Scale;
        double spireCentre = 0;
        const double spireHalf = SpireHalfWidth(y, spireCentre);
        for (int i = 0; i < big.width(); ++i) {
            const double x = (i + 0.5) / Scale;
            TRgb c = SkyColour(x, y);

            // Distant peaks: hazy, dark olive, paler towards the sun.
            if (y > peaks[i] - 1) {
                const double toSun = std::exp(-std::fabs(x - SunX) / 170.0);
                const TRgb far = Mix(TRgb{58, 57, 42}, TRgb{112, 106, 72}, toSun);
                c = Mix(c, far + TRgb{18, 16, 8} * Fbm(x / 5.0, y / 3.0, 3, 223), SmoothStep(peaks[i] - 0.6, peaks[i] + 0.6, y));
            }
            // The sun sits in the sky behind everything else.
            c = c + SunLight(x, y);

            // The ridge, lit along its crest where it nears the sun.
            if (y > ridge[i] - 2) {
                const double toSun = std::exp(-std::hypot(x - SunX, ridge[i] - SunY) / 120.0);
                c = ShadeRock(c, x, y, y - ridge[i], 0.15 + 0.85 * toSun, 113);
            }
            // The cloud, in front of the ridge's foot.
            if (y > clouds[i] - 2) {
                const TRgb cloud = CloudSea(x, y, clouds[i]);
                c = Mix(c, cloud, SmoothStep(clouds[i] - 1.5, clouds[i] + 2.5, y));
            }
            // A veil of the sun's glow over everything near it.
            const double r = std::hypot(x - SunX, y - SunY);
            c = c + TRgb{40, 36, 16} * std::exp(-r / 60.0);

            if (spireHalf >= 0) {
                const double edge = spireHalf - std::fabs(x - spireCentre);
                if (edge > -2)
                    c = ShadeRock(c, x, y, edge, y < 262 ? 0.25 : 0.0, 331);
            }
            // Film grain and a gentle vignette.
            const double grain = (Rand01(i, j, 777) - 0.5) * 9;
            const double vx = (x - PhotoWidth / 2.0) / PhotoWidth, vy = (y - PhotoHeight / 2.0) / PhotoHeight;
            const double vignette = 1 - 0.7 * (vx * vx + vy * vy);
            auto channel = [&](double v) { return static_cast<int>(std::clamp(v * vignette + grain, 0.0, 255.0)); };
            line[i] = qRgb(channel(c.R), channel(c.G), channel(c.B));
        }
    }
    return big;
}

// Box-filter down to the 1× size (exact and deterministic).
QImage Halve(const QImage& big)
{
    QImage photo(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
    for (int j = 0; j < PhotoHeight; ++j) {
        auto* out = reinterpret_cast<QRgb*>(photo.scanLine(j));
        const auto* a = reinterpret_cast<const QRgb*>(big.constScanLine(2 * j));
        const auto* b = reinterpret_cast<const QRgb*>(big.constScanLine(2 * j + 1));
        for (int i = 0; i < PhotoWidth; ++i) {
            const QRgb p[4] = {a[2 * i], a[2 * i + 1], b[2 * i], b[2 * i + 1]};
            int r = 0, g = 0, bl = 0;
            for (QRgb q : p) {
                r += qRed(q);
                g += qGreen(q);
                bl += qBlue(q);
            }
            out[i] = qRgb((r + 2) / 4, (g + 2) / 4, (bl + 2) / 4);
        }
    }
    return photo;
}

// Baseline JPEG, 4:2:0, a restart marker after every row of 16-pixel blocks.
QByteArray JpegBytes(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    info.restart_in_rows = 1;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

// --------------------------------------------------------------- icons

// Sixteen entries: transparent, then the classic 16-colour set without olive.
enum TIconColour : uchar {
    Clear, Black, Maroon, Green, Navy, Purple, Teal, Silver, Grey, Red, Lime, Yellow, Blue, Fuchsia, Aqua, White
};

// Icons are drawn on a 32 × 32 grid; at scale 2 every grid step is two pixels
// and strokes stay thin, so the @2x icon is finer, not just larger.
QImage NewIcon(int scale)
{
    QImage icon(32 * scale, 32 * scale, QImage::Format_Indexed8);
    icon.setColorTable({qRgba(0, 0, 0, 0), qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 128),
                        qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192), qRgb(128, 128, 128),
                        qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255),
                        qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)});
    icon.fill(Clear);
    return icon;
}

void Dot(QImage& icon, int x, int y, uchar colour)
{
    if (icon.valid(x, y))
        icon.setPixel(x, y, colour);
}

// A stroke between two points of the 32 × 32 grid, one grid step thick. At
// scale 2 a slanting stroke steps by single pixels, so it is smoother than the
// 1× stroke doubled.
void Line(QImage& icon, int scale, int x0, int y0, int x1, int y1, uchar colour)
{
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) * scale;
    for (int s = 0; s <= steps; ++s) {
        const int x = steps ? x0 * scale + (x1 - x0) * scale * s / steps : x0 * scale;
        const int y = steps ? y0 * scale + (y1 - y0) * scale * s / steps : y0 * scale;
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
                Dot(icon, x + dx, y + dy, colour);
    }
}

// A rectangle of whole grid steps.
void Fill(QImage& icon, int scale, int x, int y, int w, int h, uchar colour)
{
    for (int j = y * scale; j < (y + h) * scale; ++j)
        for (int i = x * scale; i < (x + w) * scale; ++i)
            Dot(icon, i, j, colour);
}

// The frame's icon: a doodle of thin strokes, mostly level and upright.
QImage DrawFrameIcon(int scale)
{
    struct TStroke {
        int X0, Y0, X1, Y1;
        uchar Colour;
    };
    static const TStroke Strokes[] = {
        {3, 5, 24, 5, Blue},     {24, 5, 24, 14, Blue},   {6, 2, 6, 20, Red},      {6, 20, 17, 20, Red},
        {10, 9, 29, 9, Fuchsia}, {29, 9, 29, 27, Fuchsia}, {2, 13, 14, 13, Green}, {14, 13, 14, 29, Green},
        {18, 16, 27, 16, Aqua},  {18, 16, 18, 24, Aqua},  {9, 25, 26, 25, Yellow}, {21, 2, 21, 11, Yellow},
        {3, 28, 11, 28, Blue},   {26, 20, 30, 20, Red},   {11, 16, 16, 11, Fuchsia}, {22, 28, 29, 28, Green},
        {2, 9, 2, 24, Aqua},     {16, 3, 16, 7, Green},
    };
    QImage icon = NewIcon(scale);
    for (const TStroke& s : Strokes)
        Line(icon, scale, s.X0, s.Y0, s.X1, s.Y1, s.Colour);
    return icon;
}

// The application's icon: a group of high-rise buildings. At scale 2 the
// windows get a pixel of wall round them.
QImage DrawAppIcon(int scale)
{
    QImage icon = NewIcon(scale);
    const auto window = [&](int x, int y, int w, int h, uchar colour) {
        if (scale == 1)
            Fill(icon, 1, x, y, w, h, colour);
        else
            for (int j = y * scale + 1; j < (y + h) * scale; ++j)
                for (int i = x * scale; i < (x + w) * scale - 1; ++i)
                    Dot(icon, i, j, colour);
    };
    // Light-grey tower with a grid of blue windows (left).
    Fill(icon, scale, 1, 8, 10, 24, Silver);
    Line(icon, scale, 1, 8, 1, 31, Grey);
    Line(icon, scale, 1, 8, 10, 8, Grey);
    for (int y = 10; y < 30; y += 3)
        for (int x = 3; x < 10; x += 3)
            window(x, y, 2, 2, Blue);
    // Taller navy-and-silver chequered tower (middle).
    for (int y = 2; y < 32; ++y)
        for (int x = 11; x < 20; ++x)
            Fill(icon, scale, x, y, 1, 1, ((x - 11) / 2 + (y - 2) / 2) % 2 ? Navy : Silver);
    Line(icon, scale, 11, 2, 19, 2, Black);
    // Navy tower with a stepped pointed top (right).
    Fill(icon, scale, 21, 10, 8, 22, Navy);
    Fill(icon, scale, 22, 7, 6, 3, Navy);
    Fill(icon, scale, 23, 4, 4, 3, Navy);
    Fill(icon, scale, 24, 1, 2, 3, Navy);
    for (int y = 12; y < 30; y += 3)
        window(23, y, 4, 1, Aqua);
    // Low white building in the lower right corner.
    Fill(icon, scale, 24, 24, 8, 8, White);
    Line(icon, scale, 24, 24, 31, 24, Grey);
    Line(icon, scale, 24, 24, 24, 31, Grey);
    for (int x = 26; x < 31; x += 2)
        window(x, 27, 1, 2, Blue);
    return icon;
}

} // namespace

void AddTitlePictures(TPictureSet& set)
{
    const QImage photograph = DrawPhotograph();
    set.push_back({QStringLiteral("title.jpg"), JpegBytes(Halve(photograph))});
    set.push_back({QStringLiteral("title@2x.jpg"), JpegBytes(photograph)});
    for (int scale : {1, 2}) {
        set.push_back({PictureName(QStringLiteral("icon_frame"), scale, "png"), PngBytes(DrawFrameIcon(scale))});
        set.push_back({PictureName(QStringLiteral("icon_app"), scale, "png"), PngBytes(DrawAppIcon(scale))});
    }
}
