#pragma once
// The journal's answers as CSV (RFC 4180, UTF-8), for people who analyse
// their own data: one row an answer, in the order they were given.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/journal/journalhistory.h"
#include "core/journal/journalseries.h"

namespace velarin {

struct TAnswerRecord {
    std::int64_t Run = 0;
    std::int32_t Kind = 0;
    std::int64_t Number = 0;
    std::int64_t AtMs = 0;
    std::int32_t Chosen = 0, Drawn = 0;
    std::int64_t ThinkMs = 0;
    std::optional<TJournalTest> Test;   // the answer's run's, when it is a test
    std::optional<bool> Completed;      // a test's end: empty while not ended
    std::int32_t Continued = 0;         // a test's cards answered in an earlier file
};

// The header row, CRLF-terminated:
// run,kind,number,time,chosen,drawn,hit,think_ms,planned,source,feedback,test_end,continued.
// The last four are the run's, on each of its answers: planned the test's
// length (empty for an exercise); source where its cards came from, `clock`
// (the exercises' generator) or `system` (the operating system's random
// source); feedback `after_each` (each card shown after its answer) or
// `at_end`, empty for an exercise; test_end `completed`, `broken_off` or
// `not_ended` (the journal window counts it as broken off), empty for an
// exercise; continued, last so that scripts reading the columns before keep
// working, a test's cards answered in an earlier journal file before this
// one took it over (its planned then what remained), 0 for a test begun in
// this file, empty for an exercise.
std::string CsvHeader();
// A field quoted when it holds a comma, a quote or a line break (quotes doubled).
std::string CsvField(std::string_view text);
// ISO 8601 in UTC with milliseconds: 2026-06-01T09:05:03.042Z.
std::string IsoUtc(std::int64_t unixMs);
// One row, CRLF-terminated, appended to `out`.
void AppendCsvRow(std::string& out, const TAnswerRecord& answer);

// A file put in place whole, for an export: written under a temporary name
// in the chosen file's folder, then renamed over the entry itself. A symbolic
// link at the chosen name (someone else's, in a shared folder, or the user's
// own to another file) is refused, never followed: the file it leads to is
// never replaced. Anything else but a regular file there is refused too.
// Destroyed before Commit, it leaves the chosen name as it was and no
// temporary file.
class TExportFile {
public:
    TExportFile() = default;
    ~TExportFile();
    TExportFile(const TExportFile&) = delete;
    TExportFile& operator=(const TExportFile&) = delete;

    // Each returns 0, or the errno of the step that failed (Step()): "link"
    // (ELOOP) for a symbolic link at `path`, "not a file" (EISDIR for a
    // folder, EINVAL for anything else), "open directory", "create", "write",
    // "sync", "rename".
    int Open(const std::string& path);
    int Write(std::string_view bytes);
    int Commit();
    const std::string& Step() const { return FailedStep; }

private:
    int Fail(int error, const char* step);
    void Discard();

    int Dir = -1;
    int Fd = -1;
    std::string Name, TempName, FailedStep;
};

// Hands the answers of `choice` in the journal at `path` to `sink` in time
// order; stops early when `sink` returns false. The journal is opened as
// ReadJournal opens it; a journal not there yet gives no answers.
TJournalStatus ForEachAnswer(const std::string& path, TJournalChoice choice,
                             const std::function<bool(const TAnswerRecord&)>& sink);

} // namespace velarin
