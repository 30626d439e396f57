#pragma once
// Pictures for high-density screens. Every resource picture has a version at
// twice the size under its "@2x" name; a widget takes the one that suits its
// screen's device pixel ratio and keeps its size in logical pixels.

#include <QImage>
#include <QPixmap>
#include <QString>

// The resource picture `path` for `ratio` device pixels per logical pixel: the
// picture itself up to ratio 1 (nothing else is read), above it the @2x
// version, scaled smoothly to the ratio when that is not 2.
QPixmap PictureForRatio(const QString& path, qreal ratio);

// `image` shown `logical` pixels large at `ratio`: smoothly scaled to the
// device pixels that covers unless it has that size already.
QPixmap FitToRatio(QImage image, QSize logical, qreal ratio);

// How far, in logical pixels, to shift an aliased outline drawn with a
// one-pixel pen on whole logical pixels so that above ratio 1 it is as thick
// on the right and bottom as on the left and top and stays inside the widget.
// Zero at ratio 1, where nothing moves.
qreal OutlineShift(qreal ratio);
