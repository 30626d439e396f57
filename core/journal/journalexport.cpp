#include "core/journal/journalexport.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

TExportFile::~TExportFile() { Discard(); }

int TExportFile::Fail(int error, const char* step)
{
    FailedStep = step;
    Discard();
    return error;
}

void TExportFile::Discard()
{
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
    if (!TempName.empty())
        ::unlinkat(Dir, TempName.c_str(), 0);
    TempName.clear();
    if (Dir >= 0)
        ::close(Dir);
    Dir = -1;
}

int TExportFile::Open(const std::string& path)
{
    Discard();
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    Name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (Name.empty() || Name == "." || Name == "..")
        return Fail(EISDIR, "not a file");
    Dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Dir < 0)
        return Fail(errno, "open directory");
    // Looked at, never followed; the rename below replaces the entry itself
    // even should a link appear there meanwhile.
    struct stat old {};
    const bool exists = ::fstatat(Dir, Name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return Fail(errno, "open directory");
    if (exists && S_ISLNK(old.st_mode))
        return Fail(ELOOP, "link");
    if (exists && !S_ISREG(old.st_mode))
        return Fail(S_ISDIR(old.st_mode) ? EISDIR : EINVAL, "not a file");
    for (unsigned attempt = 0; attempt < 100 && Fd < 0; ++attempt) {
        std::string candidate = "." + Name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
        Fd = ::openat(Dir, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (Fd >= 0)
            TempName = std::move(candidate);
        else if (errno != EEXIST)
            return Fail(errno, "create");
    }
    if (Fd < 0)
        return Fail(EEXIST, "create");
    if (exists)
        ::fchmod(Fd, old.st_mode & 07777);   // a file written again keeps its mode
    return 0;
}

int TExportFile::Write(std::string_view bytes)
{
    if (Fd < 0)
        return Fail(EBADF, "write");
    while (!bytes.empty()) {
        const ssize_t n = ::write(Fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? errno : EIO, "write");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int TExportFile::Commit()
{
    if (Fd < 0)
        return Fail(EBADF, "write");
    if (::fsync(Fd) != 0)
        return Fail(errno, "sync");
    const int fd = Fd;
    Fd = -1;
    if (::close(fd) != 0)
        return Fail(errno, "write");
    // A link put at the name since it was opened is not replaced either.
    struct stat now {};
    if (::fstatat(Dir, Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(now.st_mode))
        return Fail(ELOOP, "link");
    if (::renameat(Dir, TempName.c_str(), Dir, Name.c_str()) != 0)
        return Fail(errno, "rename");
    TempName.clear();
    ::fsync(Dir);   // the file is in place; a folder that cannot be synced keeps it anyway
    Discard();
    return 0;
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
