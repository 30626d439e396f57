#pragma once
// The fourteen chart values: per exercise and overall, last run and all runs.

#include <array>
#include <cstdint>
#include <string>

#include "results.h"

namespace velarin {

struct TStatPoint {
    std::string Label;        // UTF-8
    double Value = 0;         // a whole percentage
    std::uint32_t Colour = 0; // 0xRRGGBB
};

inline constexpr std::uint32_t LastColour = 0x800080;     // purple
inline constexpr std::uint32_t AverageColour = 0xFF00FF;  // fuchsia

struct TStatistics {
    std::array<TStatPoint, 7> Last;
    std::array<TStatPoint, 7> Average;
};

TStatistics ComputeStatistics(const TResultsTable& table);

} // namespace velarin
