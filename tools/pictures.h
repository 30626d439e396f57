#pragma once
// The picture generator: every drawing module adds its files to one set, and
// main writes the set into assets/ or compares it with what is there.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

struct TPictureFile {
    QString Name;       // file name inside assets/
    QByteArray Bytes;   // the exact bytes to commit
};
using TPictureSet = std::vector<TPictureFile>;

// PNG bytes of an image; the same image always gives the same bytes.
QByteArray PngBytes(const QImage& image);

// Every picture is drawn at scale 1 and again at scale 2 for high-density
// screens; Qt finds the second by its "@2x" name: "tile_red@2x.png".
QString PictureName(const QString& base, int scale, const char* suffix);

// One adder per drawing module.
void AddTitlePictures(TPictureSet& set);    // title photograph, icons
void AddTilePictures(TPictureSet& set);     // colour tiles of the card windows
void AddFigurePictures(TPictureSet& set);   // figures and their buttons
void AddFacePictures(TPictureSet& set);     // faces and their buttons
void AddHicolorIcons(TPictureSet& set);     // the desktop's icons, hicolor/<size>x<size>.png
