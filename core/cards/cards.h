#pragma once
// The cards' two sources. The exercises draw from one process-wide
// generator, seeded once from the clock and drawn from once per answer; a
// test draws from the operating system's random source, so that its order
// can be neither learned nor reproduced.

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

// Where a run's cards come from; the numbers are the journal's.
enum class TCardSource : std::uint8_t {
    Clock = 0,    // the seeded generator above
    System = 1,   // the operating system's random source (DrawSystemCard)
};

// A card index in 0 … n-1, each equally likely, from getrandom; 0 when n is
// 0. Never touches the generator above. Throws std::system_error when the
// system gives no random bytes.
std::int32_t DrawSystemCard(std::int32_t n);

TCardRandom CardState();
void SetCardState(TCardRandom state);

} // namespace velarin
