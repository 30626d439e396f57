// The colour tiles of the card windows' option buttons: 85 × 62, a flat face
// framed by a 5-pixel bevel, lighter along the top and left edges and darker
// along the right and bottom edges.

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
QImage Tile(const QColor& face, const QColor& light, const QColor& dark)
{
    QImage image(TileWidth, TileHeight, QImage::Format_RGB32);
    image.fill(face);
    for (int ring = 0; ring < Bevel; ++ring) {
        const double t = 0.6 * ring / (Bevel - 1);   // 0 outside, 0.6 inside
        const QRgb l = Mix(light, face, t).rgb();
        const QRgb d = Mix(dark, face, t).rgb();
        const int right = TileWidth - 1 - ring;
        const int bottom = TileHeight - 1 - ring;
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

QImage Raised(const QColor& face)
{
    return Tile(face, Mix(face, Qt::white, 0.6), Mix(face, Qt::black, 0.55));
}

} // namespace

void AddTilePictures(TPictureSet& set)
{
    const QColor black(0, 0, 0);
    const struct {
        const char* Name;
        QImage Image;
    } tiles[] = {
        {"tile_white.png", Tile(QColor(252, 252, 252), QColor(255, 255, 255), QColor(128, 128, 128))},
        // Black cannot get darker: only the top and left edges catch the light.
        {"tile_black.png", Tile(black, QColor(128, 128, 128), black)},
        {"tile_black_framed.png", Tile(black, QColor(160, 160, 160), QColor(112, 112, 112))},
        {"tile_gray.png", Raised(QColor(113, 113, 113))},
        {"tile_green.png", Raised(QColor(2, 151, 49))},
        {"tile_yellow.png", Raised(QColor(255, 255, 51))},
        {"tile_red.png", Raised(QColor(255, 2, 2))},
        {"tile_violet.png", Raised(QColor(53, 2, 150))},
        {"tile_blue.png", Raised(QColor(2, 5, 199))},
    };
    for (const auto& t : tiles)
        set.push_back({QString::fromLatin1(t.Name), PngBytes(t.Image)});
}
