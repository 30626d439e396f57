#include "core/journal/journalexport.h"

#include <cstdio>
#include <ctime>

#include "core/journal/journalread.h"

namespace velarin {

std::string CsvHeader()
{
    return "run,kind,number,time,chosen,drawn,hit,think_ms,planned,source,feedback,test_end,continued\r\n";
}

std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string IsoUtc(std::int64_t unixMs)
{
    // Floor division, so that times before 1970 keep a positive millisecond part.
    std::int64_t seconds = unixMs / 1000, ms = unixMs % 1000;
    if (ms < 0) {
        ms += 1000;
        --seconds;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    if (!::gmtime_r(&t, &utc))
        return {};
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
    return buffer;
}

void AppendCsvRow(std::string& out, const TAnswerRecord& a)
{
    const auto number = [&](std::int64_t v) {
        out += std::to_string(v);
        out += ',';
    };
    number(a.Run);
    number(a.Kind);
    number(a.Number);
    out += CsvField(IsoUtc(a.AtMs));
    out += ',';
    number(a.Chosen);
    number(a.Drawn);
    number(a.Chosen == a.Drawn ? 1 : 0);
    number(a.ThinkMs);
    if (a.Test) {
        out += std::to_string(a.Test->Planned);
        out += a.Test->Source == TCardSource::System ? ",system," : ",clock,";
        out += a.Test->Feedback ? "after_each," : "at_end,";
        out += !a.Completed ? "not_ended" : *a.Completed ? "completed" : "broken_off";
        out += ',';
        out += std::to_string(a.Continued);
    } else {
        out += ",clock,,,";
    }
    out += "\r\n";
}

TJournalStatus ForEachAnswer(const std::string& path, TJournalChoice choice,
                             const std::function<bool(const TAnswerRecord&)>& sink)
{
    return ReadCheckedJournal(path, [&](TSqliteDb& db) {
        if (db.QueryInt("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('runs', 'answers')") < 2)
            return;   // made, but no tables yet: no answers
        // The choice goes in as a bound value, never into the statement's text.
        // All exercises are the ones this program knows, as the window shows
        // them: a run of a kind from a newer version is left out of both.
        // Only the rows the window counts: sound answers of sound runs.
        // A journal before version 3 is read as it is: its runs are no tests.
        const int version = static_cast<int>(db.QueryInt("PRAGMA user_version"));
        const std::string query =
            std::string("SELECT a.run, r.kind, a.number, a.at_ms, a.chosen, a.drawn, a.think_ms, ")
            + (version >= 4   ? "r.planned, r.source, r.feedback, r.completed, r.continued "
               : version >= 3 ? "r.planned, r.source, r.feedback, r.completed, NULL "
                              : "NULL, 0, NULL, NULL, NULL ")
            + "FROM answers a JOIN runs r ON r.id = a.run "
              "WHERE (?1 < 0 OR r.kind = ?1) AND " + SoundRunSql(version) + " "
              "ORDER BY a.at_ms, r.started_ms, a.run, a.number";
        TSqliteStatement q(db, query.c_str());
        q.Bind(1, std::int64_t{choice ? static_cast<int>(*choice) : -1});
        while (q.Step()) {
            const auto kind = static_cast<TExerciseKind>(q.Int(1));
            if (!SoundAnswer(q, 2, 4, 5, kind))
                continue;
            TAnswerRecord a;
            a.Run = q.Int64(0);
            a.Kind = kind;
            a.Number = q.Int64(2);
            a.AtMs = q.Int64(3);
            a.Chosen = q.Int(4);
            a.Drawn = q.Int(5);
            a.ThinkMs = q.Int64(6);
            if (!q.IsNull(7)) {
                a.Test = TJournalTest{q.Int(7), static_cast<TCardSource>(q.Int(8)), q.Int(9) != 0};
                if (a.Number > a.Test->Planned)
                    continue;   // past its plan
                if (!q.IsNull(10))
                    a.Completed = q.Int(10) != 0;
                if (!q.IsNull(11))
                    a.Continued = q.Int(11);
            }
            if (!sink(a))
                break;
        }
    });
}

} // namespace velarin
