#pragma once
// JPEG decoding through libjpeg, straight into a QImage.

#include <QByteArray>
#include <QImage>
#include <QSize>

// Decodes a complete JPEG held in memory into a QImage::Format_RGB32 image,
// the format a pixmap keeps, so showing it needs no second copy. Anything
// libjpeg objects to (a damaged header, corrupt or missing entropy data, a
// truncated file, an empty buffer, an absurd size) gives a null image; the
// call always returns.
// With `atLeast` given, libjpeg scales while it decodes, in eighths from 1/8
// to 2, to the smallest size that covers `atLeast`: a picture meant for a
// fractional device pixel ratio comes out at (or within a pixel of) the size
// it is shown at, without decoding the full size first.
QImage DecodeJpeg(const QByteArray& bytes, QSize atLeast = {});
