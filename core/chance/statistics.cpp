/*
 * Turns the saved results table into the chart's percentages; the overall value is weighted by
 * cards: 1 of 2 and 9 of 10 make 10 of 12, so 83, not the mean 70.
 */
#include "core/chance/statistics.h"

namespace velarin {

namespace {
double Percent(std::int64_t hits, std::int64_t cards)
{
    // Integer division drops the fraction before the conversion: 2 of 3 gives 66.0.
    return cards != 0 ? static_cast<double>(hits * 100 / cards) : 0.0;
}
}

TStatistics ComputeStatistics(const TResultsTable& table)
{
    TStatistics s;
    std::int64_t lastHits = 0, lastCards = 0, totalHits = 0, totalCards = 0;
    for (int k = 0; k < ExerciseKindCount; ++k) {
        const std::int64_t lh = table[Slot(k, LastHits)], lc = table[Slot(k, LastCards)];
        const std::int64_t th = table[Slot(k, TotalHits)], tc = table[Slot(k, TotalCards)];
        if (lc != 0) { lastHits += lh; lastCards += lc; }
        if (tc != 0) { totalHits += th; totalCards += tc; }
        s.Last[k] = Percent(lh, lc);
        s.Average[k] = Percent(th, tc);
    }
    s.Last[OverallCategory] = Percent(lastHits, lastCards);
    s.Average[OverallCategory] = Percent(totalHits, totalCards);
    return s;
}

} // namespace velarin
