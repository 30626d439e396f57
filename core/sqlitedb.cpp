/*
 * Loads the SQLite library at run time and wraps connections, statements and transactions so that
 * a failing call surfaces as a TSqliteError. Calls go through a table of function pointers that
 * Sqlite() fills on first use and shares for the rest of the process. A statement goes back to its
 * database object for error messages, so the database must outlive it. A transaction rolls back in
 * its destructor unless Commit succeeded first.
 */
#include "sqlitedb.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace velarin {

namespace {

// The library's name for Debian's libsqlite3-0 (the soname of SQLite 3).
std::atomic<const char*> LibraryName{"libsqlite3.so.0"};

struct TLoaded {
    TSqliteApi Api;
    std::string Error;   // empty when loaded
};

TLoaded Load()
{
    TLoaded loaded;
    const char* name = LibraryName.load();
    // Never closed: its functions are used until the process ends.
    void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror may return null, in which case the library's name serves as the message; Error
        // must not stay empty, since empty means loaded.
        const char* why = ::dlerror();
        loaded.Error = why ? why : name;
        return loaded;
    }
#define VELARIN_SQLITE_LOOKUP(fn)                                                     \
    loaded.Api.fn = reinterpret_cast<decltype(&::fn)>(::dlsym(library, #fn));          \
    if (!loaded.Api.fn) {                                                              \
        loaded.Error = std::string(name) + ": " #fn " is missing";                     \
        return loaded;                                                                 \
    }
    VELARIN_SQLITE_FUNCTIONS(VELARIN_SQLITE_LOOKUP)
#undef VELARIN_SQLITE_LOOKUP
    return loaded;
}

} // namespace

const TSqliteApi& Sqlite()
{
    // Initialised once, even with several threads calling. A failed load is kept too, so later
    // calls throw the same error without trying again.
    static const TLoaded loaded = Load();
    if (!loaded.Error.empty())
        throw TSqliteError(0, loaded.Error);
    return loaded.Api;
}

// Takes effect only before the first Sqlite() call. The pointer is stored, not the text, so the
// string must still exist when the library is loaded.
void SetSqliteLibraryName(const char* name) { LibraryName.store(name); }

TSqliteDb::TSqliteDb(const std::string& path, int flags, int busyMs)
{
    const TSqliteApi& api = Sqlite();
    const int rc = api.sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A handle comes back even from a failed open, to tell why and be closed.
        std::string message = FDb ? api.sqlite3_errmsg(FDb) : api.sqlite3_errstr(rc);
        // The message was copied first because its memory belongs to the handle. The close has to
        // happen here: the destructor does not run when the constructor throws.
        api.sqlite3_close_v2(FDb);
        FDb = nullptr;
        throw TSqliteError(rc, message);
    }
    // From here on errors carry extended codes; the primary code is in the low eight bits.
    api.sqlite3_extended_result_codes(FDb, 1);
    api.sqlite3_busy_timeout(FDb, busyMs);
}

TSqliteDb::~TSqliteDb()
{
    if (FDb)
        Sqlite().sqlite3_close_v2(FDb);
}

void TSqliteDb::Throw(int code) const
{
    throw TSqliteError(code, Sqlite().sqlite3_errmsg(FDb));
}

void TSqliteDb::Exec(const std::string& sql)
{
    char* message = nullptr;
    const TSqliteApi& api = Sqlite();
    const int rc = api.sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // Copied before the free, since SQLite allocated the original.
        std::string text = message ? message : api.sqlite3_errstr(rc);
        api.sqlite3_free(message);
        throw TSqliteError(rc, text);
    }
}

std::int64_t TSqliteDb::QueryInt(const char* sql)
{
    TSqliteStatement query(*this, sql);
    if (!query.Step())
        throw TSqliteError(SQLITE_MISUSE, std::string("no row: ") + sql);
    return query.Int64(0);
}

void TSqliteDb::SetBusyTimeout(int ms) { Sqlite().sqlite3_busy_timeout(FDb, ms); }

std::int64_t TSqliteDb::LastInsertRowid() const { return Sqlite().sqlite3_last_insert_rowid(FDb); }

TSqliteStatement::TSqliteStatement(TSqliteDb& db, const char* sql) : FApi(Sqlite()), FDb(db)
{
    const int rc = FApi.sqlite3_prepare_v2(db.Handle(), sql, -1, &FStmt, nullptr);
    if (rc != SQLITE_OK)
        db.Throw(rc);
}

TSqliteStatement::~TSqliteStatement() { FApi.sqlite3_finalize(FStmt); }

void TSqliteStatement::Bind(int index, std::int64_t value)
{
    // Parameters are numbered from 1, while the columns read back are numbered from 0.
    if (const int rc = FApi.sqlite3_bind_int64(FStmt, index, value); rc != SQLITE_OK)
        FDb.Throw(rc);
}

void TSqliteStatement::Bind(int index, const std::string& value)
{
    if (const int rc = FApi.sqlite3_bind_text(FStmt, index, value.data(), static_cast<int>(value.size()),
                                              SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        FDb.Throw(rc);
}

void TSqliteStatement::BindNull(int index)
{
    if (const int rc = FApi.sqlite3_bind_null(FStmt, index); rc != SQLITE_OK)
        FDb.Throw(rc);
}

bool TSqliteStatement::Step()
{
    const int rc = FApi.sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement is left ready for another try (a busy database).
    std::string message = FApi.sqlite3_errmsg(FDb.Handle());
    // The message is copied before the reset, which can change the handle's error state. Bound
    // values survive a reset.
    FApi.sqlite3_reset(FStmt);
    throw TSqliteError(rc, message);
}

void TSqliteStatement::Exec()
{
    // Any rows are stepped over and dropped; the reset then lets the statement run again.
    while (Step()) {
    }
    Reset();
}

void TSqliteStatement::Reset() { FApi.sqlite3_reset(FStmt); }

std::string TSqliteStatement::Text(int column) const
{
    const auto* text = FApi.sqlite3_column_text(FStmt, column);
    // A NULL column and an empty text both come back as an empty string.
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

TSqliteTransaction::TSqliteTransaction(TSqliteDb& db, const char* begin) : FDb(&db) { FDb->Exec(begin); }

TSqliteTransaction::TSqliteTransaction(TPrepared& prepared) : FPrepared(&prepared) { FPrepared->Begin.Exec(); }

TSqliteTransaction::~TSqliteTransaction()
{
    if (!FOpen)
        return;
    try {
        if (FPrepared)
            FPrepared->Rollback.Exec();
        else
            FDb->Exec("ROLLBACK");
    } catch (const TSqliteError&) {
        // SQLite has rolled back on its own after some errors: nothing is open.
    }
}

void TSqliteTransaction::Commit()
{
    if (FPrepared)
        FPrepared->Commit.Exec();
    else
        FDb->Exec("COMMIT");
    // Reached only when COMMIT did not throw, so after a failed commit the destructor still rolls
    // back.
    FOpen = false;
}

} // namespace velarin
