#pragma once
// The sender's commitment to a together-test's cards. All the cards are
// drawn from the system's random source before the first one is shown,
// with a random salt; the commitment, a hash of both, goes to the receiver
// before its first answer, and the cards and salt at the end. The receiver
// then checks that they are the ones committed to and the ones it was told
// on the way, so a sender cannot change a card once it has seen an answer.
//
// The hash is BLAKE2b-256 from libsodium (crypto_generichash): a keyless
// hash with no length extension, from the same library that will seal the
// channel. The salt keeps the commitment from giving the cards away (a
// few cards of a few options could otherwise be found by trying them all).

#include <optional>
#include <span>
#include <vector>

#include "core/together/messages.h"

namespace velarin {

struct TDeck {
    TTestPlan Plan;
    std::vector<std::uint8_t> Cards;   // Plan.Length cards, each below the kind's options
    TSalt Salt{};
};

// Every card of the plan (DrawSystemCard) and the salt (libsodium's
// randombytes_buf, the system's getrandom underneath). Throws
// std::system_error when the system gives no random bytes.
TDeck DrawDeck(const TTestPlan& plan);

// The commitment to these cards of this exercise with this salt.
TDigest Commit(TExerciseKind kind, std::span<const std::uint8_t> cards, const TSalt& salt);
inline TDigest Commit(const TDeck& deck) { return Commit(deck.Plan.Kind, deck.Cards, deck.Salt); }

enum class TRevealCheck {
    Ok,
    WrongLength,       // not as many cards as planned
    CardOutOfRange,    // a card the exercise does not have
    WrongCommitment,   // not the cards (or salt) committed to
    ToldCardDiffers,   // a card told after its answer is not the one revealed
};

// The reveal's cards and salt against the commitment and the plan, and
// against `told`: the card told after each answer, empty where none was.
TRevealCheck CheckReveal(const TDigest& commitment, const TTestPlan& plan, std::span<const std::uint8_t> cards,
                         const TSalt& salt, std::span<const std::optional<std::int32_t>> told);

} // namespace velarin
