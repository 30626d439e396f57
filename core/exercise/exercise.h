#pragma once
// What an exercise's run is made of: the answer's and the end's results, and
// what makes a run a test. The run itself, and what the whole program shares
// between runs, are core/exercise/run.h's.

#include <array>
#include <cstdint>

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

struct TEndResult {
    bool SaveAttempted = false;   // there was a correct answer to save
    TSaveStatus Save;             // Ok when saved or when there was nothing to save
};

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

} // namespace velarin
