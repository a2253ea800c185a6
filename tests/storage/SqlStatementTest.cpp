/*
 * Exercises SqlStatement, its one-call helpers and SqlTransaction against a real database file.
 * The fixture opens a new database with one table t for each test, so row counts start at 0. The
 * tests follow a statement from binding through execution to reset or reuse, checking that values
 * are stored literally, that none survives into the next run and that kept statements don't block
 * closing. The last test covers rollback, commit and nesting.
 */
#include "storage/SqlStatement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "storage/DBManager.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

class SqlStatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        bool created = false;
        ASSERT_EQ(db.open(dir.file("db"), created), 0);
        ASSERT_EQ(db.directQuery("CREATE TABLE t (name TEXT, n INTEGER);"), 0);
    }
    // The fallback -1 keeps a failed query apart from an empty table, which counts 0.
    int64_t rows() { return queryBoundInt(db, "SELECT count(1) FROM t;", {}, -1); }

    // Members are destroyed in reverse order, so db goes before the directory that holds its file;
    // keep dir first.
    test::TempDir dir;
    DBManager db;
};

// Each text is looked up by equality after its insert, so a quote, a LIKE wildcard or SQL inside
// it must come back unchanged. The empty text must match too, which it would not if it were stored
// as NULL. The four rows counted afterwards also show that t was not dropped.
TEST_F(SqlStatementTest, TextsAreBoundNeverRead) {
    for (const char* text : {"O'Brien", "x'); DROP TABLE t; --", "%_\\", ""}) {
        ASSERT_EQ(executeBound(db, "INSERT INTO t VALUES (?1, ?2);", {text, 7}), 0) << text;
        std::string back;
        EXPECT_TRUE(queryBoundText(db, "SELECT name FROM t WHERE name = ?1;", {text}, back)) << text;
        EXPECT_EQ(back, text);
    }
    EXPECT_EQ(rows(), 4);
    EXPECT_NE(executeBound(db, "INSERT INTO nowhere VALUES (?1);", {1}), 0);
    EXPECT_NE(executeBound(db, "INSERT INTO t VALUES (?1, ?2);", {1, 2, 3}), 0);  // one value too many
}

TEST_F(SqlStatementTest, AResetStatementRunsAgainWithFreshValues) {
    ASSERT_EQ(db.directQuery("CREATE TABLE u (name TEXT NOT NULL, n INTEGER);"), 0);
    SqlStatement insert(db, "INSERT INTO u VALUES (?1, ?2);");
    insert.bind({nullptr, 1});
    EXPECT_NE(insert.execute(), 0);  // NOT NULL refuses the row
    insert.reset();
    // A list assembled before the statement owns its texts.
    std::vector<SqlValue> values{std::string("kept"), 2};
    insert.bind(values);
    EXPECT_EQ(insert.execute(), 0);
    insert.reset();
    // Binds parameter 2 alone. If "kept" had survived the reset, the insert would succeed and the
    // count below would be 2 instead of 1.
    insert.bind(2, 3);  // the reset cleared the name: NULL again
    EXPECT_NE(insert.execute(), 0);
    EXPECT_EQ(queryBoundInt(db, "SELECT count(1) FROM u WHERE name = 'kept' AND n = 2;", {}, -1), 1);
    EXPECT_EQ(queryBoundInt(db, "SELECT count(1) FROM u;", {}, -1), 1);
}

// Prepared statements on the handle, those kept for reuse among them.
int preparedStatements(sqlite3* handle) {
    int count = 0;
    // sqlite3_next_stmt starts from the first statement when given null and answers null after the
    // last one.
    for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s != nullptr; s = sqlite3_next_stmt(handle, s)) ++count;
    return count;
}

TEST_F(SqlStatementTest, AStatementGivenBackIsReusedWithoutItsValues) {
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(executeBound(db, "INSERT INTO t VALUES (?1, ?2);", {"a", i}), 0);
    }
    EXPECT_EQ(preparedStatements(db.handle()), 1) << "each insert prepared its statement anew";
    {
        // Same SQL text as in the loop, so this takes the kept statement. Five rows from the loop
        // and this one make the 6 expected below.
        SqlStatement insert(db, "INSERT INTO t VALUES (?1, ?2);");
        insert.bind(2, 9);  // the name stays unbound: NULL, not the last run's "a"
        EXPECT_EQ(insert.execute(), 0);
    }
    EXPECT_EQ(queryBoundInt(db, "SELECT count(1) FROM t WHERE name IS NULL AND n = 9;", {}, -1), 1);
    EXPECT_EQ(rows(), 6);
}

TEST_F(SqlStatementTest, CachedStatementsDoNotKeepTheDatabaseOpen) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(executeBound(db, "INSERT INTO t VALUES (?1, ?2);", {"a", i}), 0);
    }
    int seen = 0;
    {
        SqlStatement rowsOf(db, "SELECT n FROM t WHERE name = ?1 ORDER BY n;", {"a"});
        while (rowsOf.next()) {
            // The same statement while the first still reads gets its own.
            EXPECT_EQ(queryBoundInt(db, "SELECT n FROM t WHERE name = ?1 ORDER BY n;", {"a"}), 0);
            EXPECT_EQ(rowsOf.integer(0), seen++);
        }
    }
    // The block above has ended, so rowsOf has given its statement back before close() is called.
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(db.close(), SQLITE_OK);
}

TEST_F(SqlStatementTest, TransactionsRollBackUnlessCommittedAndJoinAnOuterOne) {
    {
        SqlTransaction transaction(db);
        ASSERT_TRUE(transaction.active());
        executeBound(db, "INSERT INTO t VALUES ('lost', 1);");
    }
    EXPECT_EQ(rows(), 0);
    {
        SqlTransaction outer(db);
        executeBound(db, "INSERT INTO t VALUES ('outer', 1);");
        {
            SqlTransaction inner(db);
            executeBound(db, "INSERT INTO t VALUES ('inner', 2);");
            // The inner commit reports success but leaves the transaction open, so the outer
            // rollback still discards both rows.
            EXPECT_EQ(inner.commit(), 0);
            EXPECT_TRUE(db.inTransaction());
        }
        outer.rollback();
    }
    EXPECT_EQ(rows(), 0);
    SqlTransaction kept(db);
    executeBound(db, "INSERT INTO t VALUES ('kept', 1);");
    EXPECT_EQ(kept.commit(), 0);
    EXPECT_EQ(rows(), 1);
}

}  // namespace
}  // namespace korvel
