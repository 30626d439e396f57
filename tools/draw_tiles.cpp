// The colour tiles of the card windows' option buttons: 85 × 62, a flat face
// framed by a 5-pixel bevel, lighter along the top and left edges and darker
// along the right and bottom edges; each also at twice the size (@2x) for
// high-density screens, its bevel 10 pixels of finer steps.

#include <QColor>
#include <QImage>

#include "pictures.h"

namespace {

constexpr int TileWidth = 85;
constexpr int TileHeight = 62;
constexpr int Bevel = 5;

QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgb(qRound(a.red() + (b.red() - a.red()) * t), qRound(a.green() + (b.green() - a.green()) * t),
                           qRound(a.blue() + (b.blue() - a.blue()) * t));
}

// `light` and `dark` are the outermost ring's colours; the rings step towards
// the face so the bevel reads as a rounded edge.
QImage Tile(int scale, const QColor& face, const QColor& light, const QColor& dark)
{
    const int width = TileWidth * scale, height = TileHeight * scale, bevel = Bevel * scale;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(face);
    for (int ring = 0; ring < bevel; ++ring) {
        const double t = 0.6 * ring / (bevel - 1);   // 0 outside, 0.6 inside
        const QRgb l = Mix(light, face, t).rgb();
        const QRgb d = Mix(dark, face, t).rgb();
        const int right = width - 1 - ring;
        const int bottom = height - 1 - ring;
        for (int x = ring; x <= right; ++x) {
            image.setPixel(x, ring, l);
            image.setPixel(x, bottom, d);
        }
        for (int y = ring; y <= bottom; ++y) {
            // The bottom-left and top-right corners are split on the diagonal.
            image.setPixel(ring, y, y < bottom ? l : d);
            image.setPixel(right, y, y > ring ? d : l);
        }
    }
    return image;
}

QImage Raised(int scale, const QColor& face)
{
    return Tile(scale, face, Mix(face, Qt::white, 0.6), Mix(face, Qt::black, 0.55));
}

} // namespace

void AddTilePictures(TPictureSet& set)
{
    const QColor black(0, 0, 0);
    for (int scale : {1, 2}) {
        const struct {
            const char* Name;
            QImage Image;
        } tiles[] = {
            {"tile_white", Tile(scale, QColor(252, 252, 252), QColor(255, 255, 255), QColor(128, 128, 128))},
            // Black cannot get darker: only the top and left edges catch the light.
            {"tile_black", Tile(scale, black, QColor(128, 128, 128), black)},
            {"tile_black_framed", Tile(scale, black, QColor(160, 160, 160), QColor(112, 112, 112))},
            {"tile_gray", Raised(scale, QColor(113, 113, 113))},
            {"tile_green", Raised(scale, QColor(2, 151, 49))},
            {"tile_yellow", Raised(scale, QColor(255, 255, 51))},
            {"tile_red", Raised(scale, QColor(255, 2, 2))},
            {"tile_violet", Raised(scale, QColor(53, 2, 150))},
            {"tile_blue", Raised(scale, QColor(2, 5, 199))},
        };
        for (const auto& t : tiles)
            set.push_back({PictureName(t.Name, scale, "png"), PngBytes(t.Image)});
    }
}
