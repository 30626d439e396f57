// velarin-pictures DIR          writes every picture into DIR
// velarin-pictures --check DIR  exits 1 when DIR differs from what is drawn now

#include "pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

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
            if (!file.open(QIODevice::ReadOnly) || file.readAll() != picture.Bytes) {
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
