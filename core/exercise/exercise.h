#pragma once
// The six exercises and the cycle they share: answer, reveal, end.

#include <array>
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

// A test: a run of one exercise whose length is fixed before its first
// card, its cards drawn from the system's random source, judged at its end.
inline constexpr std::int32_t TestMinLength = 5;
inline constexpr std::int32_t TestMaxLength = 1000;
// The lengths offered first; any from TestMinLength to TestMaxLength may be chosen.
inline constexpr std::array<std::int32_t, 6> TestLengths = {10, 24, 25, 50, 100, 200};

struct TTestPlan {
    TExerciseKind Kind = ekBlackWhite;
    std::int32_t Length = 25;
    bool Feedback = true;   // each card shown after its answer; otherwise only the score at the end
};

// One test's score. Its answers do not touch the kind's counters; its end
// hands its cards to them and ends the exercise as N1 does (EndExercise), so
// an ended test is an ended run of its exercise in "Rezult.rzt".
class TTestRun {
public:
    explicit TTestRun(TTestPlan plan) : FPlan(plan) {}

    const TTestPlan& Plan() const { return FPlan; }
    std::int32_t Hits() const { return FHits; }
    std::int32_t Cards() const { return FCards; }
    bool Complete() const { return FCards >= FPlan.Length; }
    bool Ended() const { return FEnded; }

    // One answer; the card from DrawSystemCard. Not to be called once
    // Complete() or Ended(). Percent as AnswerCard gives it.
    TAnswerResult Answer(std::int32_t chosen);
    // Completed or broken off: the test's hits and cards go into the kind's
    // counters and the exercise is ended with them (EndExercise). Once: a
    // second call does nothing.
    TEndResult End(const std::string& resultsPath);

private:
    TTestPlan FPlan;
    std::int32_t FHits = 0, FCards = 0;
    bool FEnded = false;
};

TExerciseCounters Counters(TExerciseKind kind);
void SetCounters(TExerciseKind kind, TExerciseCounters counters);   // tests

} // namespace velarin
