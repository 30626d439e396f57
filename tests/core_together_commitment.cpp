// The sender's commitment: a deck is the plan's cards, every one the
// exercise has, with a fresh salt; the digest is BLAKE2b-256 of exactly the
// bytes the format names (worked out apart from the code, with Python's
// hashlib); and a reveal verifies only when it is the committed deck and
// agrees with every card told on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "core/together/commitment.h"

using namespace velarin;

namespace {

std::string Hex(const TDigest& d)
{
    std::string out;
    for (const std::uint8_t b : d) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

} // namespace

TEST(TogetherCommitment, ADeckHasThePlansCardsOfEveryOptionAndAFreshSalt)
{
    for (int kind = 0; kind < ExerciseKindCount; ++kind) {
        SCOPED_TRACE(kind);
        const TTestPlan plan{static_cast<TExerciseKind>(kind), TestMaxLength, true};
        const TDeck deck = DrawDeck(plan);
        ASSERT_EQ(deck.Cards.size(), static_cast<std::size_t>(TestMaxLength));
        const std::set<std::uint8_t> seen(deck.Cards.begin(), deck.Cards.end());
        // A thousand cards miss one of at most twelve options about once in 10³⁷.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(KindInfo(plan.Kind).Options));
        EXPECT_LT(*seen.rbegin(), KindInfo(plan.Kind).Options);
        EXPECT_NE(deck.Salt, DrawDeck(plan).Salt);
        EXPECT_NE(deck.Salt, TSalt{});
    }
}

TEST(TogetherCommitment, TheDigestIsBlake2bOfTheNamedBytes)
{
    // BLAKE2b-256 of "velarin together commitment\0", version 1, kind 2, the
    // count 5 in two bytes, the cards, and the salt 0, 1, … 31.
    TSalt salt{};
    for (std::size_t i = 0; i < salt.size(); ++i)
        salt[i] = static_cast<std::uint8_t>(i);
    const std::uint8_t cards[] = {0, 7, 3, 1, 5};
    EXPECT_EQ(Hex(Commit(ekColours, cards, salt)), "de7c1be93707641e82e53154c5960a32ee2f79166ec167992f96b659f5528ee3");
}

TEST(TogetherCommitment, OnlyTheCommittedDeckToldTheSameWayVerifies)
{
    const TTestPlan plan{ekDigits, 25, true};
    const TDeck deck = DrawDeck(plan);
    const TDigest commitment = Commit(deck);
    std::vector<std::optional<std::int32_t>> told(deck.Cards.begin(), deck.Cards.end());
    auto other = [](std::uint8_t card) { return static_cast<std::uint8_t>((card + 1) % 10); };

    struct TCase {
        const char* What;
        std::vector<std::uint8_t> Cards;
        TSalt Salt;
        std::vector<std::optional<std::int32_t>> Told;
        TTestPlan Plan;
        TRevealCheck Check;
    };
    std::vector<TCase> cases = {
        {"the honest reveal", deck.Cards, deck.Salt, told, plan, TRevealCheck::Ok},
        {"nothing told (no feedback)", deck.Cards, deck.Salt, {}, plan, TRevealCheck::Ok},
        {"only the answered cards told (broken off)", deck.Cards, deck.Salt, {told.begin(), told.begin() + 7}, plan, TRevealCheck::Ok},
    };
    for (const std::size_t at : {std::size_t{0}, std::size_t{12}, deck.Cards.size() - 1}) {
        // A card changed after the commitment, told as changed: the digest gives it away.
        TCase changed{"a card changed after committing", deck.Cards, deck.Salt, told, plan, TRevealCheck::WrongCommitment};
        changed.Cards[at] = other(changed.Cards[at]);
        changed.Told[at] = changed.Cards[at];
        cases.push_back(changed);
        // The committed card revealed, another one told after the answer.
        TCase lied{"a card told other than committed", deck.Cards, deck.Salt, told, plan, TRevealCheck::ToldCardDiffers};
        lied.Told[at] = other(deck.Cards[at]);
        cases.push_back(lied);
    }
    TCase salted{"the salt changed", deck.Cards, deck.Salt, told, plan, TRevealCheck::WrongCommitment};
    salted.Salt[31] ^= 1;
    cases.push_back(salted);
    TCase shorter{"a card fewer", {deck.Cards.begin(), deck.Cards.end() - 1}, deck.Salt, {}, plan, TRevealCheck::WrongLength};
    cases.push_back(shorter);
    TCase longer{"a card more", deck.Cards, deck.Salt, {}, plan, TRevealCheck::WrongLength};
    longer.Cards.push_back(0);
    cases.push_back(longer);
    TCase outOfRange{"a card the exercise does not have", deck.Cards, deck.Salt, {}, plan, TRevealCheck::CardOutOfRange};
    outOfRange.Cards[3] = 10;
    cases.push_back(outOfRange);
    // The same cards would be valid cards of the colours, but were not committed as them.
    cases.push_back({"another exercise", deck.Cards, deck.Salt, {}, TTestPlan{ekEmotions, 25, true}, TRevealCheck::WrongCommitment});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(CheckReveal(commitment, c.Plan, c.Cards, c.Salt, c.Told), c.Check);
    }
}
