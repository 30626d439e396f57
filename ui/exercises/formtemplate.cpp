/*
 * Sets up the card window with two answers, white and black. The constructor gives TCardForm the
 * widget table and the card colours, then wires both buttons to SpeedButtons, which passes the
 * clicked button's option to Answer.
 */
#include "ui/exercises/formtemplate.h"

#include "ui/common/openers.h"

QPointer<TFormTemplate> FormTemplate;

namespace {
using K = TElementKind;

// The score row starts at 344, just below the test result's place, which ends at 88 + 248 = 336;
// moving either one up or down must keep them apart.
const TElement Layout[] = {
    {K::Label, "Label2", nullptr, 96, 96, 80, 20, QT_TRANSLATE_NOOP("TExerciseForm", "карта №")},
    {K::Value, "Label3", nullptr, 193, 94},
    {K::Shape, "Shape1", nullptr, 72, 136, 185, 273},
    {K::Panel, "Panel1", nullptr, 384, 128, 249, 121},
    {K::PictureButton, "ButtonWhite", "Panel1", 24, 32, 89, 65, tiles::White, 0, nullptr, colournames::White},
    {K::PictureButton, "ButtonBlack", "Panel1", 136, 32, 89, 65, tiles::Black, 1, nullptr, colournames::Black},
    {K::Label, "Label5", nullptr, 304, 344, 170, 20, QT_TRANSLATE_NOOP("TExerciseForm", "неверных ответов:")},
    {K::Value, "Label6", nullptr, 480, 344},
    {K::Label, "Label1", nullptr, 560, 344, 150, 20, QT_TRANSLATE_NOOP("TExerciseForm", "верных ответов:")},
    {K::Value, "Label4", nullptr, 720, 344},
    {K::Gauge, "CGauge1", nullptr, 464, 392, 100, 100},
};

// A test's count, then its result: above "карта №"; the right half down to the score.
const TWindowLayout WindowLayout{Layout, {{96, 56}, {352, 88, 424, 248}}};

// The index is the option number of the button in Layout: 0 is white, 1 is black.
const TCardOption Options[] = {
    {QColor(255, 255, 255)},
    {QColor(0, 0, 0)},
};
} // namespace

TFormTemplate::TFormTemplate(QWidget* parent)
    : TCardForm(velarin::ekBlackWhite, WindowLayout, Options, parent)
{
    setObjectName(QStringLiteral("FormTemplate"));
    WireOptions(&TFormTemplate::SpeedButtons);
}

void TFormTemplate::SpeedButtons() { Answer(OptionOf(sender())); }

TChildForm* OpenFormTemplate() { return OpenWindow(FormTemplate); }
