#include "core/journal/journalhistory.h"
#include "core/journal/journalread.h"

#include <algorithm>
#include <memory>


namespace velarin {

namespace {

// Every statement here is made of constants: nothing from outside reaches the SQL.
// Which start of the program wrote a run is known from version 2 on, tests from 3 on.
enum TRunColumn { rcId, rcKind, rcStarted, rcEnded, rcSaved, rcStartMs, rcPid, rcPlanned, rcSource, rcFeedback,
                  rcCompleted, rcSound };
const std::string& RunsQuery(int version)
{
    const auto query = [](int v, const char* starts, const char* tests) {
        return std::string("SELECT id, kind, started_ms, ended_ms, saved, ") + starts + ", " + tests + ", "
               + SoundRunSql(v) + " FROM runs ORDER BY started_ms, id";
    };
    static const std::string queries[3] = {
        query(1, "NULL, NULL", "NULL, 0, NULL, NULL"),
        query(2, "start_ms, pid", "NULL, 0, NULL, NULL"),
        query(3, "start_ms, pid", "planned, source, feedback, completed"),
    };
    return queries[std::clamp(version, 1, 3) - 1];
}
// In key order, which is how the file stores them: no sort inside SQLite.
const std::string& AnswersQuery()
{
    static const std::string query = "SELECT run, at_ms, chosen, drawn, number FROM answers";
    return query;
}

bool HasTable(TSqliteDb& db, const char* name)
{
    TSqliteStatement q(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    q.Bind(1, std::string(name));
    return q.Step() && q.Int(0) > 0;
}

// The answers are the bulk of the journal (a million rows and more).
void ReadAnswers(TSqliteDb& db, TJournalHistory& h, const std::vector<std::int64_t>& idsByIndex)
{
    // Counted first (SQLite counts a tree's cells without reading its rows):
    // grown by doubling, a million answers would touch twice their memory.
    const std::int64_t stored = db.QueryInt("SELECT count(*) FROM answers");
    h.Answers.reserve(static_cast<std::size_t>(std::max<std::int64_t>(stored, 0)));
    TSqliteStatement q(db, AnswersQuery().c_str());

    // Run ids to indices: ids are usually 1 … n, so a table does; a sparse
    // set of ids falls back to a search.
    std::vector<std::pair<std::int64_t, std::uint32_t>> byId;
    byId.reserve(idsByIndex.size());
    for (std::size_t i = 0; i < idsByIndex.size(); ++i)
        byId.push_back({idsByIndex[i], static_cast<std::uint32_t>(i)});
    std::sort(byId.begin(), byId.end());
    const std::int64_t maxId = byId.empty() ? 0 : byId.back().first;
    const bool dense = !byId.empty() && byId.front().first >= 0 && maxId < std::int64_t{4} * static_cast<std::int64_t>(byId.size()) + 64;
    constexpr std::uint32_t NoRun = UINT32_MAX;
    std::vector<std::uint32_t> table;
    if (dense) {
        table.assign(static_cast<std::size_t>(maxId) + 1, NoRun);
        for (const auto& [id, index] : byId)
            table[static_cast<std::size_t>(id)] = index;
    }
    const auto indexOf = [&](std::int64_t id) -> std::uint32_t {
        if (dense)
            return id >= 0 && id <= maxId ? table[static_cast<std::size_t>(id)] : NoRun;
        const auto it = std::lower_bound(byId.begin(), byId.end(), std::pair{id, std::uint32_t{0}});
        return it != byId.end() && it->first == id ? it->second : NoRun;
    };

    while (q.Step()) {
        const std::uint32_t run = q.IsInteger(0) ? indexOf(q.Int64(0)) : NoRun;
        if (run == NoRun)
            continue;   // of no run, or of one left out
        TJournalRun& r = h.Runs[run];
        const std::int64_t chosen = q.Int64(2), drawn = q.Int64(3);
        if (!SoundAnswer(q, 4, 2, 3, r.Kind) || (r.Test && q.Int64(4) > r.Test->Planned))
            continue;
        const bool hit = chosen == drawn;
        h.Answers.push_back({q.Int64(1), run, hit});
        ++r.Cards;
        r.Hits += hit;
    }
    h.LeftOut += stored - static_cast<std::int64_t>(h.Answers.size());

    // Stored by run and number; shown in the order they were given. Runs of
    // one program follow each other, so a sort is rarely needed; the stable
    // one keeps each run's own order among equal times.
    const auto byTime = [](const TJournalAnswer& a, const TJournalAnswer& b) { return a.AtMs < b.AtMs; };
    if (!std::is_sorted(h.Answers.begin(), h.Answers.end(), byTime))
        std::stable_sort(h.Answers.begin(), h.Answers.end(), byTime);
}

// Runs that have no answer are left out; the answers' run indices follow.
void DropEmptyRuns(TJournalHistory& h)
{
    std::vector<std::uint32_t> newIndex(h.Runs.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < h.Runs.size(); ++i) {
        newIndex[i] = static_cast<std::uint32_t>(kept);
        if (h.Runs[i].Cards > 0)
            h.Runs[kept++] = h.Runs[i];
    }
    if (kept == h.Runs.size())
        return;
    h.Runs.resize(kept);
    for (TJournalAnswer& a : h.Answers)
        a.Run = newIndex[a.Run];
}

// Every run and every answer, in one snapshot of the database.
void ReadHistory(TSqliteDb& db, TJournalHistory& h)
{
    // A file made but not yet given its tables holds no answers.
    if (!HasTable(db, "runs") || !HasTable(db, "answers"))
        return;
    // One snapshot for both tables, even while another copy writes.
    db.Exec("BEGIN");
    std::vector<std::int64_t> ids;
    TSqliteStatement runs(db, RunsQuery(static_cast<int>(db.QueryInt("PRAGMA user_version"))).c_str());
    while (runs.Step()) {
        if (runs.Int(rcSound) == 0) {
            ++h.LeftOut;   // a kind that is no exercise of this program, a test out of rule, …
            continue;
        }
        TJournalRun r;
        r.Id = runs.Int64(rcId);
        r.Kind = static_cast<TExerciseKind>(runs.Int(rcKind));
        r.StartedMs = runs.Int64(rcStarted);
        if (!runs.IsNull(rcEnded))
            r.EndedMs = runs.Int64(rcEnded);
        r.Saved = runs.Int(rcSaved) != 0;
        if (!runs.IsNull(rcStartMs) && !runs.IsNull(rcPid))
            r.Start = TRunStart{runs.Int64(rcStartMs), runs.Int64(rcPid)};
        if (!runs.IsNull(rcPlanned)) {
            r.Test = TJournalTest{runs.Int(rcPlanned), static_cast<TCardSource>(runs.Int(rcSource)),
                                  runs.Int(rcFeedback) != 0};
            r.Completed = !runs.IsNull(rcCompleted) && runs.Int(rcCompleted) != 0;
        }
        h.Runs.push_back(r);
        ids.push_back(r.Id);
    }
    ReadAnswers(db, h, ids);
    DropEmptyRuns(h);
}

} // namespace

TJournalRead ReadJournal(const std::string& path)
{
    TJournalRead out;
    out.Status = ReadCheckedJournal(path, [&out](TSqliteDb& db) { ReadHistory(db, out.History); });
    if (!out.Status.Ok)
        out.History = {};
    return out;
}

} // namespace velarin
