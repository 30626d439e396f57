#pragma once
// JPEG decoding through libjpeg, straight into a QImage.

#include <QByteArray>
#include <QImage>

// Decodes a complete JPEG held in memory. Anything libjpeg objects to (a
// damaged header, corrupt or missing entropy data, a truncated file, an empty
// buffer, an absurd size) gives a null image; the call always returns.
QImage DecodeJpeg(const QByteArray& bytes);
