#include "core/exercise/run.h"

#include <system_error>

#include "core/cards/cards.h"
#include "core/exercise/play.h"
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

} // namespace velarin
