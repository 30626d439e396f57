/*
 * Draws a test's cards with a salt, hashes them into a commitment, and later checks revealed cards
 * against it. DrawDeck and Commit serve the side that holds the cards; CheckReveal runs the same
 * Commit over the revealed values, so both sides must hash identical bytes in identical order.
 */
#include "core/together/commitment.h"

#include <stdexcept>
#include <string_view>

#include <sodium.h>

#include "core/cards/cards.h"

namespace velarin {

namespace {

// Keeps this hash apart from any other the program may take of similar bytes.
constexpr std::string_view Domain{"velarin together commitment", sizeof "velarin together commitment"};

void StartSodium()
{
    // sodium_init returns 1 when the library is already running, so only a negative result is a
    // failure and repeated calls do no harm.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
}

} // namespace

TDeck DrawDeck(const TTestPlan& plan)
{
    StartSodium();
    TDeck deck{plan, {}, {}};
    const std::int32_t options = KindInfo(plan.Kind).Options;
    deck.Cards.reserve(static_cast<std::size_t>(plan.Length));
    for (std::int32_t i = 0; i < plan.Length; ++i)
        deck.Cards.push_back(static_cast<std::uint8_t>(DrawSystemCard(options)));
    randombytes_buf(deck.Salt.data(), deck.Salt.size());
    return deck;
}

TDigest Commit(TExerciseKind kind, std::span<const std::uint8_t> cards, const TSalt& salt)
{
    StartSodium();
    // Every field of fixed size but the cards, whose count comes before them.
    const std::uint8_t head[] = {TogetherProtocolVersion, static_cast<std::uint8_t>(kind),
                                 static_cast<std::uint8_t>(cards.size() >> 8), static_cast<std::uint8_t>(cards.size())};
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, std::tuple_size_v<TDigest>);
    // The length of Domain includes the terminating zero byte, which is therefore part of the
    // hash.
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(Domain.data()), Domain.size());
    // The count goes high byte first: 260 cards give 1, 4.
    crypto_generichash_update(&state, head, sizeof head);
    crypto_generichash_update(&state, cards.data(), cards.size());
    crypto_generichash_update(&state, salt.data(), salt.size());
    TDigest digest{};
    crypto_generichash_final(&state, digest.data(), digest.size());
    return digest;
}

TRevealCheck CheckReveal(const TDigest& commitment, const TTestPlan& plan, std::span<const std::uint8_t> cards,
                         const TSalt& salt, std::span<const std::optional<std::int32_t>> told)
{
    // The tests run in order and the first failure is the answer. This one also keeps cards[i] in
    // range in the last loop; `told` may be shorter than the cards.
    if (cards.size() != static_cast<std::size_t>(plan.Length) || told.size() > cards.size())
        return TRevealCheck::WrongLength;
    const std::int32_t options = KindInfo(plan.Kind).Options;
    for (const std::uint8_t card : cards)
        if (card >= options)
            return TRevealCheck::CardOutOfRange;
    // Both digests are public; the library's compare is used all the same.
    const TDigest digest = Commit(plan.Kind, cards, salt);
    if (sodium_memcmp(digest.data(), commitment.data(), digest.size()) != 0)
        return TRevealCheck::WrongCommitment;
    for (std::size_t i = 0; i < told.size(); ++i)
        if (told[i] && *told[i] != cards[i])
            return TRevealCheck::ToldCardDiffers;
    return TRevealCheck::Ok;
}

} // namespace velarin
