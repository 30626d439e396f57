/*
 * Builds the figures window from one table that holds both the card's pictures and the buttons
 * that name them, and turns a click on a button into an answer. The pictures are built hidden, so
 * the card starts with no figure showing. A click reaches the one slot here, which passes the
 * button's option index to the shared Answer; scoring, the reveal and the run's end are handled
 * there.
 */
#include "ui/exercises/formfigura.h"

#include "ui/common/openers.h"

// A QPointer becomes null by itself when the window is destroyed, so it does not dangle after the
// window closes and is released.
QPointer<TFormFigura> FormFigura;

namespace {
using K = TElementKind;

// Image1 … Image6 lie at one place inside the card frame; created in order,
// so a higher number is drawn on top. A screen reader names the buttons after
// their figures.
const TElement Layout[] = {
    {K::Panel, "Panel1", nullptr, 40, 16, 297, 353},
    {K::Picture, "Image1", "Panel1", 24, 24, 240, 300, ":/figure1.png"},
    {K::Picture, "Image2", "Panel1", 24, 24, 240, 300, ":/figure2.png"},
    {K::Picture, "Image3", "Panel1", 24, 24, 240, 300, ":/figure3.png"},
    {K::Picture, "Image4", "Panel1", 24, 24, 240, 300, ":/figure4.png"},
    {K::Picture, "Image5", "Panel1", 24, 24, 240, 300, ":/figure5.png"},
    {K::Picture, "Image6", "Panel1", 24, 24, 240, 300, ":/figure6.png"},
    {K::Label, "Label2", nullptr, 416, 16, 85, 20, QT_TRANSLATE_NOOP("TExerciseForm", "карта №:")},
    {K::Value, "Label3", nullptr, 512, 16},
    {K::Panel, "Panel2", nullptr, 408, 48, 369, 449},
    {K::PictureButton, "SpeedButton1", "Panel2", 32, 32, 120, 120, ":/figurebutton1.png", 0, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "волны")},
    {K::PictureButton, "SpeedButton2", "Panel2", 216, 32, 120, 120, ":/figurebutton2.png", 1, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "звезда")},
    {K::PictureButton, "SpeedButton3", "Panel2", 32, 168, 120, 120, ":/figurebutton3.png", 2, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "квадрат")},
    {K::PictureButton, "SpeedButton4", "Panel2", 216, 168, 120, 120, ":/figurebutton4.png", 3, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "крест")},
    {K::PictureButton, "SpeedButton5", "Panel2", 32, 304, 120, 120, ":/figurebutton5.png", 4, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "круг")},
    {K::PictureButton, "SpeedButton6", "Panel2", 216, 304, 120, 120, ":/figurebutton6.png", 5, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "треугольник")},
    {K::Label, "Label5", nullptr, 16, 400, 170, 20, QT_TRANSLATE_NOOP("TExerciseForm", "неверных ответов:")},
    {K::Value, "Label6", nullptr, 88, 440},
    {K::Label, "Label1", nullptr, 240, 400, 150, 20, QT_TRANSLATE_NOOP("TExerciseForm", "верных ответов:")},
    {K::Value, "Label4", nullptr, 304, 440},
    {K::Gauge, "CGauge1", nullptr, 160, 440, 100, 100},
};

// A test's count, then its result: under the buttons' panel; the panel's place.
const TWindowLayout WindowLayout{Layout, {{416, 512}, {408, 48, 376, 440}}};
} // namespace

// Unlike the colour window, no table of card faces is passed: the faces are the Picture rows
// inside the layout.
TFormFigura::TFormFigura(QWidget* parent)
    : TPictureForm(velarin::ekFigures, WindowLayout, parent)
{
    setObjectName(QStringLiteral("FormFigura"));
    // The six buttons share one slot, so a new button row with an Option of 0 or more needs no
    // wiring of its own.
    WireOptions(&TFormFigura::SpeedButtonsClick);
}

// Works only as the slot of a button's click: called directly, sender() is null and no option can
// be read from it. A click on SpeedButton4, whose row has option 3, becomes Answer(3).
void TFormFigura::SpeedButtonsClick() { Answer(OptionOf(sender())); }

TChildForm* OpenFormFigura() { return OpenWindow(FormFigura); }
