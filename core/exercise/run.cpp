#include "core/exercise/run.h"

#include <system_error>

#include "core/cards/cards.h"
#include "core/files/privatefolder.h"

namespace velarin {

TRun::TRun(TPlay& play, TExerciseKind kind, std::optional<TTestPlan> test)
    : FPlay(play), FKind(kind), FTest(std::move(test))
{
}

std::int32_t TRun::Hits() const { return FTest ? FHits : FPlay.Counters(FKind).Hits; }

std::int32_t TRun::Cards() const { return FTest ? FCards : FPlay.Counters(FKind).Cards; }

bool TRun::Complete() const { return FTest && FCards >= FTest->Length; }

bool TRun::HasHits() const { return FPlay.Counters(FKind).Hits != 0 || (FTest && FHits != 0); }

TRunAnswer TRun::AnswerCard(std::int32_t chosen, std::int64_t thinkMs)
{
    TRunAnswer a;
    if (!FTest) {
        a.Score = FPlay.AnswerCard(FKind, chosen);
    } else {
        try {
            a.Score.Drawn = DrawSystemCard(KindInfo(FKind).Options);
        } catch (const std::system_error&) {
            a.NoCard = true;   // never drawn: nothing counted
            return a;
        }
        a.Score.Hit = chosen == a.Score.Drawn;
        ++FCards;
        if (a.Score.Hit)
            ++FHits;
        a.Score.Hits = FHits;
        a.Score.Cards = FCards;
        a.Score.Percent = static_cast<std::int32_t>(std::int64_t{FHits} * 100 / FCards);
    }
    TJournal& journal = FPlay.Journal();
    if (FJournalRun == 0)
        FJournalRun = FTest ? journal.BeginTest(FKind, {FTest->Length, TCardSource::System, FTest->Feedback})
                            : journal.BeginRun(FKind);
    a.Journal = journal.Answer(FJournalRun, chosen, a.Score.Drawn, thinkMs);
    return a;
}

TRunEnding TRun::EndExercise()
{
    TRunEnding e;
    e.ResultsPath = FPlay.Place().Path;
    if (FEnded)   // a second end would put a test's cards in the file twice
        return e;
    FEnded = true;
    const bool completed = Complete();
    TExerciseCounters& counters = FPlay.CountersOf(FKind);
    if (FTest) {
        // Its cards join the kind's, whatever becomes of the save.
        counters.Hits = SaturatingAdd(counters.Hits, FHits);
        counters.Cards = SaturatingAdd(counters.Cards, FCards);
    }
    // Only a run that will be saved makes the user's data folder.
    const bool toSave = counters.Hits != 0;
    const int folderError = toSave ? FPlay.PrepareFolder() : 0;
    TJournal* journal = FJournalRun != 0 ? &FPlay.Journal() : nullptr;
    e.InJournal = journal != nullptr;
    TJournalStatus saving;
    if (folderError == FolderNotPrivate) {
        e.SharedFolder = true;
        e.SaveAttempted = true;
        e.Save.Ok = false;
    } else {
        if (toSave && journal) {
            // First the journal notes what the save is about to make of the
            // file, so that a program killed at any moment of the save
            // leaves a journal that tells by the file whether it happened.
            TResultsChange change;
            change.Before = LoadResults(FPlay.Place().Path);
            change.After = MergeRun(change.Before, FKind, counters.Hits, counters.Cards);
            saving = journal->SaveBegins(FJournalRun, completed, change);
        }
        const TEndResult r = FPlay.EndExercise(FKind);
        e.SaveAttempted = r.SaveAttempted;
        e.Save = r.Save;
        if (e.SaveAttempted && !e.Save.Ok && folderError != 0)
            e.Save.Error = folderError;   // why the folder is missing, not that it is
    }
    e.Saved = e.SaveAttempted && e.Save.Ok;
    if (journal) {
        e.Journal = FTest ? journal->EndTest(FJournalRun, e.Saved, completed) : journal->EndRun(FJournalRun, e.Saved);
        if (e.Journal.DamagedAs.empty())
            e.Journal.DamagedAs = saving.DamagedAs;   // set aside by the first of the two writes
    }
    return e;
}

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
    FJournal.reset();
}

std::unique_ptr<TRun> TPlay::StartExercise(TExerciseKind kind) { return std::make_unique<TRun>(*this, kind, std::nullopt); }

std::unique_ptr<TRun> TPlay::StartTest(const TTestPlan& plan) { return std::make_unique<TRun>(*this, plan.Kind, plan); }

TExerciseCounters& TPlay::CountersOf(TExerciseKind kind) { return FCounters[static_cast<std::size_t>(kind)]; }

TExerciseCounters TPlay::Counters(TExerciseKind kind) const { return FCounters[static_cast<std::size_t>(kind)]; }

void TPlay::SetCounters(TExerciseKind kind, TExerciseCounters counters) { CountersOf(kind) = counters; }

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
    if (closing.Status.Path.empty())
        closing.Status.Path = FJournal->Path();
    FJournal.reset();
    return closing;
}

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
    if (c.Hits == 0)
        return r;
    r.SaveAttempted = true;
    r.Save = SaveRun(FPlace.Path, kind, c.Hits, c.Cards);
    if (r.Save.Ok)
        c = {};
    return r;
}

} // namespace velarin
