#pragma once
// What the whole program shares while it runs: each exercise's two counters
// (they outlive the windows that update them, and every window of a kind
// adds to the same two), the place of "Rezult.rzt", and the journal writer
// beside it. The frame owns one and hands it to the windows; a test of the
// program makes its own. The cards come from the one generator of
// core/cards (SeedCards, DrawCard) and, for a test, the system's source.

#include <memory>
#include <string>

#include "core/exercise/exercise.h"
#include "core/journal/journal.h"

namespace velarin {

class TRun;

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

    // The spec's two steps on a kind's counters. AnswerCard: one more card,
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
