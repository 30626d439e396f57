/*
 * Builds the shared fonts, sized in pixels so that the screen's DPI does not change them, and
 * reads the window background from the application palette.
 */
#include "look.h"

#include <QGuiApplication>
#include <QPalette>

namespace look {

namespace {
QFont Make(const char* family, int pixelHeight, bool bold, bool italic)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}
}

QFont Sans(int pixelHeight, bool bold, bool italic) { return Make("Liberation Sans", pixelHeight, bold, italic); }
QFont Serif(int pixelHeight, bool bold, bool italic) { return Make("Liberation Serif", pixelHeight, bold, italic); }

// The Active group keeps the colour the same in windows that are not active.
QColor BtnFace() { return QGuiApplication::palette().color(QPalette::Active, QPalette::Window); }

} // namespace look
