#pragma once
// The exact distribution of the hits of answers added one at a time, and the
// guess range it gives: the pooled guess range up to ExactPoolLimit cards,
// and the journal's envelope, which grows it answer by answer.

#include <cstddef>
#include <vector>

#include "core/chance/chance.h"

namespace velarin {

// The distribution of the hits of some answers: P(X = k) at k for k in
// First … Last, zero (or negligible) outside; P may hold anything there.
struct TPmf {
    std::vector<double> P{1.0};
    std::size_t First = 0, Last = 0;
    std::vector<double> Next;   // the next one is built here, then the two swap
};

// One more answer, guessed right with chance p, added to the distribution:
// P'(k) = P(k)·(1 − p) + P(k − 1)·p. Every term is a sum of positive ones, so
// nothing cancels. Terms below 10⁻³⁰ are dropped, and the tails they leave
// are not worked on: thousands of them cannot move a sum that is compared
// with 2.5 %, and left alone they would sink into subnormal numbers, on
// which the arithmetic is many times slower. At two thousand answers the
// walk took 16 M instructions with every term, 6 M with these left out.
void AddAnswer(TPmf& d, double p);

// The range of a count whose distribution is `d`. A pool can put exactly
// 2.5 % on a side (1/4 · 1/10); sums that close to it are taken as equal to
// it, and such a tie widens the range, whichever way the sum's last bit fell.
TGuessRange RangeOf(const TPmf& d);

} // namespace velarin
