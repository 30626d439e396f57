/*
 * Wraps SQLite's C API so that failing result codes become TSqliteError, while destructors close
 * connections, finalize statements and roll back open transactions. A TSqliteDb comes first.
 * Statements compile against it and hold a reference to that object, so it must outlive them and
 * stay where it is. A transaction runs through the same statements, or through plain SQL text, and
 * is undone unless Commit succeeds.
 */
#include "core/journal/sqlitedb.h"

namespace velarin {

TSqliteDb::TSqliteDb(const std::string& path, int flags, int busyMs)
{
    // The destructor does not run when a constructor throws, so the failure path must close the
    // handle itself, after copying the message that the handle owns.
    const int rc = ::sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A handle comes back even from a failed open, to tell why and be closed.
        std::string message = FDb ? ::sqlite3_errmsg(FDb) : ::sqlite3_errstr(rc);
        ::sqlite3_close_v2(FDb);
        FDb = nullptr;
        throw TSqliteError(rc, message);
    }
    ::sqlite3_extended_result_codes(FDb, 1);
    ::sqlite3_busy_timeout(FDb, busyMs);
}

TSqliteDb::~TSqliteDb()
{
    if (FDb)
        ::sqlite3_close_v2(FDb);
}

// The message is the connection's latest, so call this before anything else uses the connection.
void TSqliteDb::Throw(int code) const
{
    throw TSqliteError(code, ::sqlite3_errmsg(FDb));
}

void TSqliteDb::Exec(const std::string& sql)
{
    char* message = nullptr;
    // Execution stops at the first failing statement; outside a transaction, the earlier ones stay
    // in effect.
    const int rc = ::sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : ::sqlite3_errstr(rc);
        ::sqlite3_free(message);
        throw TSqliteError(rc, text);
    }
}

std::int64_t TSqliteDb::QueryInt(const char* sql)
{
    TSqliteStatement query(*this, sql);
    if (!query.Step())
        throw TSqliteError(SQLITE_MISUSE, std::string("no row: ") + sql);
    // An SQL NULL reads as 0 here.
    return query.Int64(0);
}

void TSqliteDb::SetBusyTimeout(int ms) { ::sqlite3_busy_timeout(FDb, ms); }

std::int64_t TSqliteDb::LastInsertRowid() const { return ::sqlite3_last_insert_rowid(FDb); }

TSqliteStatement::TSqliteStatement(TSqliteDb& db, const char* sql) : FDb(db)
{
    const int rc = ::sqlite3_prepare_v2(db.Handle(), sql, -1, &FStmt, nullptr);
    if (rc != SQLITE_OK)
        db.Throw(rc);
}

TSqliteStatement::~TSqliteStatement() { ::sqlite3_finalize(FStmt); }

void TSqliteStatement::Bind(int index, std::int64_t value)
{
    if (const int rc = ::sqlite3_bind_int64(FStmt, index, value); rc != SQLITE_OK)
        FDb.Throw(rc);
}

void TSqliteStatement::Bind(int index, const std::string& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go before Step.
    if (const int rc = ::sqlite3_bind_text(FStmt, index, value.data(), static_cast<int>(value.size()),
                                              SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        FDb.Throw(rc);
}

void TSqliteStatement::BindNull(int index)
{
    if (const int rc = ::sqlite3_bind_null(FStmt, index); rc != SQLITE_OK)
        FDb.Throw(rc);
}

bool TSqliteStatement::Step()
{
    const int rc = ::sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement is left ready for another try (a busy database).
    std::string message = ::sqlite3_errmsg(FDb.Handle());
    ::sqlite3_reset(FStmt);
    // The code may be extended: 517 gives Primary() 517 & 0xff = 5, SQLITE_BUSY.
    throw TSqliteError(rc, message);
}

void TSqliteStatement::Exec()
{
    while (Step()) {
    }
    // Bindings survive the reset, so a reused statement keeps old values until they are bound
    // again.
    Reset();
}

void TSqliteStatement::Reset() { ::sqlite3_reset(FStmt); }

std::string TSqliteStatement::Text(int column) const
{
    const auto* text = ::sqlite3_column_text(FStmt, column);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// If BEGIN throws, no destructor runs and no rollback is tried.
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
    // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
    FOpen = false;
}

} // namespace velarin
