#pragma once
// SQLite for the journal, through its C API behind a few RAII types.
//
// Every failure is thrown as TSqliteError, SQLite's own code with it.

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velarin {

class TSqliteError : public std::runtime_error {
public:
    // `code` is SQLite's extended result code.
    TSqliteError(int code, const std::string& message) : std::runtime_error(message), FCode(code) {}
    int Code() const { return FCode; }
    int Primary() const { return FCode & 0xff; }

private:
    int FCode;
};

class TSqliteDb {
public:
    // sqlite3_open_v2 with `flags`; waits up to `busyMs` for another holder.
    TSqliteDb(const std::string& path, int flags, int busyMs = 0);
    ~TSqliteDb();
    TSqliteDb(TSqliteDb&& other) noexcept : FDb(other.FDb) { other.FDb = nullptr; }
    TSqliteDb& operator=(TSqliteDb&&) = delete;
    TSqliteDb(const TSqliteDb&) = delete;

    sqlite3* Handle() const { return FDb; }
    // Runs one or more statements that return no rows.
    void Exec(const std::string& sql);
    // The first column of the first row of a one-row query.
    std::int64_t QueryInt(const char* sql);
    void SetBusyTimeout(int ms);
    std::int64_t LastInsertRowid() const;
    // Throws what the last failed call on this connection left.
    [[noreturn]] void Throw(int code) const;

private:
    sqlite3* FDb = nullptr;
};

class TSqliteStatement {
public:
    TSqliteStatement(TSqliteDb& db, const char* sql);
    ~TSqliteStatement();
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    // Parameters count from 1.
    void Bind(int index, std::int64_t value);
    void Bind(int index, const std::string& value);
    void BindNull(int index);
    // True with a row to read, false when done.
    bool Step();
    // Runs a statement that returns no rows, and readies it for the next use.
    void Exec();
    void Reset();

    // Columns count from 0.
    std::int64_t Int64(int column) const { return ::sqlite3_column_int64(FStmt, column); }
    int Int(int column) const { return ::sqlite3_column_int(FStmt, column); }
    bool IsNull(int column) const { return ::sqlite3_column_type(FStmt, column) == SQLITE_NULL; }
    bool IsInteger(int column) const { return ::sqlite3_column_type(FStmt, column) == SQLITE_INTEGER; }
    std::string Text(int column) const;

private:
    TSqliteDb& FDb;
    sqlite3_stmt* FStmt = nullptr;
};

// A transaction that rolls back unless committed.
class TSqliteTransaction {
public:
    TSqliteTransaction(TSqliteDb& db, const char* begin = "BEGIN");
    // The same through statements prepared once, for a transaction made
    // again and again (one per answer): their text is not parsed each time.
    struct TPrepared {
        TSqliteStatement Begin, Commit, Rollback;
        TPrepared(TSqliteDb& db, const char* begin)
            : Begin(db, begin), Commit(db, "COMMIT"), Rollback(db, "ROLLBACK") {}
    };
    explicit TSqliteTransaction(TPrepared& prepared);
    ~TSqliteTransaction();
    TSqliteTransaction(const TSqliteTransaction&) = delete;
    TSqliteTransaction& operator=(const TSqliteTransaction&) = delete;
    void Commit();

private:
    TSqliteDb* FDb = nullptr;
    TPrepared* FPrepared = nullptr;
    bool FOpen = true;
};

} // namespace velarin
