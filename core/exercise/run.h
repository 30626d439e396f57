#pragma once
// One window's run, an exercise's or a test's, behind one face: the window
// forwards each click to AnswerCard and the end to EndExercise, and shows
// what they return. What those steps must do together happens here: the
// card drawn from the run's source, the score, the journal written before
// the click is done, and at the end the save of "Rezult.rzt" and the
// journal's end in an order that no kill of the program can leave telling
// two stories (the journal notes what the save is about to write first).
//
// An exercise's run scores on its kind's counters, shared with every window
// of the kind (TPlay). A test's run keeps a score of its own, drawn from the
// system's random source; its end hands its cards to the kind's counters and
// ends the exercise as an exercise's end does, so an ended test is an ended
// run of its exercise in "Rezult.rzt". In the journal a run is one run
// whatever happens to the file: its writer goes on with it in a file that
// replaced the one it began in.
//
// What runs share is the play (TPlay): each exercise's two counters (they
// outlive the windows that update them, and every window of a kind adds to
// the same two), the place of "Rezult.rzt", and the journal writer beside
// it. The frame owns one and hands it to the windows; a test of the program
// makes its own. The cards come from the one generator of core/cards
// (SeedCards, DrawCard) and, for a test, the system's source.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/exercise/exercise.h"
#include "core/journal/journal.h"

namespace velarin {

class TPlay;

struct TRunAnswer {
    TAnswerResult Score;
    // The answer's write into the journal (it may only wait for another copy).
    TJournalStatus Journal;
    // A test's card could not be drawn (the system gave no random number):
    // nothing was counted or written, Score is empty.
    bool NoCard = false;
};

struct TRunEnding {
    bool SaveAttempted = false;   // there was a correct answer to save
    // Ok when saved or when there was nothing to save. When the folder could
    // not be made, Error is why (its errno), not that the file is missing.
    TSaveStatus Save;
    // The data folder is another user's, or others may write to it: nothing
    // was written there, and the run stays in the counters as after any
    // failed save (Save not Ok).
    bool SharedFolder = false;
    // "Rezult.rzt" was replaced with the run in it.
    bool Saved = false;
    // Where "Rezult.rzt" is (or would have been), for the words about it.
    std::string ResultsPath;
    // Whether the run was in the journal, and how its end went there; a
    // journal set aside by either of the end's two writes is in DamagedAs.
    bool InJournal = false;
    TJournalStatus Journal;
};

class TRun {
public:
    TRun(TPlay& play, TExerciseKind kind, std::optional<TTestPlan> test);
    TRun(const TRun&) = delete;
    TRun& operator=(const TRun&) = delete;

    TExerciseKind Kind() const { return FKind; }
    // The plan when this run is a test; null for an exercise.
    const TTestPlan* Plan() const { return FTest ? &*FTest : nullptr; }
    // A test's own score; for an exercise, its kind's counters.
    std::int32_t Hits() const;
    std::int32_t Cards() const;
    // A test whose last planned card is answered; it takes no more.
    bool Complete() const;
    bool Ended() const { return FEnded; }
    // Whether ending it now would write "Rezult.rzt" (a correct answer to save).
    bool HasHits() const;

    // One answer: the card drawn and scored, the journal written. `thinkMs`
    // is how long the user thought. Not to be called once Complete() or Ended().
    TRunAnswer AnswerCard(std::int32_t chosen, std::int64_t thinkMs);
    // The reveal's end: the card is face down again. No counter changes.
    void EndReveal() const {}
    // The end "Завершение упражнения" makes, or a test's last card: saved by
    // the usual rule, the journal told (a test completed or broken off). Once:
    // a second call does nothing.
    TRunEnding EndExercise();

private:
    TPlay& FPlay;
    TExerciseKind FKind;
    std::optional<TTestPlan> FTest;
    std::int32_t FHits = 0, FCards = 0;   // a test's own
    TJournal::TRunId FJournalRun = 0;     // none until the first answer
    bool FEnded = false;
};

// Where "Rezult.rzt" is, and whether its folder is the user's data folder:
// then it is made private before the first write there, and a folder that
// is another user's, or that others may write to, is not written to at all.
struct TResultsPlace {
    std::string Path;
    bool PrivateFolder = false;
    bool operator==(const TResultsPlace&) const = default;
};

class TPlay {
public:
    explicit TPlay(TResultsPlace place, std::string programVersion = {});
    ~TPlay();
    TPlay(const TPlay&) = delete;
    TPlay& operator=(const TPlay&) = delete;

    const TResultsPlace& Place() const { return FPlace; }
    // Moves the results file (and the journal beside it, made anew at its
    // next use after whatever the old one holds is written).
    void SetPlace(TResultsPlace place);

    // A new run of `kind` in a window, or a test by `plan`. Nothing is
    // written before its first answer.
    std::unique_ptr<TRun> StartExercise(TExerciseKind kind);
    std::unique_ptr<TRun> StartTest(const TTestPlan& plan);

    TExerciseCounters Counters(TExerciseKind kind) const;
    // Tests of the program: a kind's counters as if runs had left them so.
    void SetCounters(TExerciseKind kind, TExerciseCounters counters);

    // The writer of the journal beside "Rezult.rzt", made at its first use
    // (never at start-up) after the folder is prepared.
    TJournal& Journal();
    // The writer if it has been made; null otherwise.
    TJournal* JournalIfMade() const { return FJournal.get(); }
    // The writer gone after its last write; the next use makes a new one.
    void ResetJournal() { FJournal.reset(); }
    // At exit: the writer's last write, waiting up to `waitMs` for another
    // copy; what could not be written is dropped. Nothing when never made.
    TJournalClosing CloseJournal(int waitMs);

    // Before the first write into the results' folder: the data folder made
    // (mode 0700). 0, the errno of the folder that could not be made, or
    // FolderNotPrivate for one that must not be written to.
    int PrepareFolder() const;

    // The two steps on a kind's counters. AnswerCard: one more card,
    // drawn from the process's generator, scored against `chosen`.
    TAnswerResult AnswerCard(TExerciseKind kind, std::int32_t chosen);
    // EndExercise: the kind's run saved into "Rezult.rzt" when it has a
    // correct answer; the counters go back to 0 only after a successful save,
    // so a failed save keeps the run for the next one. A save that replaced
    // the file is successful even when its folder's sync then failed
    // (Save.UnsyncedFolder): the run is in the file, and keeping it would add
    // it to the totals a second time.
    TEndResult EndExercise(TExerciseKind kind);

private:
    friend class TRun;
    TExerciseCounters& CountersOf(TExerciseKind kind);

    TResultsPlace FPlace;
    std::string FProgramVersion;
    std::array<TExerciseCounters, ExerciseKindCount> FCounters {};
    std::unique_ptr<TJournal> FJournal;
};

} // namespace velarin
