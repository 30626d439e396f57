#pragma once
// JPEG decoding through libjpeg, straight into a QImage.

#include <QByteArray>
#include <QImage>

// Decodes a complete JPEG held in memory into a QImage::Format_RGB32 image,
// the format a pixmap keeps, so showing it needs no second copy. Anything
// libjpeg objects to (a damaged header, corrupt or missing entropy data, a
// truncated file, an empty buffer, an absurd size) gives a null image; the
// call always returns.
// (libjpeg could also scale while decoding, in eighths; for the title
// photograph at a fractional ratio that took twice the instructions of a full
// decode and a smooth scale, its scaled transforms having no SIMD versions.)
QImage DecodeJpeg(const QByteArray& bytes);
