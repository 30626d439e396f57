/*
 * Holds what runs share: the place results are saved to, one pair of counters per kind, and a
 * journal opened on first use. Runs are created with a reference to this object. Answers raise the
 * counters, and EndExercise writes them to the current place and clears them once saved.
 */
#include "core/exercise/play.h"

#include "core/cards/cards.h"
#include "core/exercise/run.h"
#include "core/files/privatefolder.h"

namespace velarin {

TPlay::TPlay(TResultsPlace place, std::string programVersion)
    : FPlace(std::move(place)), FProgramVersion(std::move(programVersion))
{
}

// Whatever the writer still holds is written as it goes.
TPlay::~TPlay() = default;

void TPlay::SetPlace(TResultsPlace place)
{
    if (place == FPlace)
        return;
    FPlace = std::move(place);
    // The old journal lies beside the old path; the next Journal() opens one beside the new. The
    // counters stay, so unsaved hits are saved to the new place.
    FJournal.reset();
}

std::unique_ptr<TRun> TPlay::StartExercise(TExerciseKind kind) { return std::make_unique<TRun>(*this, kind, std::nullopt); }

std::unique_ptr<TRun> TPlay::StartTest(const TTestPlan& plan) { return std::make_unique<TRun>(*this, plan.Kind, plan); }

TExerciseCounters& TPlay::CountersOf(TExerciseKind kind) { return FCounters[static_cast<std::size_t>(kind)]; }

TExerciseCounters TPlay::Counters(TExerciseKind kind) const { return FCounters[static_cast<std::size_t>(kind)]; }

void TPlay::SetCounters(TExerciseKind kind, TExerciseCounters counters) { CountersOf(kind) = counters; }

// The reference holds only until CloseJournal or a SetPlace to a different place, both of which
// destroy the journal.
TJournal& TPlay::Journal()
{
    if (!FJournal) {
        // The folder may be the user's data folder that no save has made yet.
        PrepareFolder();
        TJournalOptions options;
        options.ResultsPath = FPlace.Path;
        options.ProgramVersion = FProgramVersion;
        options.PrivateFolder = FPlace.PrivateFolder;
        FJournal = std::make_unique<TJournal>(JournalPathBeside(FPlace.Path), std::move(options));
    }
    return *FJournal;
}

TJournalClosing TPlay::CloseJournal(int waitMs)
{
    if (!FJournal)
        return {};
    TJournalClosing closing = FJournal->Close(waitMs);
    // The path is read from the journal itself, so this has to come before the reset.
    if (closing.Status.Path.empty())
        closing.Status.Path = FJournal->Path();
    FJournal.reset();
    return closing;
}

// 0 is also the result for a place that is not private, where nothing is created.
int TPlay::PrepareFolder() const { return FPlace.PrivateFolder ? CreatePrivateFolderFor(FPlace.Path) : 0; }

TAnswerResult TPlay::AnswerCard(TExerciseKind kind, std::int32_t chosen)
{
    TExerciseCounters& c = CountersOf(kind);
    c.Cards = SaturatingAdd(c.Cards, 1);
    TAnswerResult r;
    r.Drawn = DrawCard(KindInfo(kind).Options);
    r.Hit = chosen == r.Drawn;
    if (r.Hit)
        c.Hits = SaturatingAdd(c.Hits, 1);
    r.Hits = c.Hits;
    r.Cards = c.Cards;
    r.Percent = c.Cards ? static_cast<std::int32_t>(std::int64_t{c.Hits} * 100 / c.Cards) : 0;
    return r;
}

TEndResult TPlay::EndExercise(TExerciseKind kind)
{
    TExerciseCounters& c = CountersOf(kind);
    TEndResult r;
    // Without a hit nothing is saved and the misses stay counted: four misses now and one hit
    // later are saved as 1 of 5.
    if (c.Hits == 0)
        return r;
    r.SaveAttempted = true;
    r.Save = SaveRun(FPlace.Path, kind, c.Hits, c.Cards);
    if (r.Save.Ok)
        c = {};
    return r;
}

} // namespace velarin
