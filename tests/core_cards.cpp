// The card sources. The clock-seeded generator: the known figures from
// second 0, and other seconds checked against a reference that does the
// arithmetic its own way (16-bit limbs). The system's source: what getrandom
// gives, seen through a stand-in that counts its calls and plans its values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <set>
#include <system_error>
#include <vector>

#include "core/cards/cards.h"
#include "core_system_random.h"

using namespace velarin;
using namespace velarin::testing;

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

TEST(SystemCards, ComeFromGetrandomAndLeaveTheClockGeneratorAlone)
{
    SeedCardsFrom(1765843200u);
    const std::uint64_t before = CardState().State;
    const TSystemRandomPlan plan;
    for (const std::int32_t n : {2, 3, 6, 8, 10, 12}) {
        SCOPED_TRACE(n);
        const int callsBefore = plan.Calls();
        std::set<std::int32_t> seen;
        for (int i = 0; i < 600; ++i) {
            const std::int32_t card = DrawSystemCard(n);
            ASSERT_GE(card, 0);
            ASSERT_LT(card, n);
            seen.insert(card);
        }
        // Each draw asks the system at least once (a redraw is one in 10⁸).
        EXPECT_GE(plan.Calls() - callsBefore, 600);
        EXPECT_LE(plan.Calls() - callsBefore, 601);
        // Six hundred draws miss a card of twelve once in 10²¹.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(n));
    }
    EXPECT_EQ(CardState().State, before);
}

TEST(SystemCards, ValuesFromTheLargestMultipleUpAreDrawnAgain)
{
    // A value v gives card v mod n when v lies below the largest multiple of
    // n that fits in 32 bits, and is drawn again from there up: so every card
    // has the same number of values.
    for (const std::int32_t n : {2, 3, 6, 8, 10, 12, 7, 1000}) {
        SCOPED_TRACE(n);
        const std::uint32_t limit = UINT32_MAX / static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(n);
        struct TCase {
            std::vector<std::uint32_t> Values;
            std::int32_t Card;
        };
        const TCase cases[] = {
            {{0}, 0},
            {{static_cast<std::uint32_t>(n) + 1}, 1 % n},
            {{limit - 1}, n - 1},
            {{limit, limit - 2}, n - 2},
            {{UINT32_MAX, limit, 5}, 5 % n},
        };
        for (const TCase& c : cases) {
            TSystemRandomPlan plan;
            for (std::uint32_t v : c.Values)
                SystemRandom.Planned.push_back(v);
            EXPECT_EQ(DrawSystemCard(n), c.Card) << "first value " << c.Values.front();
            EXPECT_EQ(plan.Calls(), static_cast<int>(c.Values.size()));
            EXPECT_EQ(plan.Left(), 0u);
        }
    }
}

TEST(SystemCards, AnInterruptedCallIsRepeatedAndAFailureThrows)
{
    {
        const TSystemRandomPlan plan{TRandomError{EINTR}, TRandomError{EINTR}, std::uint32_t{9}};
        EXPECT_EQ(DrawSystemCard(8), 1);
        EXPECT_EQ(plan.Calls(), 3);
    }
    struct TCase {
        const char* Name;
        int Error;
    };
    const TCase cases[] = {{"no such call", ENOSYS}, {"no entropy yet", EAGAIN}, {"bad address", EFAULT}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TSystemRandomPlan plan{TRandomError{c.Error}};
        try {
            DrawSystemCard(12);
            ADD_FAILURE() << "no exception";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), c.Error);
        }
        EXPECT_EQ(plan.Calls(), 1);
    }
}

// A call that gives fewer bytes than asked is followed by one for the rest:
// the value is the bytes of all the calls, in order.
TEST(SystemCards, AShortReadIsReadOnForTheRestOfTheValue)
{
    // Bytes `from` … `from + count` of 9 as the machine keeps it, asked for
    // as the rest of the value after `from` bytes.
    const auto nine = [](std::size_t from, std::size_t count) {
        std::array<unsigned char, 4> value{};
        const std::uint32_t v = 9;
        std::memcpy(value.data(), &v, sizeof v);
        TRandomPart part{{}, count, 4 - from};
        std::copy_n(value.begin() + static_cast<std::ptrdiff_t>(from), count, part.Bytes.begin());
        return part;
    };
    struct TCase {
        const char* Name;
        std::vector<TRandomStep> Steps;
        int Card;    // -1: fails with Error
        int Error;
    };
    const TCase cases[] = {
        {"one byte, then three", {nine(0, 1), nine(1, 3)}, 1, 0},
        {"a byte at a time", {nine(0, 1), nine(1, 1), nine(2, 1), nine(3, 1)}, 1, 0},
        {"three, interrupted, one", {nine(0, 3), TRandomError{EINTR}, nine(3, 1)}, 1, 0},
        {"two, then the source fails", {nine(0, 2), TRandomError{ENOSYS}}, -1, ENOSYS},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSystemRandomPlan plan;
        SystemRandom.Planned.assign(c.Steps.begin(), c.Steps.end());
        try {
            EXPECT_EQ(DrawSystemCard(8), c.Card);
            EXPECT_EQ(plan.Left(), 0u);
        } catch (const std::system_error& e) {
            EXPECT_EQ(c.Card, -1) << e.what();
            EXPECT_EQ(e.code().value(), c.Error);
        }
        EXPECT_EQ(plan.Calls(), static_cast<int>(c.Steps.size()));
    }
    // The kernel's own short read, too.
    const TSystemRandomPlan plan;
    SystemRandom.ShortRead = true;
    const std::int32_t card = DrawSystemCard(12);
    EXPECT_TRUE(card >= 0 && card < 12);
    EXPECT_GE(plan.Calls(), 2);
}

TEST(SystemCards, NoOptionsGiveZeroWithoutAskingTheSystem)
{
    const TSystemRandomPlan plan;
    EXPECT_EQ(DrawSystemCard(0), 0);
    EXPECT_EQ(DrawSystemCard(-3), 0);
    EXPECT_EQ(plan.Calls(), 0);
}

TEST(CardDraw, SystemDrawsInBetweenLeaveTheSequenceAsItWas)
{
    const std::int32_t counts[] = {2, 3, 6, 8, 10, 12};
    const std::uint32_t seconds[] = {0u, 1765843200u, 4294967295u};
    for (const std::uint32_t t : seconds) {
        SCOPED_TRACE(t);
        TReferenceRandom reference = TReferenceRandom::Seeded(t);
        SeedCardsFrom(t);
        const TSystemRandomPlan plan;
        for (int i = 0; i < 120; ++i) {
            const std::int32_t n = counts[i % std::size(counts)];
            if (i % 7 == 3)
                for (int j = 0; j < 25; ++j)
                    DrawSystemCard(n);
            const int calls = plan.Calls();
            ASSERT_EQ(DrawCard(n), reference.Next(n)) << "draw " << i << " of " << n;
            ASSERT_EQ(plan.Calls(), calls) << "the clock's cards never ask the system";
        }
    }
}
