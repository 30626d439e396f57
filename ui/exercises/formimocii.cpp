/*
 * Builds the emotions window from a table and turns a click on a face into an answer. Layout gives
 * each widget its kind, name, parent and place, and each face button its option number;
 * WindowLayout adds the two places a test writes to, and the constructor hands the whole to
 * TPictureForm. Places inside a panel count from that panel's corner, so SpeedButton8 at 344, 223
 * in Panel1 at 352, 32 lies at 696, 255 in the window. Once the buttons are wired, each click runs
 * through SpeedButtonsClick to the inherited Answer.
 */
#include "ui/exercises/formimocii.h"

#include "ui/common/openers.h"

// A QPointer goes back to null by itself when its window is destroyed, so a closed and deleted
// window leaves no dangling address here.
QPointer<TFormImocii> FormImocii;

namespace {
using K = TElementKind;

// Image1 … Image12 lie at one place in the small frame, each at its picture's
// own size; created in order, so a higher number is drawn on top. The face
// buttons form a 4 × 3 grid whose numbers do not run in reading order; a
// screen reader names each after the emotion of the label its face shows. The
// emotion names size to their text (width 0 here).
const TElement Layout[] = {
    {K::Label, "Label2", nullptr, 88, 40, 85, 20, QT_TRANSLATE_NOOP("TExerciseForm", "карта №:")},
    {K::Value, "Label3", nullptr, 176, 40},
    {K::Panel, "Panel2", nullptr, 216, 8, 81, 81},
    {K::Picture, "Image1", "Panel2", 16, 16, 0, 0, ":/face1.png"},
    {K::Picture, "Image2", "Panel2", 16, 16, 0, 0, ":/face2.png"},
    {K::Picture, "Image3", "Panel2", 16, 16, 0, 0, ":/face3.png"},
    {K::Picture, "Image4", "Panel2", 16, 16, 0, 0, ":/face4.png"},
    {K::Picture, "Image5", "Panel2", 16, 16, 0, 0, ":/face5.png"},
    {K::Picture, "Image6", "Panel2", 16, 16, 0, 0, ":/face6.png"},
    {K::Picture, "Image7", "Panel2", 16, 16, 0, 0, ":/face7.png"},
    {K::Picture, "Image8", "Panel2", 16, 16, 0, 0, ":/face8.png"},
    {K::Picture, "Image9", "Panel2", 16, 16, 0, 0, ":/face9.png"},
    {K::Picture, "Image10", "Panel2", 16, 16, 0, 0, ":/face10.png"},
    {K::Picture, "Image11", "Panel2", 16, 16, 0, 0, ":/face11.png"},
    {K::Picture, "Image12", "Panel2", 16, 16, 0, 0, ":/face12.png"},
    {K::Panel, "Panel1", nullptr, 352, 32, 417, 305},
    {K::PictureButton, "SpeedButton1", "Panel1", 16, 25, 54, 54, ":/facebutton1.png", 0, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "Безразличие")},
    {K::PictureButton, "SpeedButton9", "Panel1", 125, 25, 54, 54, ":/facebutton9.png", 8, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "Веселье")},
    {K::PictureButton, "SpeedButton3", "Panel1", 235, 25, 54, 54, ":/facebutton3.png", 2, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "Застенчивая радость")},
    {K::PictureButton, "SpeedButton6", "Panel1", 344, 25, 54, 54, ":/facebutton6.png", 5, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "Бурная радость")},
    {K::PictureButton, "SpeedButton4", "Panel1", 16, 124, 54, 54, ":/facebutton4.png", 3, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "Плохое самочувствие")},
    {K::PictureButton, "SpeedButton10", "Panel1", 125, 124, 54, 54, ":/facebutton10.png", 9, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "Скорбь")},
    {K::PictureButton, "SpeedButton12", "Panel1", 235, 124, 54, 54, ":/facebutton12.png", 11, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "Глубокая печаль")},
    {K::PictureButton, "SpeedButton11", "Panel1", 344, 124, 54, 54, ":/facebutton11.png", 10, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "Скепсис")},
    {K::PictureButton, "SpeedButton2", "Panel1", 16, 223, 54, 54, ":/facebutton2.png", 1, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "Враждебность")},
    {K::PictureButton, "SpeedButton5", "Panel1", 125, 223, 54, 54, ":/facebutton5.png", 4, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "Злость")},
    {K::PictureButton, "SpeedButton7", "Panel1", 235, 223, 54, 54, ":/facebutton7.png", 6, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "Сильная злость")},
    {K::PictureButton, "SpeedButton8", "Panel1", 344, 223, 54, 54, ":/facebutton8.png", 7, nullptr, QT_TRANSLATE_NOOP("TExerciseForm", "Грусть")},
    {K::Label, "Label11", nullptr, 40, 119, 0, 0, QT_TRANSLATE_NOOP("TExerciseForm", "Бурная радость")},
    {K::Label, "Label10", nullptr, 40, 154, 0, 0, QT_TRANSLATE_NOOP("TExerciseForm", "Веселье")},
    {K::Label, "Label9", nullptr, 40, 188, 0, 0, QT_TRANSLATE_NOOP("TExerciseForm", "Застенчивая радость")},
    {K::Label, "Label7", nullptr, 40, 223, 0, 0, QT_TRANSLATE_NOOP("TExerciseForm", "Безразличие")},
    {K::Label, "Label12", nullptr, 40, 258, 0, 0, QT_TRANSLATE_NOOP("TExerciseForm", "Плохое самочувствие")},
    {K::Label, "Label15", nullptr, 40, 292, 0, 0, QT_TRANSLATE_NOOP("TExerciseForm", "Скепсис")},
    {K::Label, "Label13", nullptr, 40, 327, 0, 0, QT_TRANSLATE_NOOP("TExerciseForm", "Скорбь")},
    {K::Label, "Label14", nullptr, 40, 361, 0, 0, QT_TRANSLATE_NOOP("TExerciseForm", "Грусть")},
    {K::Label, "Label16", nullptr, 40, 396, 0, 0, QT_TRANSLATE_NOOP("TExerciseForm", "Глубокая печаль")},
    {K::Label, "Label19", nullptr, 40, 431, 0, 0, QT_TRANSLATE_NOOP("TExerciseForm", "Злость")},
    {K::Label, "Label18", nullptr, 40, 465, 0, 0, QT_TRANSLATE_NOOP("TExerciseForm", "Сильная злость")},
    {K::Label, "Label17", nullptr, 40, 500, 0, 0, QT_TRANSLATE_NOOP("TExerciseForm", "Враждебность")},
    {K::Label, "Label5", nullptr, 320, 400, 170, 20, QT_TRANSLATE_NOOP("TExerciseForm", "неверных ответов:")},
    {K::Value, "Label6", nullptr, 392, 440},
    {K::Label, "Label1", nullptr, 608, 400, 150, 20, QT_TRANSLATE_NOOP("TExerciseForm", "верных ответов:")},
    {K::Value, "Label4", nullptr, 680, 440},
    {K::Gauge, "CGauge1", nullptr, 504, 424, 100, 100},
};

// A test's count, then its result: under the buttons' panel; the panel's place.
const TWindowLayout WindowLayout{Layout, {{360, 352}, {352, 32, 424, 305}}};
} // namespace

// The base class is fully constructed from the layout before the body runs, so the body has only
// the name and the wiring left to do. WindowLayout stands at namespace scope and so outlives every
// window built from it.
TFormImocii::TFormImocii(QWidget* parent)
    : TPictureForm(velarin::ekEmotions, WindowLayout, parent)
{
    // The same spelling as the global pointer, and untranslated, so a lookup by object name works
    // in every language.
    setObjectName(QStringLiteral("FormImocii"));
    // One slot serves all twelve buttons, so a new face needs its row in Layout but no slot of its
    // own. The slot has to belong to this class, since it is passed as a pointer to its member.
    WireOptions(&TFormImocii::SpeedButtonsClick);
}

// The button is known only through sender(), which Qt sets while a signal is being delivered; a
// direct call of this slot would have no button to ask about. The option comes from the button's
// row in Layout, not from its position: the second button of the top row is SpeedButton9, whose
// row holds 8. Each row's option is one less than the number in the button's name.
void TFormImocii::SpeedButtonsClick() { Answer(OptionOf(sender())); }

// The pointer is the only argument, so it alone tells OpenWindow which window is meant. The result
// is handed on as the base type, so a caller needs no knowledge of TFormImocii.
TChildForm* OpenFormImocii() { return OpenWindow(FormImocii); }
