#pragma once
// The six exercises and the cycle they share: answer, reveal, end.

#include <array>
#include <cstdint>
#include <string>

#include "results.h"

namespace velarin {

enum TExerciseKind : int {
    ekBlackWhite = 0,
    ekGreyBlackWhite = 1,
    ekColours = 2,
    ekDigits = 3,
    ekFigures = 4,
    ekEmotions = 5,
};
inline constexpr int ExerciseKindCount = 6;

struct TKindInfo {
    std::int32_t Options;   // N, the count DrawCard is asked for
    int RevealMs;           // how long a card stays face up
    const char* WindowClass;
};

inline constexpr std::array<TKindInfo, ExerciseKindCount> Kinds{{
    {2, 500, "TFormTemplate"},
    {3, 500, "TFormSerajaCarta"},
    {8, 500, "TFormCveta"},
    {10, 500, "TFormCifra"},
    {6, 1000, "TFormFigura"},
    {12, 1000, "TFormImocii"},
}};

inline const TKindInfo& KindInfo(TExerciseKind kind) { return Kinds[static_cast<std::size_t>(kind)]; }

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
// after a successful save, so a failed save keeps the run for the next one.
TEndResult EndExercise(TExerciseKind kind, const std::string& resultsPath);

TExerciseCounters Counters(TExerciseKind kind);
void SetCounters(TExerciseKind kind, TExerciseCounters counters);   // tests

} // namespace velarin
