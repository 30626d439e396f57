/*
 * Sets up the card window with three answers, white, black and grey. Layout places the widgets and
 * numbers the buttons, Options holds the card colours, and the constructor passes both to
 * TCardForm; a click then goes through SpeedButton to Answer.
 */
#include "ui/exercises/formserajacarta.h"

#include "ui/common/openers.h"

QPointer<TFormSerajaCarta> FormSerajaCarta;

namespace {
using K = TElementKind;

// The grey button is centred under the gap between the other two: it spans 88 to 177 in the panel,
// and the gap runs from 105 to 160.
const TElement Layout[] = {
    {K::Label, "Label2", nullptr, 120, 96, 80, 20, QT_TRANSLATE_NOOP("TExerciseForm", "карта №")},
    {K::Value, "Label3", nullptr, 224, 96},
    {K::Shape, "Shape1", nullptr, 88, 136, 185, 273},
    {K::Panel, "Panel1", nullptr, 400, 64, 265, 177},
    {K::PictureButton, "ButtonWhite", "Panel1", 16, 24, 89, 65, tiles::White, 0, nullptr, colournames::White},
    {K::PictureButton, "ButtonBlack", "Panel1", 160, 24, 89, 65, tiles::Black, 1, nullptr, colournames::Black},
    {K::PictureButton, "ButtonGray", "Panel1", 88, 96, 89, 65, tiles::Gray, 2, nullptr, colournames::Gray},
    {K::Label, "Label5", nullptr, 336, 320, 170, 20, QT_TRANSLATE_NOOP("TExerciseForm", "неверных ответов:")},
    {K::Value, "Label6", nullptr, 512, 320},
    {K::Label, "Label1", nullptr, 560, 320, 150, 20, QT_TRANSLATE_NOOP("TExerciseForm", "верных ответов:")},
    {K::Value, "Label4", nullptr, 712, 320},
    {K::Gauge, "CGauge1", nullptr, 472, 376, 100, 100},
};

// A test's count, then its result: above the card; from the buttons' panel down.
const TWindowLayout WindowLayout{Layout, {{88, 56}, {400, 64, 376, 248}}};

// Kept in the order of the option numbers in Layout: ButtonGray has 2, the index of 128, 128, 128.
// Reordering one table means reordering the other.
const TCardOption Options[] = {
    {QColor(255, 255, 255)},
    {QColor(0, 0, 0)},
    {QColor(128, 128, 128)},
};
} // namespace

TFormSerajaCarta::TFormSerajaCarta(QWidget* parent)
    : TCardForm(velarin::ekGreyBlackWhite, WindowLayout, Options, parent)
{
    setObjectName(QStringLiteral("FormSerajaCarta"));
    WireOptions(&TFormSerajaCarta::SpeedButton);
}

void TFormSerajaCarta::SpeedButton() { Answer(OptionOf(sender())); }

TChildForm* OpenFormSerajaCarta() { return OpenWindow(FormSerajaCarta); }
