#pragma once
// Colours and fonts that every window of the program shares, and the one rule
// by which texts and thin lines follow the desktop's palette.

#include <QColor>
#include <QFont>
#include <QList>

class QPainter;
class QPalette;
class QRect;
class QStyle;

namespace look {

inline constexpr QColor Navy{0, 0, 128};
// The bevels' shadow and the statistics chart's grid.
inline constexpr QColor Grey{128, 128, 128};
// The charts' colours, shared by the statistics chart and the journal's plots
// so that the two windows look of one program: the ground's gradient from
// pink to lavender, purple and fuchsia for the series, red for chance.
inline constexpr QColor Pink{255, 128, 255};
inline constexpr QColor Lavender{228, 202, 255};
inline constexpr QColor Purple{128, 0, 128};
inline constexpr QColor Fuchsia{255, 0, 255};
inline constexpr QColor ChanceRed{192, 0, 0};

// Liberation Sans stands in for MS Sans Serif and Arial, Liberation Serif for
// Times New Roman. Sizes are character heights in pixels, as the layouts give them.
QFont Sans(int pixelHeight, bool bold = false, bool italic = false);
QFont Serif(int pixelHeight, bool bold = false, bool italic = false);

// The ordinary window background (btnFace).
QColor BtnFace();

// Relative luminance as WCAG 2 defines it: 0 for black … 1 for white.
double RelativeLuminance(const QColor& colour);
// WCAG 2 contrast ratio of two colours: 1 (the same) … 21 (black on white).
double Contrast(const QColor& a, const QColor& b);

// Least contrast for text (WCAG AA) and for lines and marks (WCAG non-text).
inline constexpr double TextContrast = 4.5;
inline constexpr double LineContrast = 3.0;

// The colour of the windows' texts on `ground`. The design's navy wherever
// it reads (every light face); otherwise navy's hue made lighter on a dark
// ground (a periwinkle) or darker on a mid one, just far enough to read
// comfortably (7:1), or white or black where even that is out of reach.
// On a plain ground never below TextContrast.
QColor TextOn(const QColor& ground);
// The same for a ground of several shades (a button's gradient): the text
// must read on each.
QColor TextOn(const QList<QColor>& ground);

// The shades of a push button's face as `style` paints it with `palette`;
// styles such as Fusion lighten and shade the palette's Button colour.
QList<QColor> ButtonFace(const QPalette& palette, const QStyle* style);

// Thin dark lines (the card's outline, the focus mark): black where black
// shows on `ground`, else `text`.
QColor LineOn(const QColor& ground, const QColor& text);

// The focus mark of the digit buttons and of the chart's current category:
// a dotted outline, one pixel on and one off, on the outer pixels of `rect`.
void DrawFocusMark(QPainter& painter, const QRect& rect, const QColor& colour);

// Gives `palette` the text colours of the exercise windows: WindowText for
// its Window, ButtonText for the button face `style` paints. True when a
// colour changed.
bool SetTextColours(QPalette& palette, const QStyle* style);

} // namespace look
