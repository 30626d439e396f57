#pragma once
// The chart's values: per exercise and overall, last run and all runs, as
// numbers only; the statistics window gives them their words and colours.

#include <array>

#include "core/cards/kinds.h"
#include "core/results/results.h"

namespace velarin {

// The chart's categories: the exercises in the kinds' order, then all of them together.
inline constexpr int CategoryCount = ExerciseKindCount + 1;
inline constexpr int OverallCategory = ExerciseKindCount;

// Whole percentages, one per category.
using TCategoryValues = std::array<double, CategoryCount>;

struct TStatistics {
    TCategoryValues Last{};      // each exercise's last saved run
    TCategoryValues Average{};   // all saved runs
};

TStatistics ComputeStatistics(const TResultsTable& table);

} // namespace velarin
