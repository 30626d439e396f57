// The card source: the known figures from second 0, and other seconds checked
// against a reference that does the arithmetic its own way (16-bit limbs).
#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <vector>

#include "core/cards/cards.h"

using namespace velarin;

namespace {

// 64-bit state as four 16-bit limbs, multiplied schoolbook style, so that no
// shortcut of the code under test (native 64-bit wrap-around) is shared.
struct TReferenceRandom {
    std::array<std::uint32_t, 4> Limbs{};   // little end first, each < 65536

    static TReferenceRandom Seeded(std::uint32_t seconds)
    {
        // low word = seconds × 22695477 + 1 mod 2^32, high word 0
        const std::uint64_t low = (std::uint64_t{seconds} * 22695477u + 1u) % 4294967296u;
        TReferenceRandom r;
        r.Limbs = {static_cast<std::uint32_t>(low & 0xFFFF), static_cast<std::uint32_t>(low >> 16), 0, 0};
        return r;
    }

    std::int32_t Next(std::int32_t n)
    {
        // 1486058704437 = 0x0000'015A'0000'4E35
        const std::array<std::uint32_t, 4> m{0x4E35, 0x0000, 0x015A, 0x0000};
        std::array<std::uint64_t, 4> product{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; i + j < 4; ++j)
                product[i + j] += std::uint64_t{Limbs[i]} * m[j];
        product[0] += 1;
        std::uint64_t carry = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint64_t v = product[i] + carry;
            Limbs[i] = static_cast<std::uint32_t>(v % 65536);
            carry = v / 65536;
        }
        const std::int64_t r = (std::int64_t{Limbs[3] & 0x7FFF} << 16) | Limbs[2];
        return static_cast<std::int32_t>(r % n);
    }
};

std::uint32_t RawOf(TCardRandom s) { return s.High() & 0x7FFFFFFFu; }

} // namespace

TEST(CardDraw, SeedingFromZeroGivesTheKnownStateAndRawValues)
{
    SeedCardsFrom(0);
    EXPECT_EQ(CardState().Low(), 1u);
    EXPECT_EQ(CardState().High(), 0u);
    const std::uint32_t expected[] = {346, 13854878, 1621890440, 816282396, 1778554774};
    for (const std::uint32_t raw : expected) {
        DrawCard(8);
        EXPECT_EQ(RawOf(CardState()), raw);
    }
}

TEST(CardDraw, FirstEightCardsFromZeroForEachKnownCount)
{
    struct TCase {
        std::int32_t N;
        std::vector<std::int32_t> Cards;
    };
    const TCase cases[] = {
        {8, {2, 6, 0, 4, 6, 6, 4, 4}},
        {12, {10, 2, 8, 0, 10, 6, 8, 0}},
        {3, {1, 2, 2, 0, 1, 0, 2, 0}},
        {2, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.N);
        SeedCardsFrom(0);
        std::vector<std::int32_t> drawn;
        for (std::size_t i = 0; i < c.Cards.size(); ++i)
            drawn.push_back(DrawCard(c.N));
        EXPECT_EQ(drawn, c.Cards);
    }
}

TEST(CardDraw, OtherSecondsMatchTheReferenceOverMixedCounts)
{
    // Interleaved counts, as when answers of different exercises share the one source.
    const std::int32_t counts[] = {2, 3, 6, 8, 10, 12, 8, 8, 1, 12, 7, 2};
    const std::uint32_t seconds[] = {1u, 59u, 12345u, 1000000000u, 1765843200u, 2147483647u, 2147483648u,
                                     4294967295u};
    for (const std::uint32_t t : seconds) {
        SCOPED_TRACE(t);
        SeedCardsFrom(t);
        TReferenceRandom reference = TReferenceRandom::Seeded(t);
        EXPECT_EQ(CardState().Low(), reference.Limbs[0] | reference.Limbs[1] << 16);
        EXPECT_EQ(CardState().High(), 0u);
        for (int i = 0; i < 300; ++i) {
            const std::int32_t n = counts[i % std::size(counts)];
            const std::int32_t card = DrawCard(n);
            ASSERT_EQ(card, reference.Next(n)) << "draw " << i << " of " << n;
            ASSERT_GE(card, 0);
            ASSERT_LT(card, n);
        }
    }
}

TEST(CardDraw, ZeroOptionsReturnZeroAndLeaveTheStateAlone)
{
    SeedCardsFrom(77);
    DrawCard(8);
    const std::uint64_t before = CardState().State;
    EXPECT_EQ(DrawCard(0), 0);
    EXPECT_EQ(CardState().State, before);
}

TEST(CardDraw, UnusualCountsStayDefinedAndFollowTheRemainder)
{
    // Not counts the exercises use, but no count may be undefined behaviour.
    struct TCase {
        std::int32_t N;
    };
    const TCase cases[] = {{1}, {-3}, {INT32_MAX}, {INT32_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.N);
        SeedCardsFrom(0);
        DrawCard(c.N);
        const std::int64_t raw = RawOf(CardState());
        SeedCardsFrom(0);
        EXPECT_EQ(DrawCard(c.N), static_cast<std::int32_t>(raw % c.N));
    }
}

TEST(CardDraw, SameSecondGivesTheSameSequenceAndTheStateCanBeRestored)
{
    SeedCardsFrom(1765843200u);
    std::vector<std::int32_t> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(DrawCard(i % 2 ? 10 : 6));
    const TCardRandom saved = CardState();
    const std::int32_t next = DrawCard(12);

    SeedCardsFrom(1765843200u);
    std::vector<std::int32_t> second;
    for (int i = 0; i < 20; ++i)
        second.push_back(DrawCard(i % 2 ? 10 : 6));
    EXPECT_EQ(first, second);

    SetCardState(saved);
    EXPECT_EQ(DrawCard(12), next);
}

TEST(CardDraw, SeedingReadsTheWallClockInWholeSeconds)
{
    const std::time_t before = std::time(nullptr);
    SeedCards();
    const TCardRandom seeded = CardState();
    const std::time_t after = std::time(nullptr);
    bool matched = false;
    for (std::time_t t = before; t <= after; ++t) {
        SeedCardsFrom(static_cast<std::uint32_t>(t));
        matched = matched || CardState().State == seeded.State;
    }
    EXPECT_TRUE(matched);
}
