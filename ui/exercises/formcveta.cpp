/*
 * Builds the colour window from a table of widgets and a table of eight card faces, and turns a
 * click on a tile into an answer. The base constructor creates the tiles, then one slot is
 * connected to them; it reads the option index off the clicked tile and hands it to Answer, where
 * the shared exercise code takes over the score, the card and the reveal timer.
 */
#include "ui/exercises/formcveta.h"

#include "ui/common/openers.h"

QPointer<TFormCveta> FormCveta;

namespace {
using K = TElementKind;

// The buttons from the bottom of the heap to the top: a later one covers the
// earlier ones where they overlap, and takes the click there.
const TElement Layout[] = {
    {K::Label, "Label2", nullptr, 56, 48, 85, 20, QT_TRANSLATE_NOOP("TExerciseForm", "карта №:")},
    {K::Value, "Label3", nullptr, 168, 48},
    {K::Shape, "Shape1", nullptr, 48, 120, 185, 273},
    {K::Panel, "Panel1", nullptr, 368, 32, 321, 297},
    {K::PictureButton, "ButtonRed", "Panel1", 56, 24, 89, 65, tiles::Red, 5, nullptr, colournames::Red},
    {K::PictureButton, "ButtonWhite", "Panel1", 48, 120, 89, 65, tiles::White, 0, nullptr, colournames::White},
    {K::PictureButton, "ButtonViolet", "Panel1", 192, 96, 89, 65, tiles::Violet, 6, nullptr, colournames::Violet},
    {K::PictureButton, "ButtonYellow", "Panel1", 72, 80, 89, 65, tiles::Yellow, 4, nullptr, colournames::Yellow},
    {K::PictureButton, "ButtonBlue", "Panel1", 136, 56, 89, 65, tiles::Blue, 7, nullptr, colournames::Blue},
    {K::PictureButton, "ButtonBlack", "Panel1", 88, 208, 89, 65, tiles::BlackFramed, 1, nullptr, colournames::Black},
    {K::PictureButton, "ButtonGray", "Panel1", 160, 176, 89, 65, tiles::Gray, 2, nullptr, colournames::Gray},
    {K::PictureButton, "ButtonGreen", "Panel1", 112, 152, 89, 65, tiles::Green, 3, nullptr, colournames::Green},
    {K::Label, "Label5", nullptr, 304, 384, 170, 20, QT_TRANSLATE_NOOP("TExerciseForm", "неверных ответов:")},
    {K::Value, "Label6", nullptr, 488, 384},
    {K::Label, "Label1", nullptr, 592, 384, 150, 20, QT_TRANSLATE_NOOP("TExerciseForm", "верных ответов:")},
    {K::Value, "Label4", nullptr, 760, 384},
    {K::Gauge, "CGauge1", nullptr, 488, 416, 100, 100},
};

// A test's count, then its result: above "карта №:"; right of the card down to the score.
const TWindowLayout WindowLayout{Layout, {{56, 16}, {336, 48, 440, 320}}};

// Rows follow the Option numbers in Layout, 0 to 7, not the heap order: ButtonRed is the first
// tile built but has option 5, and the row at index 5 is 255, 0, 0. The last row, for ButtonBlue,
// leaves its QColor invalid and sets the second field instead.
const TCardOption Options[] = {
    {QColor(255, 255, 255)},
    {QColor(0, 0, 0)},
    {QColor(128, 128, 128)},
    {QColor(0, 128, 0)},
    {QColor(255, 255, 0)},
    {QColor(255, 0, 0)},
    {QColor(64, 0, 128)},
    {QColor(), true},
};
} // namespace

TFormCveta::TFormCveta(QWidget* parent)
    : TCardForm(velarin::ekColours, WindowLayout, Options, parent)
{
    setObjectName(QStringLiteral("FormCveta"));
    // Must follow the base constructor, since it connects the buttons already in the option list;
    // a button added later would stay unconnected.
    WireOptions(&TFormCveta::ButtonBlueClick);
}

void TFormCveta::ButtonBlueClick() { Answer(OptionOf(sender())); }

TChildForm* OpenFormCveta() { return OpenWindow(FormCveta); }
