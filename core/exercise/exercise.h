#pragma once
// The six exercises and the cycle they share: answer, reveal, end.

#include <cstdint>
#include <string>

#include "core/cards/kinds.h"
#include "core/results/results.h"

namespace velarin {

// Per kind, for the whole process: they outlive the windows that update them.
struct TExerciseCounters {
    std::int32_t Hits = 0;
    std::int32_t Cards = 0;
};

struct TAnswerResult {
    std::int32_t Drawn = 0;
    bool Hit = false;
    std::int32_t Hits = 0;
    std::int32_t Cards = 0;
    std::int32_t Percent = 0;   // Hits × 100 / Cards; meaningful only when Hits > 0
};

TAnswerResult AnswerCard(TExerciseKind kind, std::int32_t chosen);
// The window's own step when its reveal timer fires; no counter changes.
void EndReveal(TExerciseKind kind);

struct TEndResult {
    bool SaveAttempted = false;   // there was a correct answer to save
    TSaveStatus Save;             // Ok when saved or when there was nothing to save
};
// Saves the run when it has a correct answer; the counters go back to 0 only
// after a successful save, so a failed save keeps the run for the next one. A
// save that replaced the file is successful even when its folder's sync then
// failed (Save.UnsyncedFolder): the run is in the file, and keeping it would
// add it to the totals a second time.
TEndResult EndExercise(TExerciseKind kind, const std::string& resultsPath);

TExerciseCounters Counters(TExerciseKind kind);
void SetCounters(TExerciseKind kind, TExerciseCounters counters);   // tests

} // namespace velarin
