/*
 * Runs DBManager against real SQLite files in temporary folders and checks the codes and values it
 * hands back. A test normally opens a path, builds its tables with directQuery and reads them back
 * through the query methods. Later tests make a write fail, inside a transaction or for lack of
 * room, and look at what the manager keeps. The last ones close, reopen or copy a database and
 * check which files exist afterwards.
 */
#include "storage/DBManager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "storage/SqlStatement.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

TEST(DBManagerTest, OpenCreatesMissingFilesAndTellsEmptyOnesApart) {
    test::TempDir dir;
    struct Case {
        const char* name;
        const char* bytes;  // null: no file
        bool created;
    };
    // A file of zero bytes counts as created just like a missing one, while a file holding text
    // that is no database still opens with 0 but is not reported as new.
    const Case cases[] = {
        {"missing", nullptr, true},
        {"zero-bytes", "", true},
        {"not-a-database", "this is no database file at all, it is long enough to have a header", false},
    };
    for (const Case& c : cases) {
        const std::string path = c.bytes != nullptr ? dir.write(c.name, c.bytes) : dir.file(c.name);
        DBManager db;
        bool created = !c.created;
        ASSERT_EQ(db.open(path, created), 0) << c.name;
        EXPECT_EQ(created, c.created) << c.name;
        EXPECT_TRUE(std::filesystem::exists(path)) << c.name;
    }

    // A database with a table is not new; opening its path again keeps the
    // connection.
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(dir.file("missing"), created), 0);
    ASSERT_EQ(db.directQuery("CREATE TABLE t (a);"), 0);
    // Without this close the next open would keep the connection instead of judging the file
    // afresh.
    db.close();
    ASSERT_EQ(db.open(dir.file("missing"), created), 0);
    EXPECT_FALSE(created);
    EXPECT_EQ(db.open(dir.file("missing"), created), 0);
    EXPECT_FALSE(created);

    // Crash-safe but never unsynchronised.
    std::string journal;
    // In SQLite 0 is OFF, 1 is NORMAL and 2 is FULL; starting from 0 makes a query that sets
    // nothing fail the check below.
    int synchronous = 0;
    db.queryString(journal, "PRAGMA journal_mode;");
    db.queryInt(synchronous, "PRAGMA synchronous;");
    EXPECT_EQ(journal, "wal");
    EXPECT_EQ(synchronous, 1);
}

TEST(DBManagerTest, OperationsWithoutDatabase) {
    DBManager db;
    // Both outputs start with leftovers, because a failed single-value query must clear them: 7
    // becomes 0 and the text becomes empty.
    int out = 7;
    std::string text = "x";
    EXPECT_EQ(db.directQuery("SELECT 1;"), -1);
    EXPECT_EQ(db.queryInt(out, "SELECT 1;"), -2);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(db.queryString(text, "SELECT 1;"), -2);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(db.count("info", nullptr, out), -1);
    EXPECT_EQ(db.reopen(), -1);
    EXPECT_NE(db.transaction([] { return 0; }), 0);
}

TEST(DBManagerTest, SingleValuesAndQuotedText) {
    test::TempDir dir;
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(dir.file("db"), created), 0);
    ASSERT_EQ(db.directQuery("CREATE TABLE t (k, v);"), 0);
    // Pasted in raw, the first quote would end the literal early; %q doubles each single quote, so
    // the text is stored and found unchanged.
    const char* tricky = "it's '); DROP TABLE t; --";
    ASSERT_EQ(db.directQuery(DBManager::format("INSERT INTO t VALUES('a','%q');", tricky)), 0);
    std::string value;
    EXPECT_EQ(db.queryString(value, "SELECT v FROM t WHERE v='%q';", tricky), 0);
    EXPECT_EQ(value, tricky);
    EXPECT_TRUE(db.tableExists("t"));
    // Unquoted, this name would make the lookup's condition true for every row; quoted, it names
    // no existing table.
    EXPECT_FALSE(db.tableExists("x' OR '1'='1"));

    int number = 5;
    // Text that is no number reads as 0 and still counts as success; the 5 shows that the output
    // is overwritten.
    EXPECT_EQ(db.queryInt(number, "SELECT 'abc';"), 0);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(db.queryInt(number, "SELECT 1, 2;"), 0);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(db.queryInt(number, "SELECT '42x';"), 0);
    EXPECT_EQ(number, 42);
    EXPECT_NE(db.queryInt(number, "SELECT nonsense FROM nowhere;"), 0);

    float real = 1;
    EXPECT_EQ(db.queryFloat(real, "SELECT '%q';", "12,5"), 0);
    EXPECT_FLOAT_EQ(real, 12.5f);
    EXPECT_EQ(db.queryFloat(real, "SELECT 'x';"), 0);
    EXPECT_FLOAT_EQ(real, 0.0f);

    int rows = -5;
    EXPECT_EQ(db.count("t", "k='a'", rows), 0);
    EXPECT_EQ(rows, 1);
    // Without a table name the row count becomes -1, which cannot be mistaken for an empty table.
    EXPECT_EQ(db.count(nullptr, nullptr, rows), 1);
    EXPECT_EQ(rows, -1);

    QueryTable table;
    ASSERT_EQ(db.queryTable(table, "SELECT k, v, NULL AS n FROM t WHERE k='%q';", "a"), 0);
    ASSERT_EQ(table.columns, 3);
    ASSERT_EQ(table.rows, 1);
    EXPECT_EQ(table.columnName(2), "n");
    EXPECT_EQ(table.value(0, 1), tricky);
    EXPECT_EQ(table.value(0, 2), "");
}

TEST(DBManagerTest, TransactionKeepsAllOrNothing) {
    test::TempDir dir;
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(dir.file("db"), created), 0);
    ASSERT_EQ(db.directQuery("PRAGMA foreign_keys = ON;"
                             "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                             "CREATE TABLE child (parent INT REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"
                             "CREATE TABLE t (a);"),
              0);
    auto rows = [&db] {
        int n = -1;
        db.count("t", nullptr, n);
        return n;
    };

    EXPECT_EQ(db.transaction([&db] { return db.directQuery("INSERT INTO t VALUES(1);"); }), 0);
    EXPECT_EQ(rows(), 1);

    // The body fails after a statement that succeeded.
    EXPECT_NE(db.transaction([&db] {
        // Only the second statement's result leaves the body; its failure takes row 2 back out, so
        // the count stays 1.
        db.directQuery("INSERT INTO t VALUES(2);");
        return db.directQuery("INSERT INTO nowhere VALUES(3);");
    }),
              0);
    EXPECT_EQ(rows(), 1);

    // The commit fails (a deferred constraint) and leaves the transaction
    // open: it is rolled back, not left to swallow later statements.
    EXPECT_EQ(db.transaction([&db] {
        // No parent 99 exists, yet the child insert succeeds since its check is deferred; the body
        // therefore answers 0 and the constraint error comes from the commit.
        db.directQuery("INSERT INTO t VALUES(4);");
        return db.directQuery("INSERT INTO child VALUES(99);");
    }),
              SQLITE_CONSTRAINT);
    EXPECT_EQ(sqlite3_get_autocommit(db.handle()), 1);
    EXPECT_EQ(rows(), 1);
}

// A database that may not grow answers SQLITE_FULL as a full disk does:
// whichever way the write ran, the manager remembers it until the next open,
// and a failure of another kind is no full disk.
TEST(DBManagerTest, AWriteRefusedForAFullDiskIsRemembered) {
    test::TempDir dir;
    // At SQLite's usual page size of 4096 bytes, the 8 pages allowed below hold 32768 bytes, so a
    // blob of 100000 cannot fit.
    const std::string blob = "INSERT INTO t VALUES (zeroblob(100000));";
    const struct {
        const char* way;
        std::function<int(DBManager&)> write;
    } ways[] = {
        {"direct", [&](DBManager& db) { return db.directQuery(blob); }},
        {"statement", [&](DBManager& db) { return SqlStatement(db, blob).execute(); }},
    };
    for (const auto& w : ways) {
        const std::string path = dir.file(std::string(w.way) + ".db");
        DBManager db;
        bool created = false;
        ASSERT_EQ(db.open(path, created), 0) << w.way;
        ASSERT_EQ(db.directQuery("CREATE TABLE t (b BLOB);"), 0) << w.way;
        EXPECT_NE(db.directQuery("INSERT INTO missing VALUES (1);"), 0) << w.way;
        EXPECT_FALSE(db.diskWasFull()) << w.way << ": a missing table is no full disk";
        ASSERT_EQ(db.directQuery("PRAGMA max_page_count = 8;"), 0) << w.way;
        EXPECT_EQ(w.write(db) & 0xff, SQLITE_FULL) << w.way;
        EXPECT_TRUE(db.diskWasFull()) << w.way;
        // Opening a path that is already open keeps the connection, so the close is needed for the
        // next open to start afresh.
        ASSERT_EQ(db.close(), 0) << w.way;
        ASSERT_EQ(db.open(path, created), 0) << w.way;
        EXPECT_FALSE(db.diskWasFull()) << w.way << " after the next open";
    }
}

TEST(DBManagerTest, ReopenOpensTheLastPathWithoutCreatingIt) {
    test::TempDir dir;
    const std::string path = dir.file("db");
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(path, created), 0);
    EXPECT_EQ(db.reopen(), 0);
    db.close();
    EXPECT_EQ(db.state(), 0u);
    EXPECT_EQ(db.reopen(), 0);
    EXPECT_TRUE(db.isOpen());
    db.close();
    std::filesystem::remove(path);
    // Unlike open, which would make the missing file, reopen fails and leaves the folder as it
    // was.
    EXPECT_EQ(db.reopen(), SQLITE_CANTOPEN);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The names of a folder's files, sorted.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A delivered database in write-ahead-log mode whose rows still lie in its
// log, with no index of the log beside it (as a card may hold it): read
// only, it answers every row, and nothing is made or left in its folder.
TEST(DBManagerTest, AReadOnlyDatabaseWithItsLogBesideItIsReadWithoutWritingThere) {
    test::TempDir dir;
    const std::string writerPath = dir.file("writer/alerts.123");
    std::filesystem::create_directories(dir.file("writer"));
    std::filesystem::create_directories(dir.file("card"));
    const std::string path = dir.file("card/alerts.123");
    {
        // The writer must stay open during the copy: closing the last connection normally moves
        // the log into the database and deletes it.
        DBManager writer;
        bool created = false;
        ASSERT_EQ(writer.open(writerPath, created), 0);
        // With automatic checkpoints off, the table and both rows stay in the log, so a reader
        // that ignored it would not find them.
        ASSERT_EQ(writer.directQuery("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                                     "CREATE TABLE alerts (name TEXT); INSERT INTO alerts VALUES ('a'), ('b');"),
                  0);
        // The file and its log as the writer left them, while it still runs.
        std::filesystem::copy_file(writerPath, path);
        std::filesystem::copy_file(writerPath + "-wal", path + "-wal");
    }
    const std::vector<std::string> before = filesIn(dir.file("card"));
    DBManager db;
    ASSERT_EQ(db.openReadOnly(path), 0);
    int rows = 0;
    EXPECT_EQ(db.queryInt(rows, "SELECT count(1) FROM alerts;"), 0);
    EXPECT_EQ(rows, 2);
    // Compared while the connection is open and again after the close, since a log index may exist
    // only in between.
    EXPECT_EQ(filesIn(dir.file("card")), before);
    db.close();
    EXPECT_EQ(filesIn(dir.file("card")), before);
}

}  // namespace
}  // namespace korvel
