#include "ui/common/hidpi.h"

#include <QIcon>   // qt_findAtNxFile: Qt's own lookup of "@Nx" files
#include <algorithm>

QPixmap PictureForRatio(const QString& path, qreal ratio)
{
    qreal sourceRatio = 1.0;
    const QString file = qt_findAtNxFile(path, ratio, &sourceRatio);
    if (file == path)
        return QPixmap(path);
    QImage image(file);
    if (image.isNull())
        return QPixmap(path);
    const QSize logical = (QSizeF(image.size()) / sourceRatio).toSize();
    return FitToRatio(std::move(image), logical, ratio);
}

QPixmap FitToRatio(QImage image, QSize logical, qreal ratio)
{
    const QSize device = (QSizeF(logical) * ratio).toSize();
    if (image.size() != device) {
        // Qt 6.4 scales an indexed picture smoothly in pooled threads that
        // lose its colour table and crash; 32-bit colour is scaled safely.
        if (image.colorCount() > 0)
            image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        image = image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Setting the ratio detaches: a shared image would be copied for nothing.
    if (image.devicePixelRatio() != ratio)
        image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(image));
}

qreal OutlineShift(qreal ratio)
{
    // Measured on Qt's raster engine: three quarters of a device pixel up to
    // ratio 2, growing with the pen beyond.
    return ratio > 1.0 ? std::max(0.75, (ratio - 1.0) * 0.75) / ratio : 0.0;
}
