// velarin-pictures DIR          writes every picture into DIR
// velarin-pictures --check DIR  exits 1 when DIR differs from what is drawn now
//                               (beyond the rasteriser's rounding, one level a channel)

#include "pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt's rasteriser blends with the widest vector unit the processor has, and
// the paths do not round alike: the same drawing may come out one level apart
// in a channel here and there. Within that the picture is the same; any
// larger difference is a change of the drawing.
bool SameWithinBlendRounding(const QByteArray& committed, const QByteArray& drawn)
{
    const QImage a = QImage::fromData(committed).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage::fromData(drawn).convertToFormat(QImage::Format_ARGB32);
    if (a.isNull() || a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qRed(pa[x]) - qRed(pb[x])) > 1 || std::abs(qGreen(pa[x]) - qGreen(pb[x])) > 1
                || std::abs(qBlue(pa[x]) - qBlue(pb[x])) > 1 || std::abs(qAlpha(pa[x]) - qAlpha(pb[x])) > 1)
                return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool check = !args.isEmpty() && args.first() == QLatin1String("--check");
    if (args.size() != (check ? 2 : 1)) {
        std::fprintf(stderr, "usage: velarin-pictures [--check] DIR\n");
        return 2;
    }
    const QDir dir(args.last());

    TPictureSet set;
    AddTitlePictures(set);
    AddTilePictures(set);
    AddFigurePictures(set);
    AddFacePictures(set);
    AddHicolorIcons(set);

    int differences = 0;
    for (const TPictureFile& picture : set) {
        QFile file(dir.filePath(picture.Name));
        if (check) {
            const QByteArray committed = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (committed != picture.Bytes && !SameWithinBlendRounding(committed, picture.Bytes)) {
                std::fprintf(stderr, "%s differs from what is drawn now\n", qPrintable(picture.Name));
                ++differences;
            }
        } else if (!dir.mkpath(QFileInfo(file).path()) || !file.open(QIODevice::WriteOnly) || file.write(picture.Bytes) != picture.Bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    if (check && differences == 0)
        std::printf("%zu pictures match\n", set.size());
    return differences ? 1 : 0;
}
