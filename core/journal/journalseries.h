#pragma once
// What the journal window shows, computed from the journal's history for one
// choice (one exercise, or all of them): the runs against what guessing gives,
// the running sum of hits above chance with its envelope, and the totals.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/chance/chance.h"
#include "core/journal/journalhistory.h"
#include "core/cards/kinds.h"

namespace velarin {

// One exercise, or every one (empty).
using TJournalChoice = std::optional<TExerciseKind>;

bool InChoice(const TJournalRun& run, TJournalChoice choice);

// TGuessRange, GuessRange and PooledGuessRange are chance.h's.

struct TRunPoint {
    std::uint32_t Run = 0;          // index into the history's runs
    std::int64_t StartedMs = 0;
    std::int32_t Cards = 0, Hits = 0, Options = 0;
    double Percent = 0;             // the run's hits
    double Low = 0, High = 0;       // the guess range, in percent of the run's cards
    double Chance = 0;              // 100 / Options
    double Running = 0;             // all hits of the choice so far, in percent
    TRunEnd End = TRunEnd::Open;
};
// The runs of the choice, oldest first.
std::vector<TRunPoint> RunSeries(const TJournalHistory& history, TJournalChoice choice);

// The cumulative sum of (hit − 1/N) over the answers of the choice in the
// order they were given (element i is after i + 1 answers), and the exercise
// of each answer, from which the envelope is worked out where it is drawn.
struct TExcessSeries {
    std::vector<double> Sum;
    std::vector<std::uint8_t> Kinds;
    std::int64_t Hits = 0;          // over every answer
    double Expected = 0;            // the hits guessing gives on average, over every answer
    TGuessRange Range;              // the guess range of the hits after the last answer
    double Low = 0, High = 0;       // the extent of the sum and of the last envelope, 0 included
};
TExcessSeries ExcessSeries(const TJournalHistory& history, TJournalChoice choice);

// One pixel column of the sum: the answers First … Last (0-based, inclusive)
// with the true least and greatest sum among them, in the order they came,
// and the envelope after the last of them: the guess range of the hits less
// the hits guessing gives on average, so that the sum lies above Upper
// exactly when guessing does as well at most 2.5 % of the time.
struct TExcessColumn {
    std::int64_t First = 0, Last = 0;
    double Min = 0, Max = 0;
    bool MinFirst = true;           // the least came before the greatest
    double Lower = 0, Upper = 0;
};
// At most `columns` columns, each answer in exactly one; one column an answer
// when there are no more answers than columns.
std::vector<TExcessColumn> DecimateExcess(const TExcessSeries& series, int columns);

struct TChoiceTotals {
    std::int64_t Answers = 0, Hits = 0;
    TChance Chance;                 // pooled over the kinds; its Expected is the hits guessing gives
    std::int64_t InResults = 0;     // answers that "Rezult.rzt" holds
    std::int64_t NeverEnded = 0;    // answers of runs never ended
    // Answers the program was saving when it stopped (with those its
    // counters held for that save): "Rezult.rzt" may or may not hold them.
    std::int64_t SaveUnknown = 0;
    std::int64_t NotCarried = 0;    // answers of runs ended unsaved whose cards no later save took
    // Answers of runs ended unsaved before the journal kept the program's
    // starts: whether a later save took their cards is not known.
    std::int64_t Unplaced = 0;
    std::int64_t Runs = 0;
};
// A run ended without a save keeps its cards in the kind's counters, and the
// next save of that kind in the same start of the program takes them in; the
// counters die with the program, so a run never ended (the program closed
// or died while it was open) is not in the file, nor are the cards the
// counters still held then.
TChoiceTotals ChoiceTotals(const TJournalHistory& history, TJournalChoice choice);

// The tests of the journal (runs with a planned length), oldest first. A
// test not completed (broken off, or never ended) counts with its unanswered
// cards as misses: stopping early can never help it. A test's row whose
// answers are all gone is one with every card a miss, in its place by time;
// tests the journal began whose rows are gone come last (Missing), their
// time not known (StartedMs 0).
inline constexpr std::uint32_t NoTestRun = UINT32_MAX;
struct TTestRow {
    std::uint32_t Run = 0;          // index into the history's runs; NoTestRun for a test without answers there
    std::int64_t StartedMs = 0;
    TExerciseKind Kind = ekBlackWhite;
    std::int32_t Planned = 0, Answered = 0, Hits = 0;
    bool Feedback = true;
    bool Completed = false;
    // Begun, by the journal's own count of the tests it began, but its row is
    // gone (deleted by hand): every planned card a miss.
    bool Missing = false;
    // Cards of this test answered in an earlier journal file, which the
    // program left when the file was replaced; Planned is what remained.
    std::int32_t Continued = 0;
    TTestJudgement Judgement;       // Hits of Planned
};
std::vector<TTestRow> TestRows(const TJournalHistory& history);

// Every test started, pooled: hits of the planned cards, exact up to
// ExactPoolLimit cards (the approximation beyond, and Chance says so).
// Nobody fixes how many tests there will be, so the figure of luck the window
// gives for them together is Anytime, which holds however many are played
// and after whichever one the player stops; Chance's fixed-length figure
// would not.
struct TTestsTotals {
    std::int64_t Tests = 0, BrokenOff = 0;
    std::int64_t Missing = 0;       // begun, but gone from the journal: all misses
    std::int64_t Planned = 0, Hits = 0;
    TChance Chance;
    TGuessRange Range;
    double Anytime = 1;             // AnytimeProbability over the planned cards
};
TTestsTotals CombineTests(std::span<const TTestRow> tests);

} // namespace velarin
