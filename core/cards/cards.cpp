#include "core/cards/cards.h"

#include <cerrno>
#include <ctime>
#include <system_error>

#include <sys/random.h>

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

std::int32_t DrawSystemCard(std::int32_t n)
{
    if (n <= 0)
        return 0;
    const auto bound = static_cast<std::uint32_t>(n);
    // Values from the last incomplete multiple of n are drawn again, so
    // that no card is likelier than another.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    for (;;) {
        std::uint32_t value = 0;
        auto* bytes = reinterpret_cast<unsigned char*>(&value);
        // A call may give fewer bytes than asked (a signal between them): the
        // rest is asked for, never the whole value again.
        for (std::size_t have = 0; have < sizeof value;) {
            const ssize_t got = getrandom(bytes + have, sizeof value - have, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                throw std::system_error(got < 0 ? errno : EIO, std::generic_category(), "getrandom");
            have += static_cast<std::size_t>(got);
        }
        if (value < limit)
            return static_cast<std::int32_t>(value % bound);
    }
}

TCardRandom CardState() { return Random; }
void SetCardState(TCardRandom state) { Random = state; }

} // namespace velarin
