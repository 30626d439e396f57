#pragma once
// Evidence against pure guessing that stays honest however long one plays and
// wherever one stops: a test martingale under guessing. For a fixed share δ of
// the cards "known" beyond chance, each hit of an exercise of K options
// multiplies the likelihood ratio by 1 + δ(K − 1) and each miss by 1 − δ;
// under pure guessing every answer's factor has mean 1, so the product starts
// at 1 and stays a martingale whatever the player chooses to play next. A
// mixture over δ fixed in advance is one too (the mixture is over the hit
// rate above chance, the same for every exercise, so answers of several
// exercises in any order make one martingale), and by Ville's inequality guessing ever
// lifts it to 1/α or more with probability at most α. The mixture depends on
// each exercise's hits and cards only, so the results file's totals and the
// journal's reach the same figure.

#include <span>

#include "core/chance/chance.h"

namespace velarin {

// The mixture likelihood ratio of these scores against guessing: 1 with no
// cards, above 1 when the hits speak against guessing. Parts that are not
// scores (no cards, fewer than 2 options, more hits than cards) are left out.
// Cards not answered of a test count as misses: each lowers the ratio for
// every δ, so counting them never helps.
double AnytimeEvidence(std::span<const TGuessScore> parts);
inline double AnytimeEvidence(const TGuessScore& score) { return AnytimeEvidence(std::span(&score, 1)); }

// The anytime-valid probability of such a score by guessing: 1 / evidence,
// at most 1. Below α it says guessing would reach a score so strong, ever,
// less often than α of the time, however long it played and wherever it stopped.
double AnytimeProbability(std::span<const TGuessScore> parts);
inline double AnytimeProbability(const TGuessScore& score) { return AnytimeProbability(std::span(&score, 1)); }

} // namespace velarin
