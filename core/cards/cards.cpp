#include "core/cards/cards.h"

#include <ctime>

namespace velarin {

namespace {
TCardRandom Random;
constexpr std::uint64_t Multiplier = 0x0000015A00004E35ull;
}

void SeedCards()
{
    SeedCardsFrom(static_cast<std::uint32_t>(std::time(nullptr)));
}

void SeedCardsFrom(std::uint32_t seconds)
{
    // One step of the 32-bit generator on the low word; the high word starts at 0.
    const std::uint32_t low = seconds * 22695477u + 1u;
    Random.State = low;
}

std::int32_t DrawCard(std::int32_t n)
{
    if (n == 0)
        return 0;
    Random.State = Random.State * Multiplier + 1u;
    const std::int32_t r = static_cast<std::int32_t>((Random.State >> 32) & 0x7FFFFFFFu);
    return r % n;
}

TCardRandom CardState() { return Random; }
void SetCardState(TCardRandom state) { Random = state; }

} // namespace velarin
