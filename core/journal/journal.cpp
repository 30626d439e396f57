// The writer's face (journal.h): the calls a window makes — a run begun, an
// answer, the save begun, the end — kept in memory and handed to the writing
// (journalwriter.cpp), which tries to write everything that waits at each call.
#include "core/journal/journal.h"

#include <chrono>

#include "core/journal/journalwriter.h"

namespace velarin {

using namespace journal_detail;

std::string JournalPathBeside(const std::string& resultsPath)
{
    const auto slash = resultsPath.rfind('/');
    if (slash == std::string::npos)
        return JournalFileName;
    return resultsPath.substr(0, slash + 1) + JournalFileName;
}

std::int64_t JournalNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TJournal::TJournal(std::string path, TJournalOptions options) : Impl(std::make_unique<TImpl>())
{
    Impl->Path = std::move(path);
    Impl->Options = std::move(options);
}

TJournal::~TJournal()
{
    if (Impl->Pending() != 0)
        Flush(Impl->Options.EndWaitMs);
}

TJournal::TRunId TJournal::BeginRun(TExerciseKind kind)
{
    const TRunId id = Impl->NextRun++;
    Impl->Runs[id].Kind = kind;
    // A new window: a journal that could not be used is tried again.
    Impl->Unusable.reset();
    return id;
}

TJournalStatus TJournal::Answer(TRunId run, std::int32_t chosen, std::int32_t drawn, std::int64_t thinkMs,
                                std::int64_t atMs)
{
    const auto found = Impl->Runs.find(run);
    if (found == Impl->Runs.end() || found->second.Ended)
        return Fail(TJournalFailure::SystemError, EINVAL, "run");
    TRunState& state = found->second;
    if (state.Test && (state.Test->Planned < 1 || state.Test->Planned > JournalMaxPlanned
                       || state.Answers >= state.Test->Planned || static_cast<int>(state.Test->Source) > 1))
        return Fail(TJournalFailure::SystemError, EINVAL, "the test's plan");
    ++state.Answers;
    state.Waiting.push_back({state.Answers, atMs, chosen, drawn, thinkMs});
    if (state.Test && state.Answers == state.Test->Planned) {
        // A test's last planned answer is its end: written with it, so that no
        // moment after it finds the test open (read as broken off).
        state.EndWaiting = true;
        state.EndedMs = atMs;
        state.Completed = true;
    }
    return Impl->Write(Impl->Options.AnswerWaitMs);
}

TJournalStatus TJournal::EndRun(TRunId run, bool saved, std::int64_t endedMs)
{
    return EndTest(run, saved, false, endedMs);
}

TJournal::TRunId TJournal::BeginTest(TExerciseKind kind, const TJournalTest& test)
{
    const TRunId id = BeginRun(kind);
    Impl->Runs[id].Test = test;
    return id;
}

TJournalStatus TJournal::EndTest(TRunId run, bool saved, bool completed, std::int64_t endedMs)
{
    const auto found = Impl->Runs.find(run);
    if (found == Impl->Runs.end() || found->second.Ended)
        return Fail(TJournalFailure::SystemError, EINVAL, "run");
    TRunState& state = found->second;
    if (state.Answers == 0) {
        Impl->Runs.erase(found);
        return {};
    }
    state.Ended = true;
    state.EndWaiting = true;
    state.EndedMs = endedMs;
    state.Saved = saved;
    state.SaveUnderway = false;
    state.SaveChange.clear();
    if (state.Test)
        state.Completed = completed;
    return Impl->Write(Impl->Options.EndWaitMs);
}

TJournalStatus TJournal::SaveBegins(TRunId run, bool completed, const TResultsChange& change, std::int64_t endedMs)
{
    const auto found = Impl->Runs.find(run);
    if (found == Impl->Runs.end() || found->second.Ended)
        return Fail(TJournalFailure::SystemError, EINVAL, "run");
    TRunState& state = found->second;
    if (state.Answers == 0)
        return {};
    state.EndWaiting = true;
    state.EndedMs = endedMs;
    if (state.Test)
        state.Completed = completed;
    state.SaveUnderway = true;
    state.SaveChange = change.Before == change.After
                           ? std::string()
                           : FormatResults(change.Before) + "\n" + FormatResults(change.After);
    // On the disk before "Rezult.rzt" is replaced, as the rename will be.
    Impl->SyncNext = true;
    TJournalStatus status = Impl->Write(Impl->Options.EndWaitMs);
    Impl->SyncNext = false;   // not written now: the end's write need not wait for the disk
    return status;
}

TJournalStatus TJournal::Flush(int waitMs)
{
    Impl->Unusable.reset();
    return Impl->Write(waitMs);
}

TJournalClosing TJournal::Close(int waitMs)
{
    TJournalClosing closing;
    if (Impl->Pending() != 0)
        closing.Status = Flush(waitMs);
    closing.LostAnswers = Impl->PendingAnswers();
    Impl->Runs.clear();
    Impl->Close();
    return closing;
}

std::size_t TJournal::Pending() const { return Impl->Pending(); }

const std::string& TJournal::Path() const { return Impl->Path; }

} // namespace velarin
