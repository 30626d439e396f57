#pragma once
// Colours and fonts that every window of the program shares.

#include <QColor>
#include <QFont>

namespace look {

inline constexpr QColor Navy{0, 0, 128};

// Liberation Sans stands in for MS Sans Serif and Arial, Liberation Serif for
// Times New Roman. Sizes are character heights in pixels, as the layouts give them.
QFont Sans(int pixelHeight, bool bold = false, bool italic = false);
QFont Serif(int pixelHeight, bool bold = false, bool italic = false);

// The ordinary window background (btnFace).
QColor BtnFace();

} // namespace look
