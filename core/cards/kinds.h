#pragma once
// The six exercises: their numbers, how many there are, and what sets each
// apart. Everything sized per exercise (the results file, the statistics, the
// counters) takes its size from ExerciseKindCount.

#include <array>
#include <cstdint>

namespace velarin {

// The numbers are the exercises' places in the results file and on the chart.
enum TExerciseKind : int {
    ekBlackWhite = 0,
    ekGreyBlackWhite = 1,
    ekColours = 2,
    ekDigits = 3,
    ekFigures = 4,
    ekEmotions = 5,
};
// A new kind goes last, so the last one names the count.
inline constexpr int ExerciseKindCount = ekEmotions + 1;

struct TKindInfo {
    std::int32_t Options;   // N, the count DrawCard is asked for
    int RevealMs;           // how long a card stays face up
};

// In the kinds' order; a row per kind.
inline constexpr auto Kinds = std::to_array<TKindInfo>({
    {2, 500},
    {3, 500},
    {8, 500},
    {10, 500},
    {6, 1000},
    {12, 1000},
});
static_assert(Kinds.size() == ExerciseKindCount, "a row of Kinds for every exercise");

inline const TKindInfo& KindInfo(TExerciseKind kind) { return Kinds[static_cast<std::size_t>(kind)]; }

} // namespace velarin
