#pragma once
// The one process-wide card source: seeded once from the clock, drawn from once per answer.

#include <cstdint>

namespace velarin {

struct TCardRandom {
    std::uint64_t State = 0;
    std::uint32_t Low() const { return static_cast<std::uint32_t>(State); }
    std::uint32_t High() const { return static_cast<std::uint32_t>(State >> 32); }
};

// Seeds from the wall clock in whole seconds.
void SeedCards();
// Seeds as if the wall clock read `seconds` (tests and reproducible runs).
void SeedCardsFrom(std::uint32_t seconds);
// A card index in 0 … n-1; 0 without touching the state when n is 0.
std::int32_t DrawCard(std::int32_t n);

TCardRandom CardState();
void SetCardState(TCardRandom state);

} // namespace velarin
