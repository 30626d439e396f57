/*
 * Counts answers against drawn cards and saves the totals. Free answers go straight into
 * process-wide counters, one pair per kind, while a test counts in its own fields until End adds
 * them there. Both are then saved through EndExercise.
 */
#include "core/exercise/exercise.h"

#include "core/cards/cards.h"

namespace velarin {

namespace {
std::array<TExerciseCounters, ExerciseKindCount> CountersByKind;
}

TAnswerResult AnswerCard(TExerciseKind kind, std::int32_t chosen)
{
    auto& c = CountersByKind[static_cast<std::size_t>(kind)];
    c.Cards = SaturatingAdd(c.Cards, 1);
    TAnswerResult r;
    r.Drawn = DrawCard(KindInfo(kind).Options);
    r.Hit = chosen == r.Drawn;
    if (r.Hit)
        c.Hits = SaturatingAdd(c.Hits, 1);
    r.Hits = c.Hits;
    r.Cards = c.Cards;
    // Widened to 64 bits first: above 21,474,836 hits, the product with 100 would overflow 32.
    r.Percent = c.Cards ? static_cast<std::int32_t>(std::int64_t{c.Hits} * 100 / c.Cards) : 0;
    return r;
}

void EndReveal(TExerciseKind) {}

TEndResult EndExercise(TExerciseKind kind, const std::string& resultsPath)
{
    auto& c = CountersByKind[static_cast<std::size_t>(kind)];
    TEndResult r;
    if (c.Hits == 0)
        return r;
    r.SaveAttempted = true;
    r.Save = SaveRun(resultsPath, kind, c.Hits, c.Cards);
    if (r.Save.Ok)
        c = {};
    return r;
}

TAnswerResult TTestRun::Answer(std::int32_t chosen)
{
    TAnswerResult r;
    r.Drawn = DrawSystemCard(KindInfo(FPlan.Kind).Options);
    r.Hit = chosen == r.Drawn;
    ++FCards;
    if (r.Hit)
        ++FHits;
    r.Hits = FHits;
    r.Cards = FCards;
    r.Percent = static_cast<std::int32_t>(std::int64_t{FHits} * 100 / FCards);
    return r;
}

TEndResult TTestRun::End(const std::string& resultsPath)
{
    if (FEnded)   // a second end would put the test's cards in the file twice
        return {};
    // Set before the save, so a failed one is not repeated here; the cards then wait in the shared
    // counters for a later EndExercise of this kind.
    FEnded = true;
    auto& c = CountersByKind[static_cast<std::size_t>(FPlan.Kind)];
    // Unsaved free cards go out with the test's: 3 of 10 and a test's 7 of 25 save as 10 of 35.
    c.Hits = SaturatingAdd(c.Hits, FHits);
    c.Cards = SaturatingAdd(c.Cards, FCards);
    return EndExercise(FPlan.Kind, resultsPath);
}

TExerciseCounters Counters(TExerciseKind kind) { return CountersByKind[static_cast<std::size_t>(kind)]; }
void SetCounters(TExerciseKind kind, TExerciseCounters counters) { CountersByKind[static_cast<std::size_t>(kind)] = counters; }

} // namespace velarin
