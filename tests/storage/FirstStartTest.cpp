// The first start of the program, cut short before each of its statements
// (as a kill or a power cut would end it), must leave a user database that
// the next start completes: version 34 and every default setting, once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string_view>

#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "storage/UserSchema.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

constexpr int kKilled = 77;

// Counts the points where a start can be cut short and ends the process at
// once when the count reaches killAt (0: never). A point is every statement
// that runs outside a transaction, the first one inside a transaction and
// its COMMIT: the statements between those leave nothing new on disk, and a
// statement that ran outside a transaction by mistake is a point of its own.
struct KillPoint {
    static inline int points = 0;
    static inline int killAt = 0;
    static inline bool inTransaction = false;

    static int onStatement(unsigned, void*, void* statement, void*) {
        sqlite3_stmt* stmt = static_cast<sqlite3_stmt*>(statement);
        const bool wasInTransaction = inTransaction;
        inTransaction = sqlite3_get_autocommit(sqlite3_db_handle(stmt)) == 0;
        const bool commit = std::string_view(sqlite3_sql(stmt)).starts_with("COMMIT");
        if ((!inTransaction || !wasInTransaction || commit) && ++points == killAt) {
            _exit(kKilled);
        }
        return 0;
    }
    static int watch(sqlite3* db, char**, const sqlite3_api_routines*) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &KillPoint::onStatement, nullptr);
        return SQLITE_OK;
    }
    // Every connection opened while an object lives is watched.
    KillPoint() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&KillPoint::watch)); }
    ~KillPoint() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&KillPoint::watch)); }
};

// The storage part of a start in the order of the boot: open the user
// database (a new one gets "info"), upgrade an existing one, create the
// settings table with its defaults when there is none, load the settings.
bool start(const std::string& path) {
    DBManager db;
    UserSchema schema(db);
    bool created = false;
    int version = 0;
    if (schema.open(path, created) != 0 || (!created && schema.upgradeSchema(created, version) > 1)) {
        return false;
    }
    if (!SettingsStore::settingsTableExists(&db) && SettingsStore::createSettingsTable(&db) != 0) {
        return false;
    }
    SettingsStore store(&db);
    return true;
}

// What a cut-short start left behind, before the next start looks at it.
std::string leftState(const std::string& path) {
    if (!std::filesystem::exists(path)) {
        return "no file";
    }
    if (std::filesystem::file_size(path) == 0 && !std::filesystem::exists(path + "-wal")) {
        return "0 bytes";
    }
    // Read-only, so that looking changes nothing of what the next start finds.
    sqlite3* db = nullptr;
    std::string tables;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master ORDER BY name;", -1, &stmt, nullptr);
        while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
            tables +=
                (tables.empty() ? "" : " ") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return tables.empty() ? "no table" : tables;
}

void expectComplete(const std::string& path, int killedAt) {
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(path, created), 0) << killedAt;
    EXPECT_EQ(UserSchema(db).schemaVersion(), 34) << killedAt;
    int rows = 0;
    EXPECT_EQ(db.count("info", nullptr, rows), 0) << killedAt;
    EXPECT_EQ(rows, 1) << killedAt;
    QueryTable voice;
    EXPECT_EQ(db.query("SELECT voice_version, voice_date FROM info;", voice), 0) << killedAt;

    QueryTable settings;
    ASSERT_EQ(db.query("SELECT key, value FROM settings ORDER BY rowid;", settings), 0) << killedAt;
    const auto& defaults = SettingsStore::defaults();
    ASSERT_EQ(settings.rows, static_cast<int>(defaults.size())) << killedAt;
    for (int r = 0; r < settings.rows; ++r) {
        EXPECT_EQ(settings.value(r, 0), defaults[r].key) << killedAt;
        EXPECT_EQ(settings.value(r, 1), defaults[r].value) << killedAt;
    }
}

TEST(FirstStartTest, KilledAtAnyStatementTheNextStartCompletesTheDatabase) {
    KillPoint watch;
    test::TempDir dir;
    ASSERT_TRUE(start(dir.file("uncut")));
    const int points = KillPoint::points;
    ASSERT_GE(points, 12);  // file set-up, "info", the settings, the missing defaults
    expectComplete(dir.file("uncut"), 0);

    std::set<std::string> states;
    for (int killAt = 1; killAt <= points; ++killAt) {
        const std::string path = dir.file("db" + std::to_string(killAt));
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            KillPoint::points = 0;
            KillPoint::killAt = killAt;
            start(path);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), kKilled) << killAt;

        states.insert(leftState(path));
        ASSERT_TRUE(start(path)) << killAt;
        expectComplete(path, killAt);
    }
    // The kills hit the states that used to stay broken for ever.
    EXPECT_TRUE(states.count("0 bytes")) << testing::PrintToString(states);
    EXPECT_TRUE(states.count("info")) << testing::PrintToString(states);
}

// A database left by an earlier version of this program with "info" and an
// empty "settings" table gets every default at the next start.
TEST(FirstStartTest, EmptySettingsTableGetsItsDefaults) {
    test::TempDir dir;
    const std::string path = dir.file("appdata");
    {
        DBManager db;
        bool created = false;
        ASSERT_EQ(UserSchema(db).open(path, created), 0);
        ASSERT_EQ(db.directQuery("CREATE TABLE settings (key VARCHAR(20), value VARCHAR(10));"), 0);
    }
    ASSERT_TRUE(start(path));
    expectComplete(path, 0);
}

}  // namespace
}  // namespace korvel
