// The journal's files as they are found on disk: SQLite's side files beside
// it, the folder it is in, and what reading leaves behind. Each case runs in
// a child under an alarm, so that a journal that blocks fails the test
// instead of hanging it.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>

#include "core_support.h"
#include "core/journal/journal.h"
#include "core/journal/journalexport.h"
#include "core/journal/journalhistory.h"
#include "core/journal/journalread.h"
#include "core/files/privatefolder.h"
#include "journal_fixture.h"

using namespace velarin;
using namespace velarin::testing;

namespace {

constexpr unsigned HangGuardSeconds = 10;
constexpr uid_t Nobody = 65534;

// A closed journal with `answers` digits answers; no side files are left.
void MakeJournal(const std::string& path, int answers)
{
    TJournal journal(path);
    const TJournal::TRunId run = journal.BeginRun(ekDigits);
    for (int i = 0; i < answers; ++i)
        journal.Answer(run, i % 10, 0, 1);
}

std::int64_t DigitsAnswers(const std::string& path)
{
    std::int64_t answers = -1;
    const TJournalStatus s = ReadCheckedJournal(path, [&](TSqliteDb& db) {
        answers = ReadJournalTotals(db)[ekDigits].Answers;
    });
    return s.Ok ? answers : -1;
}

void GiveToNobody(const std::string& path) { ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0); }

} // namespace

// Something at the place of one of SQLite's side files that is not a regular
// file of the user's: the writer and both readers refuse at once, naming that
// file, and leave it alone; the answers wait in memory.
TEST(JournalSideFiles, PipeFolderLinkOrAnotherUsersFileIsRefusedAtOnceNamingIt)
{
    struct TCase {
        const char* Name;
        const char* Suffix;
        std::function<void(const std::string&)> Make;
        TJournalFailure Failure;
        bool NeedsRoot;
    };
    const TCase cases[] = {
        {"pipe at -journal", "-journal", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
         TJournalFailure::NotRegularFile, false},
        {"pipe at -wal", "-wal", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
         TJournalFailure::NotRegularFile, false},
        {"pipe at -shm", "-shm", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
         TJournalFailure::NotRegularFile, false},
        {"folder at -wal", "-wal", [](const std::string& p) { ::mkdir(p.c_str(), 0700); },
         TJournalFailure::NotRegularFile, false},
        {"link to a device at -shm", "-shm", [](const std::string& p) { (void)!::symlink("/dev/zero", p.c_str()); },
         TJournalFailure::NotRegularFile, false},
        {"another user's -wal, writable by all", "-wal",
         [](const std::string& p) {
             WriteFile(p, "");
             ::chmod(p.c_str(), 0666);
             GiveToNobody(p);
         },
         TJournalFailure::NotOwnFile, true},
        {"another user's -shm", "-shm",
         [](const std::string& p) {
             WriteFile(p, "");
             GiveToNobody(p);
         },
         TJournalFailure::NotOwnFile, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.NeedsRoot && ::geteuid() != 0) {
            std::printf("skipped \"%s\": only root can give a file to another user\n", c.Name);
            continue;
        }
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        MakeJournal(path, 3);
        const std::string side = path + c.Suffix;
        c.Make(side);
        struct TSeen {
            int Failure, ReaderFailure, CheckedFailure, Pending;
            bool NamesSide, ReaderNamesSide, CheckedNamesSide;
        };
        TShared<TSeen> seen;
        const int exit = RunInChild([&] {
            ::alarm(HangGuardSeconds);
            TJournal journal(path);
            const TJournal::TRunId run = journal.BeginRun(ekColours);
            const TJournalStatus s = journal.Answer(run, 1, 2, 3);
            seen->Failure = static_cast<int>(s.Failure);
            seen->NamesSide = s.Path == side;
            seen->Pending = static_cast<int>(journal.Pending());
            const TJournalStatus reader = OpenJournalForReading(path).Status;
            seen->ReaderFailure = static_cast<int>(reader.Failure);
            seen->ReaderNamesSide = reader.Path == side;
            const TJournalStatus checked = ReadCheckedJournal(path, [](TSqliteDb&) {});
            seen->CheckedFailure = static_cast<int>(checked.Failure);
            seen->CheckedNamesSide = checked.Path == side;
            ::_exit(0);   // no last write at exit
            return 0;
        });
        ASSERT_EQ(exit, 0) << "the journal hung (" << 128 + SIGALRM << " is the alarm) or crashed";
        EXPECT_EQ(seen->Failure, static_cast<int>(c.Failure));
        EXPECT_EQ(seen->ReaderFailure, static_cast<int>(c.Failure));
        EXPECT_EQ(seen->CheckedFailure, static_cast<int>(c.Failure));
        EXPECT_TRUE(seen->NamesSide && seen->ReaderNamesSide && seen->CheckedNamesSide);
        EXPECT_EQ(seen->Pending, 1);
        struct stat st {};
        ASSERT_EQ(::lstat(side.c_str(), &st), 0) << "left where it was";
        if (c.Failure == TJournalFailure::NotOwnFile) {
            EXPECT_EQ(st.st_size, 0) << "not a byte of the answers in another user's file";
            EXPECT_EQ(ModeOf(side), c.Suffix == std::string("-wal") ? 0666u : 0644u);
        }
    }
}

// After the journal was read-only once, SQLite left its log and index
// read-only too. They are the user's own: the journal is writable again as
// soon as the journal itself is, and nothing already written is lost.
TEST(JournalSideFiles, UsersOwnStaleReadOnlyLogAndIndexDoNotStopTheJournal)
{
    TScratchDir dir;
    ::chmod(dir.Path.c_str(), 0755);
    const std::string folder = dir.File("data");
    ::mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/journal.sqlite";
    if (::geteuid() == 0)
        GiveToNobody(folder);
    struct TSeen {
        int ReadOnlyFailure, Failure, Error;
        mode_t WalMode, ShmMode;
        std::int64_t Answers;
    };
    TShared<TSeen> seen;
    // As an ordinary user: root writes through any mode.
    const int exit = RunInChild(
        [&] {
            ::alarm(HangGuardSeconds);
            MakeJournal(path, 2);
            ::chmod(path.c_str(), 0400);
            {
                TJournal journal(path);
                seen->ReadOnlyFailure = static_cast<int>(journal.Answer(journal.BeginRun(ekDigits), 1, 1, 1).Failure);
                ::_exit(0);   // no last write at exit
            }
            return 0;
        },
        true);
    if (exit == ChildCouldNotDropRights)
        GTEST_SKIP() << "root could not switch to uid 65534 here, and root writes any file";
    ASSERT_EQ(exit, 0);
    ASSERT_EQ(seen->ReadOnlyFailure, static_cast<int>(TJournalFailure::SystemError));
    ASSERT_EQ(ModeOf(path + "-wal"), 0400u) << "SQLite no longer leaves what this test is about";
    ASSERT_EQ(ModeOf(path + "-shm"), 0400u);

    const int mended = RunInChild(
        [&] {
            ::alarm(HangGuardSeconds);
            ::chmod(path.c_str(), 0600);   // the user mends the journal
            TJournal journal(path);
            const TJournalStatus s = journal.Answer(journal.BeginRun(ekDigits), 2, 2, 1);
            seen->Failure = static_cast<int>(s.Failure);
            seen->Error = s.Error;
            seen->WalMode = ModeOf(path + "-wal");
            seen->ShmMode = ModeOf(path + "-shm");
            return 0;
        },
        true);
    ASSERT_EQ(mended, 0);
    EXPECT_EQ(seen->Failure, static_cast<int>(TJournalFailure::None)) << std::strerror(seen->Error);
    EXPECT_EQ(seen->WalMode & 0600, 0600u);
    EXPECT_EQ(seen->ShmMode & 0600, 0600u);
    EXPECT_EQ(DigitsAnswers(path), 3);
}

// The folder the journal is kept in must be the user's own and writable by no
// one else (the user's data folder): otherwise nothing is written there, the
// answers wait, and the reason names the folder.
TEST(JournalSideFiles, SharedDataFolderIsNotWrittenTo)
{
    struct TCase {
        const char* Name;
        mode_t Mode;
        uid_t Owner;   // 0: the user running the test
    };
    const TCase cases[] = {
        {"writable by everybody", 0777, 0},
        {"writable by the group", 0770, 0},
        {"another user's", 0755, Nobody},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Owner != 0 && ::geteuid() != 0) {
            std::printf("skipped \"%s\": only root can give a folder to another user\n", c.Name);
            continue;
        }
        TScratchDir dir;
        const std::string folder = dir.File("velarin");
        ::mkdir(folder.c_str(), 0700);
        ::chmod(folder.c_str(), c.Mode);
        if (c.Owner != 0)
            GiveToNobody(folder);
        const std::string path = folder + "/journal.sqlite";
        TJournalOptions options;
        options.PrivateFolder = true;
        {
            TJournal journal(path, options);
            const TJournalStatus s = journal.Answer(journal.BeginRun(ekFigures), 1, 2, 3);
            EXPECT_EQ(s.Failure, TJournalFailure::SharedFolder);
            EXPECT_EQ(s.Path, folder);
            EXPECT_EQ(journal.Pending(), 1u);
        }
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << "nothing was written there, not even at the end";
    }
    // The same folder, private, takes the answers.
    TScratchDir dir;
    const std::string folder = dir.File("velarin");
    ::mkdir(folder.c_str(), 0700);
    TJournalOptions options;
    options.PrivateFolder = true;
    TJournal journal(folder + "/journal.sqlite", options);
    EXPECT_TRUE(journal.Answer(journal.BeginRun(ekFigures), 1, 2, 3).Ok);
}

// A file-size limit met when the journal is first made (SIGXFSZ ignored, as
// the program does) gives the same reason as one met by an answer.
TEST(JournalFailures, FileSizeLimitWhenTheJournalIsMadeGivesItsReason)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    struct TSeen {
        int Failure, Error, Pending;
    };
    TShared<TSeen> seen;
    const int exit = RunInChild([&] {
        ::alarm(HangGuardSeconds);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TJournal journal(path);
        const TJournalStatus s = journal.Answer(journal.BeginRun(ekDigits), 1, 0, 1);
        seen->Failure = static_cast<int>(s.Failure);
        seen->Error = s.Error;
        seen->Pending = static_cast<int>(journal.Pending());
        ::_exit(0);
        return 0;
    });
    ASSERT_EQ(exit, 0);
    EXPECT_EQ(seen->Failure, static_cast<int>(TJournalFailure::SystemError));
    EXPECT_EQ(seen->Error, EFBIG) << std::strerror(seen->Error);
    EXPECT_EQ(seen->Pending, 1);
}

// Reading needs no write access and leaves nothing behind where it has none
// (where it has, at most SQLite's empty log and index), and never misses an
// answer a writer still holding the journal has committed.
TEST(JournalReading, ReadsWithoutWriteAccessCreatesNothingAndSeesALiveWritersAnswers)
{
    struct TCase {
        const char* Name;
        bool ReadOnlyFolder;
        bool LiveWriter;
    };
    const TCase cases[] = {
        {"a folder the user may write to", false, false},
        {"a folder the user may not write to", true, false},
        {"a writer holding the journal", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        ::chmod(dir.Path.c_str(), 0755);
        const std::string folder = dir.File("data");
        ::mkdir(folder.c_str(), 0700);
        const std::string path = folder + "/journal.sqlite";
        MakeJournal(path, 5);
        std::optional<TJournal> writer;
        if (c.LiveWriter) {
            writer.emplace(path);
            const TJournal::TRunId run = writer->BeginRun(ekDigits);
            for (int i = 0; i < 4; ++i)
                ASSERT_TRUE(writer->Answer(run, 1, 1, 1).Ok);
        }
        if (c.ReadOnlyFolder) {
            if (::geteuid() == 0) {
                GiveToNobody(folder);
                GiveToNobody(path);
            }
            ::chmod(folder.c_str(), 0555);
        }
        std::vector<std::string> before = [&] {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        }();
        struct TSeen {
            bool ReaderOk, CheckedOk;
            int ReaderFailure, ReaderError;
            std::int64_t ReaderAnswers, CheckedAnswers;
        };
        TShared<TSeen> seen;
        const auto read = [&] {
            TJournalReader reader = OpenJournalForReading(path);
            seen->ReaderOk = reader.Status.Ok;
            seen->ReaderFailure = static_cast<int>(reader.Status.Failure);
            seen->ReaderError = reader.Status.Error;
            seen->ReaderAnswers = reader.Status.Ok ? ReadJournalTotals(*reader.Db)[ekDigits].Answers : -1;
            reader.Db.reset();
            seen->CheckedAnswers = DigitsAnswers(path);
            seen->CheckedOk = seen->CheckedAnswers >= 0;
            return 0;
        };
        // The writer's connection must not cross a fork: beside it, the reader reads here.
        const int exit = c.LiveWriter ? read() : RunInChild([&] {
            ::alarm(HangGuardSeconds);
            return read();
        }, c.ReadOnlyFolder);
        if (exit == ChildCouldNotDropRights)
            GTEST_SKIP() << "root could not switch to uid 65534 here, and root writes any folder";
        ASSERT_EQ(exit, 0);
        EXPECT_TRUE(seen->ReaderOk) << "failure " << seen->ReaderFailure << ": " << std::strerror(seen->ReaderError);
        EXPECT_TRUE(seen->CheckedOk);
        const std::int64_t expected = c.LiveWriter ? 9 : 5;
        EXPECT_EQ(seen->ReaderAnswers, expected);
        EXPECT_EQ(seen->CheckedAnswers, expected);
        std::vector<std::string> after;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            after.push_back(entry.path().filename().string());
        std::sort(after.begin(), after.end());
        // Where a writer of the user's may come, the read goes through SQLite's
        // log and its index, which it makes when they are missing.
        if (!c.ReadOnlyFolder && !c.LiveWriter) {
            before.push_back("journal.sqlite-shm");
            before.push_back("journal.sqlite-wal");
        }
        EXPECT_EQ(after, before) << "reading created nothing else";
    }
}

namespace {

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A closed journal in WAL mode, as the program leaves it, with `runs` digits
// runs of `perRun` answers each, run after run in the file.
void MakeWalJournal(const std::string& path, int runs, int perRun)
{
    SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(JournalSchema);
    db.exec("PRAGMA user_version = " + std::to_string(JournalVersion));
    for (int r = 1; r <= runs; ++r)
        db.exec("INSERT INTO runs(id, kind, started_ms) VALUES (" + std::to_string(r) + ", "
                + std::to_string(static_cast<int>(ekDigits)) + ", 0)");
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(perRun)
            + ") INSERT INTO answers SELECT runs.id, i, i, i % 10, 0, 5 FROM runs, n");
    db.exec("PRAGMA journal_mode = WAL");
}

} // namespace

// Another copy may open the journal while the window reads it, write, and
// copy its log into the file (a checkpoint) before the read is done. The
// user's own journal is read through SQLite's log and locks: the read sees it
// whole, as it was when it began, and the check beside it finds nothing
// damaged. Another user's journal is read as it stands (its log and index are
// not this user's to make): a read that its owner wrote under is no verdict,
// neither damage nor a count, and the window is told to try again. Here the
// other connection writes into the very run the read is in the middle of.
TEST(JournalReading, AnotherCopyWritingAndCheckpointingDuringTheReadIsNotSeen)
{
    struct TCase {
        const char* Name;
        bool OthersFile;
    };
    for (const TCase& c : {TCase{"the user's own journal", false}, TCase{"another user's journal", true}}) {
        SCOPED_TRACE(c.Name);
        if (c.OthersFile && ::geteuid() != 0)
            GTEST_SKIP() << "needs root to give the journal to another user";
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        constexpr int Runs = 3, PerRun = 2000;
        MakeWalJournal(path, Runs, PerRun);
        ASSERT_FALSE(Exists(path + "-wal"));
        if (c.OthersFile)
            GiveToNobody(path);
        std::int64_t seen = 0, checkpointBusy = -1;
        const TJournalStatus status = ReadCheckedJournal(path, [&](TSqliteDb& db) {
            TSqliteStatement answers(db, "SELECT run, number FROM answers");
            while (answers.Step()) {
                if (++seen != PerRun + PerRun / 2)
                    continue;
                SQLite::Database other(path, SQLite::OPEN_READWRITE);
                other.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO answers SELECT 2, " + std::to_string(PerRun) + " + i, i, 1, 0, 5 FROM n");
                SQLite::Statement checkpoint(other, "PRAGMA wal_checkpoint(TRUNCATE)");
                checkpoint.executeStep();
                checkpointBusy = checkpoint.getColumn(0).getInt();
            }
        });
        if (c.OthersFile) {
            EXPECT_EQ(status.Failure, TJournalFailure::InUse) << static_cast<int>(status.Failure) << ": " << status.Detail;
            EXPECT_EQ(status.Path, path);
            continue;
        }
        EXPECT_TRUE(status.Ok) << static_cast<int>(status.Failure) << ": " << status.Detail;
        EXPECT_EQ(seen, Runs * PerRun);
        EXPECT_EQ(checkpointBusy, 1) << "the checkpoint waits for the read";
        EXPECT_EQ(ReadJournalTotals(path).Totals[ekDigits].Answers, Runs * PerRun + 3000);
    }
}

// Copies of the program take turns only on a lock of their own user's, in a
// place no one else can open: a lock on the journal's folder itself, which
// anyone who may read the folder can take, holds up nothing, neither the
// answers and the end nor setting a damaged journal aside.
TEST(JournalTurns, ALockOnTheFolderItselfHoldsUpNoAnswer)
{
    struct TCase {
        const char* Name;
        bool Damaged;
    };
    for (const TCase& c : {TCase{"a healthy journal", false}, TCase{"a damaged journal, set aside", true}}) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        if (c.Damaged)
            WriteFile(path, std::string(8192, 'x'));
        const int folder = ::open(dir.Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        ASSERT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0);
        {
            TJournal journal(path);
            const TJournal::TRunId run = journal.BeginRun(ekDigits);
            for (int i = 0; i < 3; ++i) {
                const TJournalStatus s = journal.Answer(run, i, 0, 5);
                EXPECT_TRUE(s.Ok) << static_cast<int>(s.Failure) << ": " << s.Detail;
                EXPECT_EQ(!s.DamagedAs.empty(), c.Damaged && i == 0);
            }
            EXPECT_TRUE(journal.EndRun(run, true).Ok);
            EXPECT_EQ(journal.Close(1000).LostAnswers, 0u);
        }
        ::close(folder);
        EXPECT_EQ(DigitsAnswers(path), 3);
    }
}

// The copies' own turn: setting aside holds it alone, opening shares it. A
// copy opening the journal waits for no other copy opening it, only for one
// setting a damaged journal aside, and says so, naming the journal; its
// answer waits in memory and goes with the next once the turn is let go.
TEST(JournalTurns, OpeningWaitsOnlyForACopySettingAside)
{
    struct TCase {
        const char* Name;
        bool Damaged;
        bool HeldAlone;
        bool FirstWritten;
    };
    const TCase cases[] = {
        {"healthy, another copy opening it", false, false, true},
        {"healthy, another copy setting it aside", false, true, false},
        {"damaged, another copy opening it", true, false, false},
        {"damaged, another copy setting it aside", true, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        if (c.Damaged)
            WriteFile(path, std::string(8192, 'x'));
        else
            MakeJournal(path, 1);
        std::optional<TFolderLock> turn;
        turn.emplace(dir.Path, "journal", c.HeldAlone ? TFolderLock::TMode::Alone : TFolderLock::TMode::Shared, 0);
        ASSERT_TRUE(turn->Held());
        TJournal journal(path);
        const TJournal::TRunId run = journal.BeginRun(ekDigits);
        const TJournalStatus first = journal.Answer(run, 1, 0, 5);
        EXPECT_EQ(first.Ok, c.FirstWritten) << first.Detail;
        if (!c.FirstWritten) {
            EXPECT_EQ(first.Failure, TJournalFailure::SettingAside);
            EXPECT_EQ(first.Path, path);
            EXPECT_EQ(journal.Pending(), 1u);
        }
        turn.reset();
        const TJournalStatus second = journal.Answer(run, 2, 0, 5);
        EXPECT_TRUE(second.Ok) << static_cast<int>(second.Failure) << ": " << second.Detail;
        EXPECT_EQ(journal.Close(1000).LostAnswers, 0u);
        EXPECT_EQ(DigitsAnswers(path), c.Damaged ? 2 : 3);
    }
}

// A write cut off halfway (here the step up from version 2, killed) leaves
// SQLite's rollback file beside the journal. The readers, which write
// nothing, cannot play it back: they say the journal was interrupted, not
// that access is refused or that it is damaged, and change nothing. The next
// answer plays it back and goes on, and the journal reads whole again.
TEST(JournalReading, AWriteCutOffIsToldAsSuchAndMendedByTheNextAnswer)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    {
        TFixtureJournal fixture(path, 2);
        fixture.Add({ekDigits, 1000, true, Answers(1000, "hmh")});
    }
    const int killed = RunInChild([&] {
        SQLite::Database db(path, SQLite::OPEN_READWRITE);
        db.exec("PRAGMA cache_size = 10; BEGIN; ALTER TABLE runs ADD COLUMN planned INTEGER; "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                "INSERT INTO meta SELECT 'pad' || i, hex(randomblob(2000)) FROM n");
        ::raise(SIGKILL);
        return 0;
    });
    ASSERT_EQ(killed, 128 + SIGKILL);
    ASSERT_TRUE(Exists(path + "-journal"));
    const std::string before = ReadFile(path), rollback = ReadFile(path + "-journal");

    const TJournalStatus read[] = {OpenJournalForReading(path).Status, ReadJournal(path).Status,
                                   ReadJournalTotals(path).Status};
    for (const TJournalStatus& s : read) {
        EXPECT_EQ(s.Failure, TJournalFailure::Interrupted) << static_cast<int>(s.Failure) << ": " << s.Detail;
        EXPECT_EQ(s.Path, path);
    }
    EXPECT_TRUE(ReadFile(path) == before);
    EXPECT_TRUE(ReadFile(path + "-journal") == rollback);

    TJournal journal(path);
    const TJournalStatus s = journal.Answer(journal.BeginRun(ekDigits), 1, 1, 5);
    EXPECT_TRUE(s.Ok) << s.Detail;
    EXPECT_TRUE(s.DamagedAs.empty());
    const TJournalTotalsRead totals = ReadJournalTotals(path);
    EXPECT_TRUE(totals.Status.Ok) << totals.Status.Detail;
    EXPECT_EQ(totals.Totals[ekDigits].Answers, 4);
}

// The CSV export's file: the chosen name's entry is replaced, never the file
// a link there leads to (the user's notes, say), nor anything but a regular
// file; a refused or abandoned export leaves everything as it was and no
// temporary file.
TEST(JournalExportFile, ReplacesTheEntryAndNeverWritesThroughALink)
{
    enum TAt { Nothing, Regular, LinkToNotes, DanglingLink, Folder, Pipe };
    struct TCase {
        const char* Name;
        TAt At;
        int Error;          // of Open
        const char* Step;
    };
    const TCase cases[] = {
        {"nothing at the name", Nothing, 0, ""},
        {"a regular file", Regular, 0, ""},
        {"a link to the user's notes", LinkToNotes, ELOOP, "link"},
        {"a link to nothing yet", DanglingLink, ELOOP, "link"},
        {"a folder", Folder, EISDIR, "not a file"},
        {"a pipe", Pipe, EINVAL, "not a file"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string target = dir.File("answers.csv"), notes = dir.File("notes.txt");
        WriteFile(notes, "my notes");
        switch (c.At) {
        case Nothing: break;
        case Regular:
            WriteFile(target, "earlier");
            ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
            break;
        case LinkToNotes: ASSERT_EQ(::symlink("notes.txt", target.c_str()), 0); break;
        case DanglingLink: ASSERT_EQ(::symlink("later.txt", target.c_str()), 0); break;
        case Folder: ASSERT_EQ(::mkdir(target.c_str(), 0700), 0); break;
        case Pipe: ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); break;
        }
        const std::vector<std::string> before = dir.Names();
        {
            TExportFile file;
            EXPECT_EQ(file.Open(target), c.Error);
            EXPECT_EQ(file.Step(), c.Step);
            if (c.Error == 0) {
                EXPECT_EQ(file.Write("run,kind\r\n"), 0);
                EXPECT_EQ(file.Commit(), 0);
            }
        }
        EXPECT_EQ(ReadFile(notes), "my notes");
        std::vector<std::string> after = before;
        if (c.At == Nothing) {
            after.push_back("answers.csv");
            std::sort(after.begin(), after.end());
        }
        EXPECT_EQ(dir.Names(), after);   // no temporary file, no file made at a link's end
        if (c.Error == 0) {
            EXPECT_EQ(ReadFile(target), "run,kind\r\n");
            if (c.At == Regular) {
                EXPECT_EQ(ModeOf(target) & 0777, 0640u);
            }
        }
        if (c.At == LinkToNotes || c.At == DanglingLink) {
            struct stat st {};
            EXPECT_TRUE(::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
        }
    }

    // A link put at the name while the file is written is not replaced
    // either, and one abandoned midway leaves no trace.
    TScratchDir dir;
    const std::string target = dir.File("answers.csv"), notes = dir.File("notes.txt");
    WriteFile(notes, "my notes");
    {
        TExportFile file;
        ASSERT_EQ(file.Open(target), 0);
        ASSERT_EQ(file.Write("a,b\r\n"), 0);
        ASSERT_EQ(::symlink("notes.txt", target.c_str()), 0);
        EXPECT_EQ(file.Commit(), ELOOP);
        EXPECT_EQ(file.Step(), "link");
    }
    EXPECT_EQ(ReadFile(notes), "my notes");
    ASSERT_EQ(::unlink(target.c_str()), 0);
    {
        TExportFile file;
        ASSERT_EQ(file.Open(target), 0);
        ASSERT_EQ(file.Write("a,b\r\n"), 0);
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"notes.txt"});
}
