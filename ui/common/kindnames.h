/*
 * Keeps a caption and a short label for each exercise in one table indexed by the value of
 * TExerciseKind, and translates an entry each time it is asked for, so a change of language shows
 * at the next call.
 */
#pragma once
// What the windows call each exercise: its full name (the exercise window's
// caption) and the short label the charts put under it.

#include <array>

#include <QCoreApplication>
#include <QString>

#include "core/cards/kinds.h"

struct TKindName {
    const char* Name;
    const char* Label;
};
// Rows must stand in the order of the enumerators. The macro only marks the texts for extraction;
// its context must match the one passed to translate below.
inline constexpr auto KindNames = std::to_array<TKindName>({
    {QT_TRANSLATE_NOOP("TFormStatistica", "Черно-белые карты"), QT_TRANSLATE_NOOP("TFormStatistica", "ч/б карты")},
    {QT_TRANSLATE_NOOP("TFormStatistica", "Серо-черно-белые карты"), QT_TRANSLATE_NOOP("TFormStatistica", "с/ч/б карты")},
    {QT_TRANSLATE_NOOP("TFormStatistica", "Цвета"), QT_TRANSLATE_NOOP("TFormStatistica", "цвета")},
    {QT_TRANSLATE_NOOP("TFormStatistica", "Цифры"), QT_TRANSLATE_NOOP("TFormStatistica", "цифры")},
    {QT_TRANSLATE_NOOP("TFormStatistica", "Фигуры"), QT_TRANSLATE_NOOP("TFormStatistica", "фигуры")},
    {QT_TRANSLATE_NOOP("TFormStatistica", "Эмоции"), QT_TRANSLATE_NOOP("TFormStatistica", "эмоции")},
});
// Checks the count alone: two swapped rows would still compile.
static_assert(KindNames.size() == velarin::ExerciseKindCount, "a name for every exercise");

inline QString KindName(velarin::TExerciseKind kind) { return QCoreApplication::translate("TFormStatistica", KindNames[static_cast<std::size_t>(kind)].Name); }
inline QString KindLabel(velarin::TExerciseKind kind) { return QCoreApplication::translate("TFormStatistica", KindNames[static_cast<std::size_t>(kind)].Label); }
