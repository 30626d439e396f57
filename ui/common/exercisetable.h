#pragma once
// One row per exercise: what the windows call it and where the frame's menu
// offers it. The exercise windows take their caption from here, the frame
// builds the exercises' commands from here, and the statistics and the
// journal name the exercises by it. A seventh exercise is a row here and a
// window that defines its opener (ui/common/openers.h); its menu command is
// made from the row (the N…Click handlers are the six's design names).

#include <array>

#include <QString>

#include "core/cards/kinds.h"
#include "ui/common/openers.h"

struct TExerciseRow {
    velarin::TExerciseKind Kind;
    const char* WindowClass;   // the window's class
    TChildForm* (*Open)();     // its opener, defined by the window
    const char* Name;          // the full name: the window's caption, on the charts' tooltips
    const char* Label;         // the short label under the charts' bars
    // The frame's menu: the command's object name, its text and the object
    // name of the submenu it stands in. The command's spoken name is its text
    // without the dashes, by the frame's rule for every item.
    const char* MenuItem;
    const char* MenuText;
    const char* MenuParent;
};

// In the kinds' order; a row per kind. The texts are in the translation
// context "TExerciseTable": the functions below give them translated.
inline constexpr auto Exercises = std::to_array<TExerciseRow>({
    {velarin::ekBlackWhite, "TFormTemplate", OpenFormTemplate,
     QT_TRANSLATE_NOOP("TExerciseTable", "Черно-белые карты"), QT_TRANSLATE_NOOP("TExerciseTable", "ч/б карты"),
     "N6", QT_TRANSLATE_NOOP("TExerciseTable", "с чёрно - белыми"), "N2"},
    {velarin::ekGreyBlackWhite, "TFormSerajaCarta", OpenFormSerajaCarta,
     QT_TRANSLATE_NOOP("TExerciseTable", "Серо-черно-белые карты"), QT_TRANSLATE_NOOP("TExerciseTable", "с/ч/б карты"),
     "N7", QT_TRANSLATE_NOOP("TExerciseTable", "с серо - чёрно - белыми"), "N2"},
    {velarin::ekColours, "TFormCveta", OpenFormCveta,
     QT_TRANSLATE_NOOP("TExerciseTable", "Цвета"), QT_TRANSLATE_NOOP("TExerciseTable", "цвета"),
     "N8", QT_TRANSLATE_NOOP("TExerciseTable", "с цветными"), "N2"},
    {velarin::ekDigits, "TFormCifra", OpenFormCifra,
     QT_TRANSLATE_NOOP("TExerciseTable", "Цифры"), QT_TRANSLATE_NOOP("TExerciseTable", "цифры"),
     "N3", QT_TRANSLATE_NOOP("TExerciseTable", "- с цифрами"), "N1"},
    {velarin::ekFigures, "TFormFigura", OpenFormFigura,
     QT_TRANSLATE_NOOP("TExerciseTable", "Фигуры"), QT_TRANSLATE_NOOP("TExerciseTable", "фигуры"),
     "N14", QT_TRANSLATE_NOOP("TExerciseTable", "- с фигурами"), "N1"},
    {velarin::ekEmotions, "TFormImocii", OpenFormImocii,
     QT_TRANSLATE_NOOP("TExerciseTable", "Эмоции"), QT_TRANSLATE_NOOP("TExerciseTable", "эмоции"),
     "N15", QT_TRANSLATE_NOOP("TExerciseTable", "- с эмоциями"), "N1"},
});
static_assert(Exercises.size() == velarin::ExerciseKindCount, "a row for every exercise");
static_assert([] {
    for (std::size_t k = 0; k < Exercises.size(); ++k)
        if (Exercises[k].Kind != static_cast<velarin::TExerciseKind>(k))
            return false;
    return true;
}(), "the rows in the kinds' order");

inline const TExerciseRow& ExerciseRow(velarin::TExerciseKind kind)
{
    return Exercises[static_cast<std::size_t>(kind)];
}

QString KindName(velarin::TExerciseKind kind);
QString KindLabel(velarin::TExerciseKind kind);
QString KindMenuText(velarin::TExerciseKind kind);
// The longest of the names, for a column that must fit every one.
QString WidestKindName();
