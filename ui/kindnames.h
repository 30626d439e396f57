#pragma once
// What the windows call each exercise: its full name (the exercise window's
// caption) and the short label the charts put under it.

#include <array>

#include <QString>

#include "kinds.h"

struct TKindName {
    const char* Name;
    const char* Label;
};
inline constexpr auto KindNames = std::to_array<TKindName>({
    {"Черно-белые карты", "ч/б карты"},
    {"Серо-черно-белые карты", "с/ч/б карты"},
    {"Цвета", "цвета"},
    {"Цифры", "цифры"},
    {"Фигуры", "фигуры"},
    {"Эмоции", "эмоции"},
});
static_assert(KindNames.size() == velarin::ExerciseKindCount, "a name for every exercise");

inline QString KindName(velarin::TExerciseKind kind) { return QString::fromUtf8(KindNames[static_cast<std::size_t>(kind)].Name); }
inline QString KindLabel(velarin::TExerciseKind kind) { return QString::fromUtf8(KindNames[static_cast<std::size_t>(kind)].Label); }
