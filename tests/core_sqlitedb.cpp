// The few RAII types the journal reaches SQLite through.

#include <gtest/gtest.h>

#include "core_support.h"
#include "core/journal/sqlitedb.h"

using namespace velarin;
using velarin::testing::TScratchDir;

namespace {

// A transaction left without Commit — here by a statement that fails inside
// it — is rolled back: what it wrote is gone and the next one can begin.
// Both forms: the statements' text given, and statements prepared once.
TEST(SqliteTransaction, RollsBackUnlessCommitted)
{
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "by text");
        TScratchDir dir;
        TSqliteDb db(dir.File("t.sqlite"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        db.Exec("CREATE TABLE t(x INTEGER PRIMARY KEY)");
        TSqliteTransaction::TPrepared statements(db, "BEGIN IMMEDIATE");
        TSqliteStatement insert(db, "INSERT INTO t VALUES (?)");
        const auto write = [&](std::initializer_list<std::int64_t> values, bool commit) {
            std::optional<TSqliteTransaction> t;
            if (prepared)
                t.emplace(statements);
            else
                t.emplace(db, "BEGIN IMMEDIATE");
            for (const std::int64_t v : values) {
                insert.Bind(1, v);
                insert.Exec();
            }
            if (commit)
                t->Commit();
        };
        EXPECT_THROW(write({1, 1}, true), TSqliteError);   // the second row breaks the key
        EXPECT_EQ(db.QueryInt("SELECT count(*) FROM t"), 0);
        write({2}, false);
        EXPECT_EQ(db.QueryInt("SELECT count(*) FROM t"), 0);
        write({3}, true);
        EXPECT_EQ(db.QueryInt("SELECT count(*) FROM t"), 1);
    }
}

} // namespace
