// What every drawing module shares: the bytes and the name of a picture file.

#include "pictures.h"

#include <QBuffer>

QByteArray PngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString PictureName(const QString& base, int scale, const char* suffix)
{
    return base + (scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale)) + QLatin1Char('.')
           + QLatin1String(suffix);
}
