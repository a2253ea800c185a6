#include "storage/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/Publications.h"
#include "core/config/AppConfig.h"
#include "core/config/ConfigTree.h"
#include "core/threading/WindowTimer.h"
#include "storage/DBManager.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/TestMessageLoop.h"

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace korvel {
namespace {

// Counts the commits and row updates that reach the database file.
struct WriteCounter {
    int commits = 0;
    int updates = 0;
    static int onCommit(void* self) {
        ++static_cast<WriteCounter*>(self)->commits;
        return 0;
    }
    static void onUpdate(void* self, int operation, const char*, const char*, sqlite3_int64) {
        if (operation == SQLITE_UPDATE) {
            ++static_cast<WriteCounter*>(self)->updates;
        }
    }
};

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        bool created = false;
        ASSERT_EQ(db.open(dir.file("appdata"), created), 0);
        ASSERT_EQ(SettingsStore::createSettingsTable(&db), 0);
        setAppTimer(&timer);
        timer.start();
        store = std::make_unique<SettingsStore>(&db);
        published().settings = store.get();
        sqlite3_commit_hook(db.handle(), &WriteCounter::onCommit, &writes);
        sqlite3_update_hook(db.handle(), &WriteCounter::onUpdate, &writes);
    }
    void TearDown() override {
        store.reset();
        setAppTimer(nullptr);
    }
    void tickAfter(int64_t ms) {
        clock.advance(ms);
        timer.tick();
    }
    std::string stored(const char* key) {
        std::string value;
        db.queryString(value, "SELECT value FROM settings WHERE key='%q';", key);
        return value;
    }

    test::TempDir dir;
    DBManager db;
    test::FakeClock clock;
    test::TestMessageLoop loop;
    WindowTimer timer{&loop};
    std::unique_ptr<SettingsStore> store;
    WriteCounter writes;
};

TEST_F(SettingsStoreTest, DefaultsAndReaders) {
    int rows = 0;
    db.count("settings", nullptr, rows);
    EXPECT_EQ(rows, 50);
    EXPECT_EQ(getSettingInt("WorldX"), -1);  // empty until first set
    EXPECT_EQ(getSettingInt("HomeX"), 0);
    EXPECT_EQ(getSettingInt("LastGpsPort"), -1);
    EXPECT_EQ(getSettingInt("LastGpsBaudRate"), 57600);
    EXPECT_EQ(getSettingInt("NoSuchKey"), -1);
    EXPECT_EQ(getSettingString("NavigationTogglerSet"), "TimeDestination DistanceDestination");
    EXPECT_EQ(getSettingString("NoSuchKey"), "");
    EXPECT_TRUE(getSettingBool("SnapOn"));
    setSetting("SnapOn", "True");
    EXPECT_FALSE(getSettingBool("SnapOn"));
    setSettingBool("ScaleOn", 2);
    EXPECT_EQ(getSettingString("ScaleOn"), "false");
    setSettingBool("ScaleOn", 1);
    EXPECT_EQ(getSettingString("ScaleOn"), "true");
    setSettingInt("SpeakerVolume", 2);
    EXPECT_EQ(getSettingInt("SpeakerVolume"), 2);

    published().settings = nullptr;
    EXPECT_EQ(getSettingString("SnapOn"), "");
    EXPECT_EQ(getSettingInt("HomeX"), -1);
    setSetting("SnapOn", "x");  // nothing happens without a store
    published().settings = store.get();
    EXPECT_EQ(getSettingString("SnapOn"), "True");
}

// A damaged row (no number, or a number outside the setting's range) reads
// as the setting's default, or as missing where the default is no number; a
// level is held to its range; the "none" position passes, and a setting
// without a range keeps any number.
TEST_F(SettingsStoreTest, DamagedNumbersReadAsTheDefault) {
    struct Case {
        const char* key;
        const char* stored;
        int32_t read;
    };
    const Case cases[] = {
        {"ScaleFactor", "2147483647", 16},
        {"ScaleFactor", "1", 16},
        {"ScaleFactor", "450000", 450000},
        {"ScaleFactor", "16 metres", 16},
        {"SpeakerVolume", "-7", 0},
        {"SpeakerVolume", "9", 5},
        {"SpeakerVolume", "99999999999", 4},
        {"SpeakerVolume", "5", 5},
        {"TrafficUpdateTime", "2147483647", 0},
        {"LastGpsPort", "-3", -1},
        {"WorldX", "2000000000", -1},
        {"WorldX", "-108000000", -108000000},
        {"DestinationY", "2147483647", 2147483647},
        {"DestinationY", "-2147483648", -1},
        {"UnrangedNumber", "-2147483648", -2147483648},
    };
    for (const Case& c : cases) {
        store->setSetting(c.key, c.stored);
        EXPECT_EQ(getSettingInt(c.key), c.read) << c.key << " " << c.stored;
    }
}

TEST_F(SettingsStoreTest, BurstOfChangesIsWrittenOnceAfterTheLastChange) {
    for (int i = 0; i < 5; ++i) {
        setSettingInt("ScaleFactor", 10 + i);
        tickAfter(i < 4 ? 200 : 0);  // five changes within 800 ms
    }
    EXPECT_EQ(stored("ScaleFactor"), "16");
    tickAfter(999);
    EXPECT_EQ(writes.commits, 0);
    tickAfter(2);  // the first tick after the 1000 ms
    EXPECT_EQ(writes.commits, 1);
    EXPECT_EQ(writes.updates, 5);
    EXPECT_EQ(stored("ScaleFactor"), "14");
    EXPECT_EQ(store->pendingChanges(), 0u);
}

TEST_F(SettingsStoreTest, NewKeysAreInsertedAtOnceAndQuotesRoundTrip) {
    const char* tricky = "Bob's \"place\"'); DROP TABLE settings; --";
    setSetting("LastSearch", tricky);
    EXPECT_EQ(stored("LastSearch"), tricky);
    setSetting("DestinationName", tricky);
    EXPECT_TRUE(flushSettings());
    EXPECT_EQ(stored("DestinationName"), tricky);

    SettingsStore reloaded(&db);
    EXPECT_EQ(*reloaded.find("DestinationName"), tricky);
    EXPECT_EQ(*reloaded.find("LastSearch"), tricky);
}

TEST_F(SettingsStoreTest, FailedFlushKeepsTheChangesForTheNextOne) {
    ASSERT_EQ(db.directQuery("CREATE TRIGGER refuse BEFORE UPDATE ON settings WHEN NEW.value = 'blocked' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
              0);
    setSetting("Keyboard", "qwerty");
    setSetting("VoiceFile", "blocked");
    EXPECT_FALSE(flushSettings());
    EXPECT_EQ(store->pendingChanges(), 2u);
    EXPECT_EQ(stored("Keyboard"), "abc");  // the transaction was rolled back whole

    ASSERT_EQ(db.directQuery("DROP TRIGGER refuse;"), 0);
    EXPECT_TRUE(flushSettings());
    EXPECT_EQ(stored("Keyboard"), "qwerty");
    EXPECT_EQ(stored("VoiceFile"), "blocked");

    // A row that went missing is written again.
    ASSERT_EQ(db.directQuery("DELETE FROM settings WHERE key='Keyboard';"), 0);
    setSetting("Keyboard", "azerty");
    EXPECT_TRUE(flushSettings());
    EXPECT_EQ(stored("Keyboard"), "azerty");
}

TEST_F(SettingsStoreTest, FailedTimerFlushIsRetriedWithoutAnotherChange) {
    ASSERT_EQ(db.directQuery("CREATE TRIGGER refuse BEFORE UPDATE ON settings WHEN NEW.value = 'blocked' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
              0);
    setSetting("VoiceFile", "blocked");
    tickAfter(1001);
    EXPECT_EQ(store->pendingChanges(), 1u);
    EXPECT_EQ(stored("VoiceFile"), "VoxaEN.zbi");

    ASSERT_EQ(db.directQuery("DROP TRIGGER refuse;"), 0);
    tickAfter(999);
    EXPECT_EQ(store->pendingChanges(), 1u);  // retried after the same delay, not in a loop
    tickAfter(2);
    EXPECT_EQ(stored("VoiceFile"), "blocked");
    EXPECT_EQ(store->pendingChanges(), 0u);
}

// Another thread holds the database for long (an import in one
// transaction): the timer's flush on the user-interface thread does not wait
// for it, keeps its change, and writes it on a later turn.
TEST_F(SettingsStoreTest, TimerFlushDoesNotWaitForAnotherThreadsHoldOnTheDatabase) {
    std::promise<void> held;
    std::promise<void> release;
    std::atomic<bool> released{false};
    std::thread holder([&] {
        std::unique_lock<std::recursive_mutex> hold(db.mutex());
        held.set_value();
        // Bounded, so that a flush that waits fails the test instead of hanging it.
        release.get_future().wait_for(std::chrono::seconds(60));
        released = true;
    });
    held.get_future().wait();
    setSetting("VoiceFile", "held.zbi");
    tickAfter(1001);
    EXPECT_FALSE(released) << "the flush waited for the other thread's hold";
    EXPECT_EQ(store->pendingChanges(), 1u);
    release.set_value();
    holder.join();
    tickAfter(1001);
    EXPECT_EQ(stored("VoiceFile"), "held.zbi");
    EXPECT_EQ(store->pendingChanges(), 0u);
}

// Reset settings drops the table: the pending change is forgotten with the
// values, the flush timer writes nothing back, and the next start finds no
// table (the boot then makes it as a first start does).
TEST_F(SettingsStoreTest, DroppedTableForgetsValuesAndPendingChanges) {
    setSetting("Lang", "5");
    ASSERT_EQ(store->pendingChanges(), 1u);
    EXPECT_TRUE(store->dropSettingsTable());
    EXPECT_FALSE(SettingsStore::settingsTableExists(&db));
    EXPECT_EQ(store->find("Lang"), std::nullopt);
    EXPECT_EQ(store->pendingChanges(), 0u);
    tickAfter(1001);
    store.reset();
    EXPECT_FALSE(SettingsStore::settingsTableExists(&db));
}

int refuseDrop(void*, int action, const char*, const char*, const char*, const char*) {
    return action == SQLITE_DROP_TABLE ? SQLITE_DENY : SQLITE_OK;
}

// A drop the database refuses loses nothing: the rows, the values in memory
// and the change still pending, which the timer writes back as before.
TEST_F(SettingsStoreTest, RefusedDropKeepsEverything) {
    setSetting("Lang", "5");
    EXPECT_TRUE(flushSettings());
    setSetting("Lang", "6");
    sqlite3_set_authorizer(db.handle(), &refuseDrop, nullptr);
    EXPECT_FALSE(store->dropSettingsTable());
    sqlite3_set_authorizer(db.handle(), nullptr, nullptr);
    EXPECT_TRUE(SettingsStore::settingsTableExists(&db));
    EXPECT_EQ(getSettingString("Lang"), "6");
    tickAfter(1001);
    EXPECT_EQ(stored("Lang"), "6");
    int rows = 0;
    db.count("settings", nullptr, rows);
    EXPECT_EQ(rows, 50);
}

TEST_F(SettingsStoreTest, LaterRowsWinAndNullReadsEmpty) {
    ASSERT_EQ(db.directQuery("INSERT INTO settings VALUES('Lang', '9'); INSERT INTO settings VALUES('Empty', NULL);"),
              0);
    SettingsStore reloaded(&db);
    EXPECT_EQ(*reloaded.find("Lang"), "9");
    EXPECT_EQ(*reloaded.find("Empty"), "");
    EXPECT_FALSE(SettingsStore::settingsTableExists(nullptr));
    EXPECT_TRUE(SettingsStore::settingsTableExists(&db));
}

TEST_F(SettingsStoreTest, DestructionWritesPendingChanges) {
    setSetting("RoutingMode", "shortest");
    store.reset();
    EXPECT_EQ(stored("RoutingMode"), "shortest");
}

// A table that lost default rows (or never had them all) gets them back
// when the store is created at start; rows that are there keep their values.
// Workers change and read settings while the user-interface thread's timer
// writes them back: every last value reaches the file once they are done.
TEST_F(SettingsStoreTest, ChangesFromSeveralThreadsAreAllWrittenBack) {
    constexpr int kWorkers = 4;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([w] {
            const std::string own = "Worker" + std::to_string(w);
            const std::string other = "Worker" + std::to_string((w + 1) % kWorkers);
            for (int i = 0; i <= 200; ++i) {
                setSettingInt(own, i);
                setSettingInt("ScaleFactor", i);
                EXPECT_GE(getSettingInt("ScaleFactor"), 0);
                getSettingString(other);
            }
        });
    }
    for (int i = 0; i < 40; ++i) {
        tickAfter(300);
        std::this_thread::yield();
    }
    for (std::thread& worker : workers) worker.join();
    tickAfter(1001);
    for (int w = 0; w < kWorkers; ++w) {
        EXPECT_EQ(stored(("Worker" + std::to_string(w)).c_str()), "200");
    }
    EXPECT_EQ(stored("ScaleFactor"), "200");
    EXPECT_EQ(store->pendingChanges(), 0u);
}

TEST(SettingsDefaultsTest, MissingDefaultRowsAreAddedAtStart) {
    test::TempDir dir;
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(dir.file("appdata"), created), 0);
    ASSERT_EQ(db.directQuery("CREATE TABLE settings (key VARCHAR(20), value VARCHAR(10));"
                             "INSERT INTO settings VALUES('Lang', '7'), ('Own', 'x'), (NULL, 'y');"),
              0);
    for (int start = 0; start < 2; ++start) {
        SettingsStore store(&db);
        int rows = 0;
        db.count("settings", nullptr, rows);
        EXPECT_EQ(rows, 52) << start;  // 50 defaults, "Own" and the row without key
        for (auto [key, value] : {std::pair{"Lang", "7"}, {"LastGpsBaudRate", "57600"}, {"HomeX", "0"}}) {
            const std::optional<std::string> found = store.find(key);
            ASSERT_TRUE(found.has_value()) << key;
            EXPECT_EQ(*found, value) << key;
        }
    }
    // Without the table there is nothing to complete: the boot creates it whole.
    DBManager empty;
    ASSERT_EQ(empty.open(dir.file("empty"), created), 0);
    EXPECT_FALSE(SettingsStore::insertMissingDefaultSettings(&empty));
    EXPECT_FALSE(SettingsStore::settingsTableExists(&empty));
}

TEST(OemDefaultSettingsTest, EditionDefaultsGoIntoTheSettings) {
    ConfigTree tree;
    ASSERT_TRUE(tree.loadFile(std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/oem/navigation.oe"));
    AppConfig config;
    EXPECT_TRUE(config.loadDefaults(tree));
    EXPECT_TRUE(config.poiGroupsVisibleOff());
    ConfigEntryList defaults = config.takeDefaultSettings();
    ASSERT_EQ(defaults.size(), 2u);

    test::TempDir dir;
    DBManager db;
    bool created = false;
    ASSERT_EQ(db.open(dir.file("appdata"), created), 0);
    ASSERT_EQ(SettingsStore::createSettingsTable(&db), 0);
    SettingsStore store(&db);
    store.applyConfigDefaults(std::move(defaults));
    EXPECT_TRUE(config.takeDefaultSettings().empty());
    std::string value;
    db.queryString(value, "SELECT value FROM settings WHERE key='DistanceUnits';");
    EXPECT_EQ(value, "mph");
    EXPECT_EQ(*store.find("TimeFormat"), "12h");
}

TEST_F(SettingsStoreTest, RemovingAKeyDeletesItsRowAtOnceAndDropsItsPendingChange) {
    store->setSetting("123", "ZQ-EUR-LIE-OSM-2014.01");
    store->setSetting("123", "it's quoted");  // a change waiting for the flush
    EXPECT_TRUE(store->removeSetting("123"));
    EXPECT_FALSE(store->find("123").has_value());
    EXPECT_EQ(stored("123"), "");
    EXPECT_EQ(store->pendingChanges(), 0u);
    tickAfter(2000);
    EXPECT_EQ(stored("123"), "") << "no flush writes the key back";
    EXPECT_TRUE(store->removeSetting("x' OR '1'='1")) << "a key is text, not SQL";
    EXPECT_TRUE(store->find("Screensaver").has_value());
}

}  // namespace
}  // namespace korvel
