#include "core/journal/journalhistory.h"
#include "core/journal/journalread.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <string_view>

#include "core/results/results.h"


namespace velarin {

namespace {

// Every statement here is made of constants: nothing from outside reaches the SQL.
// Which start of the program wrote a run is known from version 2 on, tests from 3 on.
// Which test went on from an earlier file is known from 4 on.
enum TRunColumn { rcId, rcKind, rcStarted, rcEnded, rcSaved, rcStartMs, rcPid, rcPlanned, rcSource, rcFeedback,
                  rcCompleted, rcContinued, rcSound };
const std::string& RunsQuery(int version)
{
    const auto query = [](int v, const char* starts, const char* tests) {
        return std::string("SELECT id, kind, started_ms, ended_ms, saved, ") + starts + ", " + tests + ", "
               + SoundRunSql(v) + " FROM runs ORDER BY started_ms, id";
    };
    static const std::string queries[4] = {
        query(1, "NULL, NULL", "NULL, 0, NULL, NULL, NULL"),
        query(2, "start_ms, pid", "NULL, 0, NULL, NULL, NULL"),
        query(3, "start_ms, pid", "planned, source, feedback, completed, NULL"),
        query(4, "start_ms, pid", "planned, source, feedback, completed, continued"),
    };
    return queries[std::clamp(version, 1, 4) - 1];
}
bool HasTable(TSqliteDb& db, const char* name)
{
    TSqliteStatement q(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    q.Bind(1, std::string(name));
    return q.Step() && q.Int(0) > 0;
}

constexpr std::uint32_t NoRun = UINT32_MAX;

// Run ids to indices into the history's runs: ids are usually 1 … n, so a
// table does; a sparse set of ids falls back to a search.
class TRunIndex
{
public:
    explicit TRunIndex(const std::vector<std::int64_t>& idsByIndex)
    {
        FById.reserve(idsByIndex.size());
        for (std::size_t i = 0; i < idsByIndex.size(); ++i)
            FById.push_back({idsByIndex[i], static_cast<std::uint32_t>(i)});
        std::sort(FById.begin(), FById.end());
        FMaxId = FById.empty() ? 0 : FById.back().first;
        FDense = !FById.empty() && FById.front().first >= 0
                 && FMaxId < std::int64_t{4} * static_cast<std::int64_t>(FById.size()) + 64;
        if (FDense) {
            FTable.assign(static_cast<std::size_t>(FMaxId) + 1, NoRun);
            for (const auto& [id, index] : FById)
                FTable[static_cast<std::size_t>(id)] = index;
        }
    }

    // NoRun for an id of no run (or of one left out).
    std::uint32_t Of(std::int64_t id) const
    {
        if (FDense)
            return id >= 0 && id <= FMaxId ? FTable[static_cast<std::size_t>(id)] : NoRun;
        const auto it = std::lower_bound(FById.begin(), FById.end(), std::pair{id, std::uint32_t{0}});
        return it != FById.end() && it->first == id ? it->second : NoRun;
    }

private:
    std::vector<std::pair<std::int64_t, std::uint32_t>> FById;
    std::vector<std::uint32_t> FTable;
    std::int64_t FMaxId = 0;
    bool FDense = false;
};

// The answers' read, row after row. The rows come in key order, run by run,
// so a run is looked up once, not once an answer.
struct TAnswersRead {
    TJournalHistory& History;
    const TRunIndex& Runs;
    std::int64_t Rows = 0;            // every row, sound or not
    std::int64_t LastId = 0;
    std::uint32_t Run = NoRun;        // the index of LastId's run
    bool Started = false;
    std::exception_ptr Failure;       // what the row's work threw (memory)
};

// The columns, in the order the file stores them.
constexpr const char* AnswersQuery = "SELECT velarin_answers(run, number, at_ms, chosen, drawn) FROM answers";

// Each row is handed to this function of SQLite's, as the arguments of one
// aggregate call, rather than read as a row of the statement: through the
// statement, reading the values cost as much again as SQLite's own walk of
// the table (callgrind, a million answers).
void TakeAnswer(sqlite3_context* context, int, sqlite3_value** row)
{
    auto& read = *static_cast<TAnswersRead*>(::sqlite3_user_data(context));
    ++read.Rows;
    if (::sqlite3_value_type(row[0]) != SQLITE_INTEGER)
        return;   // of no run
    if (const std::int64_t id = ::sqlite3_value_int64(row[0]); !read.Started || id != read.LastId) {
        read.Started = true;
        read.LastId = id;
        read.Run = read.Runs.Of(id);
    }
    if (read.Run == NoRun)
        return;   // of no run, or of one left out
    TJournalRun& r = read.History.Runs[read.Run];
    // A test's answers past its planned cards are left out one by one.
    if (!SoundAnswer(row[1], row[3], row[4], r.Kind) || (r.Test && ::sqlite3_value_int64(row[1]) > r.Test->Planned))
        return;
    const bool hit = ::sqlite3_value_int64(row[3]) == ::sqlite3_value_int64(row[4]);
    try {
        read.History.Answers.push_back({::sqlite3_value_int64(row[2]), read.Run, hit});
    } catch (...) {
        // Nothing may be thrown through SQLite: the statement stops here
        // and the fault is thrown again once it has.
        read.Failure = std::current_exception();
        ::sqlite3_result_error_nomem(context);
        return;
    }
    ++r.Cards;
    r.Hits += hit;
}

void NoResult(sqlite3_context* context) { ::sqlite3_result_null(context); }

// The answers are the bulk of the journal (a million rows and more).
void ReadAnswers(TSqliteDb& db, TJournalHistory& h, const std::vector<std::int64_t>& idsByIndex)
{
    const TRunIndex runs(idsByIndex);
    TAnswersRead read{.History = h, .Runs = runs, .Failure = {}};
    // The function lives as long as the read it fills. Only statements may
    // call it (SQLITE_DIRECTONLY), not a view or a trigger the file holds.
    const auto define = [&](bool on) {
        return ::sqlite3_create_function_v2(db.Handle(), "velarin_answers", 5, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                            on ? &read : nullptr, nullptr, on ? &TakeAnswer : nullptr,
                                            on ? &NoResult : nullptr, nullptr);
    };
    if (const int rc = define(true); rc != SQLITE_OK)
        db.Throw(rc);
    struct TUndefine {
        decltype(define)& Define;
        ~TUndefine() { Define(false); }
    } undefine{define};
    try {
        TSqliteStatement q(db, AnswersQuery);
        q.Step();
    } catch (const TSqliteError&) {
        if (read.Failure)
            std::rethrow_exception(read.Failure);
        throw;
    }
    h.LeftOut += read.Rows - static_cast<std::int64_t>(h.Answers.size());

    // Stored by run and number; shown in the order they were given. Runs of
    // one program follow each other, so a sort is rarely needed; the stable
    // one keeps each run's own order among equal times.
    const auto byTime = [](const TJournalAnswer& a, const TJournalAnswer& b) { return a.AtMs < b.AtMs; };
    if (!std::is_sorted(h.Answers.begin(), h.Answers.end(), byTime))
        std::stable_sort(h.Answers.begin(), h.Answers.end(), byTime);
}

// Runs that have no answer are left out; the answers' run indices follow.
// A test's row without answers still says a test was played: it is kept
// apart, its planned cards all misses.
void DropEmptyRuns(TJournalHistory& h)
{
    std::vector<std::uint32_t> newIndex(h.Runs.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < h.Runs.size(); ++i) {
        newIndex[i] = static_cast<std::uint32_t>(kept);
        if (h.Runs[i].Cards > 0)
            h.Runs[kept++] = h.Runs[i];
        else if (h.Runs[i].Test)
            h.EmptyTests.push_back(h.Runs[i]);
    }
    if (kept == h.Runs.size())
        return;
    h.Runs.resize(kept);
    for (TJournalAnswer& a : h.Answers)
        a.Run = newIndex[a.Run];
}

// The journal's count of the tests it began, in the same snapshot as the
// rows. A key or a count out of rule (edited by hand) is passed over: it
// could only invent tests.
void ReadTestsBegun(TSqliteDb& db, TJournalHistory& h)
{
    if (static_cast<int>(db.QueryInt("PRAGMA user_version")) < 4)
        return;
    const std::string prefix = TestsBegunKey;
    TSqliteStatement q(db, "SELECT key, value FROM meta WHERE substr(key, 1, length(?1)) = ?1 "
                           "AND typeof(value) IN ('text', 'integer') ORDER BY key");
    q.Bind(1, prefix);
    while (q.Step()) {
        const std::string key = q.Text(0).substr(prefix.size());
        int kind = -1, planned = 0, used = 0;
        long long count = -1;
        if (std::sscanf(key.c_str(), "%d.%d%n", &kind, &planned, &used) != 2
            || used != static_cast<int>(key.size())
            || std::sscanf(q.Text(1).c_str(), "%lld%n", &count, &used) != 1 || used != static_cast<int>(q.Text(1).size()))
            continue;
        if (kind < 0 || kind >= ExerciseKindCount || planned < 1 || planned > JournalMaxPlanned || count < 0)
            continue;
        h.TestsBegun.push_back({static_cast<TExerciseKind>(kind), planned, count});
    }
}

// The changes of the saves under way (SaveUnderwayKey), by run id, in the
// same snapshot as the rows; only those of runs that still say saved 2.
using TSaveChanges = std::map<std::int64_t, std::string>;
void ReadSaveChanges(TSqliteDb& db, const TJournalHistory& h, TSaveChanges& changes)
{
    if (std::none_of(h.Runs.begin(), h.Runs.end(), [](const TJournalRun& r) { return r.SaveUnknown; }))
        return;
    const std::string prefix = SaveUnderwayKey;
    TSqliteStatement q(db, "SELECT key, value FROM meta WHERE substr(key, 1, length(?1)) = ?1 AND typeof(value) = 'text'");
    q.Bind(1, prefix);
    std::map<std::string, std::string> found;
    while (q.Step())
        found[q.Text(0)] = q.Text(1);
    for (const TJournalRun& r : h.Runs)
        if (const auto it = found.find(prefix + std::to_string(r.Id)); r.SaveUnknown && it != found.end())
            changes[r.Id] = it->second;
}

// One of the change's two tables as FormatResults wrote it, or nothing.
std::optional<TResultsTable> TableLine(std::string_view line)
{
    const TResultsTable table = ParseResults(line);
    return FormatResults(table) == line ? std::optional(table) : std::nullopt;
}

// A save under way when its program stopped is told from "Rezult.rzt" beside
// the journal: holding what the save would make it hold, it was saved;
// holding what it held before, it was not; anything else (another copy has
// saved since, the file cannot be read) leaves it unknown. Only read.
void ResolveSaves(const std::string& journalPath, TJournalHistory& h, const TSaveChanges& changes)
{
    if (changes.empty())
        return;
    const auto slash = journalPath.rfind('/');
    const std::string results =
        slash == std::string::npos ? std::string(ResultsFileName) : ResultsPathIn(journalPath.substr(0, slash));
    TResultsTable file {};
    if (ReadResultsFile(results, file) != 0)
        return;
    for (TJournalRun& r : h.Runs) {
        const auto it = changes.find(r.Id);
        if (it == changes.end())
            continue;
        const std::string_view value = it->second;
        const auto newline = value.find('\n');
        if (newline == std::string_view::npos)
            continue;
        const std::optional<TResultsTable> before = TableLine(value.substr(0, newline)),
                                           after = TableLine(value.substr(newline + 1));
        if (!before || !after || *before == *after)
            continue;
        if (file == *after || file == *before) {
            r.SaveUnknown = false;
            r.Saved = file == *after;
        }
    }
}

// Every run and every answer, in one snapshot of the database.
void ReadHistory(TSqliteDb& db, TJournalHistory& h, TSaveChanges& changes)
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
        r.SaveUnknown = runs.Int(rcSaved) == 2 && r.EndedMs;
        r.Saved = !r.SaveUnknown && runs.Int(rcSaved) != 0;
        if (!runs.IsNull(rcStartMs) && !runs.IsNull(rcPid))
            r.Start = TRunStart{runs.Int64(rcStartMs), runs.Int64(rcPid)};
        if (!runs.IsNull(rcPlanned)) {
            r.Test = TJournalTest{runs.Int(rcPlanned), static_cast<TCardSource>(runs.Int(rcSource)),
                                  runs.Int(rcFeedback) != 0};
            r.Completed = !runs.IsNull(rcCompleted) && runs.Int(rcCompleted) != 0;
            if (!runs.IsNull(rcContinued))
                r.Continued = runs.Int(rcContinued);
        }
        h.Runs.push_back(r);
        ids.push_back(r.Id);
    }
    ReadAnswers(db, h, ids);
    DropEmptyRuns(h);
    ReadTestsBegun(db, h);
    ReadSaveChanges(db, h, changes);
}

} // namespace

TJournalRead ReadJournal(const std::string& path)
{
    TJournalRead out;
    TSaveChanges changes;
    out.Status = ReadCheckedJournal(path, [&](TSqliteDb& db) { ReadHistory(db, out.History, changes); });
    if (!out.Status.Ok)
        out.History = {};
    else
        ResolveSaves(path, out.History, changes);
    return out;
}

} // namespace velarin
