#pragma once
// The three card windows: one rounded card Shape1 that shows the drawn
// option's colour face up and a white hatch face down.

#include <QColor>

#include "ui/exercises/exerciseform.h"

class TCardShape;

struct TCardOption {
    QColor Fill;              // the face-up colour
    bool Highlight = false;   // instead: the active title bar's colour, read when painted
};

class TCardForm : public TExerciseForm
{
    Q_OBJECT
public:
    TCardForm(velarin::TExerciseKind kind, const TWindowLayout& layout, std::span<const TCardOption> options,
              QWidget* parent = nullptr);

    TCardShape* Card() const { return Shape1; }

protected:
    void ShowFaceUp(int card) override;
    void ShowFaceDown() override;
    QWidget* CardView() const override;

private:
    std::span<const TCardOption> FOptions;
    TCardShape* Shape1 = nullptr;
};

// The tile pictures of the option buttons.
namespace tiles {
inline constexpr const char* White = ":/tile_white.png";
inline constexpr const char* Black = ":/tile_black.png";             // highlight on top and left only
inline constexpr const char* BlackFramed = ":/tile_black_framed.png"; // grey frame on all sides
inline constexpr const char* Gray = ":/tile_gray.png";
inline constexpr const char* Green = ":/tile_green.png";
inline constexpr const char* Yellow = ":/tile_yellow.png";
inline constexpr const char* Red = ":/tile_red.png";
inline constexpr const char* Violet = ":/tile_violet.png";
inline constexpr const char* Blue = ":/tile_blue.png";
} // namespace tiles

// The buttons' accessible names, which the three windows share (translated
// when the window is built).
namespace colournames {
inline constexpr const char* White = QT_TRANSLATE_NOOP("TExerciseForm", "белый");
inline constexpr const char* Black = QT_TRANSLATE_NOOP("TExerciseForm", "чёрный");
inline constexpr const char* Gray = QT_TRANSLATE_NOOP("TExerciseForm", "серый");
inline constexpr const char* Green = QT_TRANSLATE_NOOP("TExerciseForm", "зелёный");
inline constexpr const char* Yellow = QT_TRANSLATE_NOOP("TExerciseForm", "жёлтый");
inline constexpr const char* Red = QT_TRANSLATE_NOOP("TExerciseForm", "красный");
inline constexpr const char* Violet = QT_TRANSLATE_NOOP("TExerciseForm", "фиолетовый");
inline constexpr const char* Blue = QT_TRANSLATE_NOOP("TExerciseForm", "синий");
} // namespace colournames
