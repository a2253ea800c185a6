/*
 * Keeps the settings in memory and writes changes back to the settings table later. Reads are
 * served from settings_; a change to a known key updates it, lists the key in changedKeys_ and
 * arms a timer, whose flush writes the listed keys in one transaction. Where both locks are
 * needed, the database's is taken before lock_, and the reverse order could deadlock two threads.
 * The free functions at the end work on the published store and cope with there being none.
 */
#include "storage/SettingsStore.h"

#include <cstdio>

#include "core/Publications.h"
#include "storage/DBManager.h"
#include "storage/SettingRanges.h"

namespace korvel {

namespace {

constexpr int kOk = 0;

// The SQL value of a default: a number as it is, a text quoted.
std::string defaultValueSql(const SettingsStore::DefaultSetting& setting) {
    // A number needs no quoting; the table's VARCHAR column has text affinity, so SQLite stores it
    // as text all the same.
    return setting.integer ? std::string(setting.value) : DBManager::format("'%q'", setting.value);
}

}  // namespace

SettingsStore::SettingsStore(DBManager* database) : database_(database) {
    // Missing rows are added before loading, so that the copy in memory holds the new defaults
    // too.
    insertMissingDefaultSettings(database_);
    loadSettings();
}

SettingsStore::~SettingsStore() {
    {
        // The timer carries a plain pointer to this store, so it is cancelled first. The block
        // releases lock_ again because flushSettings() takes the database's lock before it.
        std::lock_guard hold(lock_);
        flushTimer_.cancel();
    }
    // Has to come before clearSettings(): the flush looks each value up in settings_ and skips a
    // key it does not find.
    flushSettings();
    clearSettings();
    if (published().settings == this) {
        published().settings = nullptr;
    }
}

std::unique_lock<std::recursive_mutex> SettingsStore::lockDatabase() const {
    // Without a database the answer is a lock that holds nothing, so callers need no case of their
    // own.
    return database_ != nullptr ? std::unique_lock(database_->mutex()) : std::unique_lock<std::recursive_mutex>();
}

void SettingsStore::loadSettings() {
    if (database_ == nullptr) {
        return;
    }
    const std::unique_lock database = lockDatabase();
    std::lock_guard hold(lock_);
    QueryTable rows;
    // Fewer than two columns would make value(r, 1) read the wrong cell. The columns are taken by
    // position, key first.
    if (database_->query("SELECT * FROM settings;", rows) != kOk || rows.columns < 2) {
        return;
    }
    // A later row of the same key is found first.
    for (int r = 0; r < rows.rows; ++r) {
        settings_.insert(rows.value(r, 0), rows.value(r, 1));
    }
}

void SettingsStore::clearSettings() {
    std::lock_guard hold(lock_);
    settings_.reset();
}

std::optional<std::string> SettingsStore::find(std::string_view key) {
    std::lock_guard hold(lock_);
    const std::string* value = settings_.findValue(key);
    // A copy is answered, as the stored text may change once lock_ is released.
    return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

size_t SettingsStore::pendingChanges() const {
    std::lock_guard hold(lock_);
    return changedKeys_.size();
}

void SettingsStore::noteChange(std::string_view key) {
    // Called with lock_ held. A key changed three times is listed three times; the flush then
    // writes its latest value each time.
    changedKeys_.emplace_back(key);
    armFlushTimer();
}

void SettingsStore::setSetting(std::string_view key, std::string_view value) {
    {
        // A known key needs only lock_, so changing it does not wait for a long transaction on the
        // database.
        std::lock_guard hold(lock_);
        if (std::string* current = settings_.findValue(key)) {
            current->assign(value);
            noteChange(key);
            return;
        }
    }
    // A new key gets its row at once, under the database's lock first.
    const std::unique_lock database = lockDatabase();
    std::lock_guard hold(lock_);
    if (std::string* current = settings_.findValue(key)) {
        // Another thread added it meanwhile.
        current->assign(value);
        noteChange(key);
        return;
    }
    settings_.insert(std::string(key), std::string(value));
    const bool inserted = database_ != nullptr && database_->directQuery(DBManager::format(
                                                      "INSERT INTO settings VALUES('%q','%q');",
                                                      std::string(key).c_str(), std::string(value).c_str())) == kOk;
    if (!inserted) {
        // The next flush writes it.
        noteChange(key);
    }
}

bool SettingsStore::removeSetting(std::string_view key) {
    const std::string name(key);
    const std::unique_lock database = lockDatabase();
    std::lock_guard hold(lock_);
    settings_.remove(name);
    // Drops every pending entry of the key, repeated ones included.
    std::erase(changedKeys_, name);
    return database_ != nullptr &&
           database_->directQuery(DBManager::format("DELETE FROM settings WHERE key = '%q';", name.c_str())) == kOk;
}

void SettingsStore::armFlushTimer() {
    flushTimer_.restartOnce(kFlushDelayMs, &SettingsStore::onFlushTimer, this);
}

// A flush that failed (a busy or vanished database) is tried again later, so
// the changes reach the file without waiting for the next change. The timer
// runs on the user-interface thread, which must not freeze behind another
// thread's long hold on the database (an import of many favourites in one
// transaction): then too the flush waits for a later turn, its changes kept.
void SettingsStore::onFlushTimer(uint32_t, void* argument) {
    SettingsStore* store = static_cast<SettingsStore*>(argument);
    std::unique_lock<std::recursive_mutex> database;
    if (store->database_ != nullptr) database = std::unique_lock(store->database_->mutex(), std::try_to_lock);
    // A missing database does not count as busy; writeChanges() then decides by whether anything
    // is pending.
    const bool busy = store->database_ != nullptr && !database.owns_lock();
    if (busy || !store->writeChanges()) {
        std::lock_guard hold(store->lock_);
        store->armFlushTimer();
    }
}

void SettingsStore::applyConfigDefaults(const ConfigEntryList& entries) {
    for (const ConfigEntry& entry : entries) {
        // An entry replaces the value already in the store, not just a missing one.
        if (!userChoiceOnly(entry.subkey)) setSetting(entry.subkey, entry.value);
    }
    flushSettings();
}

bool SettingsStore::userChoiceOnly(std::string_view key) {
    return key == "ScreensaverChosen";
}

// All changes go in one transaction; if any statement fails the whole
// transaction is rolled back and every change stays pending, so none is lost.
bool SettingsStore::flushSettings() {
    const std::unique_lock database = lockDatabase();
    return writeChanges();
}

bool SettingsStore::writeChanges() {
    // Held through the whole transaction, so no key can be added between the writing and the
    // clearing of the list.
    std::lock_guard hold(lock_);
    if (changedKeys_.empty()) {
        return true;
    }
    if (database_ == nullptr || !database_->isOpen()) {
        return false;
    }
    const int rc = database_->transaction([this] {
        for (const std::string& key : changedKeys_) {
            const std::string* value = settings_.findValue(key);
            // clearSettings() empties the values but not this list, so a listed key may have none.
            if (value == nullptr) {
                continue;
            }
            // SQLite counts matched rows even when the value stays the same, so 0 changes means
            // that the key has no row.
            int rc = database_->directQuery(
                DBManager::format("UPDATE settings SET value = '%q' WHERE key = '%q';", value->c_str(), key.c_str()));
            // A key whose row has gone (or was never written) gets one again.
            if (rc == kOk && database_->changes() == 0) {
                rc = database_->directQuery(
                    DBManager::format("INSERT INTO settings VALUES('%q','%q');", key.c_str(), value->c_str()));
            }
            if (rc != kOk) {
                return rc;
            }
        }
        return kOk;
    });
    if (rc != kOk) {
        return false;
    }
    changedKeys_.clear();
    changedKeys_.shrink_to_fit();
    return true;
}

bool SettingsStore::dropSettingsTable() {
    if (database_ == nullptr) {
        return false;
    }
    const std::unique_lock database = lockDatabase();
    std::lock_guard hold(lock_);
    if (database_->directQuery("DROP TABLE settings;") != kOk) {
        return false;
    }
    // Changes left pending would fail against the dropped table, and the timer would try them
    // again and again.
    flushTimer_.cancel();
    changedKeys_.clear();
    settings_.reset();
    return true;
}

bool SettingsStore::settingsTableExists(DBManager* database) {
    return database != nullptr && database->tableExists("settings");
}

int SettingsStore::createSettingsTable(DBManager* database) {
    if (database == nullptr) {
        return -1;
    }
    // Table and defaults share one transaction, so a failed insert leaves no half-filled table.
    // The key column has no unique constraint; the statements that add rows have to avoid
    // duplicates themselves.
    return database->transaction([database] {
        int rc = database->directQuery("CREATE TABLE settings (key VARCHAR(20), value VARCHAR(10));");
        return rc != kOk ? rc : insertDefaults(*database);
    });
}

int SettingsStore::insertDefaults(DBManager& database) {
    for (const DefaultSetting& setting : defaults()) {
        // The value goes in through %s because defaultValueSql() has quoted it already; %q would
        // double those quotes.
        int rc = database.directQuery(
            DBManager::format("INSERT INTO settings values ('%q',%s);", setting.key, defaultValueSql(setting).c_str()));
        if (rc != kOk) {
            return rc;
        }
    }
    return kOk;
}

bool SettingsStore::insertMissingDefaultSettings(DBManager* database) {
    if (!settingsTableExists(database)) {
        return false;
    }
    return database->transaction([database] {
        for (const DefaultSetting& setting : defaults()) {
            int rc = database->directQuery(insertIfMissingStatement(setting.key, defaultValueSql(setting)));
            if (rc != kOk) {
                return rc;
            }
        }
        return kOk;
    }) == kOk;
}

std::string SettingsStore::insertIfMissingStatement(const char* key, const std::string& valueSql) {
    // An existing row is left alone, even with an empty value. For HomeX the inserted row comes
    // from SELECT 'HomeX', 0.
    return DBManager::format(
        "INSERT INTO settings (key,value) SELECT '%q', %s WHERE NOT EXISTS (SELECT 1 FROM settings WHERE key='%q');",
        key, valueSql.c_str(), key);
}

std::string getSettingString(std::string_view key) {
    std::optional<std::string> value = published().settings != nullptr ? published().settings->find(key) : std::nullopt;
    return value.value_or(std::string());
}

int32_t getSettingInt(std::string_view key) {
    const std::optional<std::string> value =
        published().settings != nullptr ? published().settings->find(key) : std::nullopt;
    // -1 stands for no number, but it may also be a stored value, as with LastGpsPort.
    return checkedSettingNumber(key, value).value_or(-1);
}

bool getSettingBool(std::string_view key) {
    // Only the exact text "true" counts; "1", "TRUE" and a missing setting are all false.
    return getSettingString(key) == "true";
}

void setSetting(std::string_view key, std::string_view value) {
    if (SettingsStore* store = published().settings; store != nullptr) {
        store->setSetting(key, value);
    }
}

void setSettingInt(std::string_view key, int32_t number) {
    setSetting(key, std::to_string(number));
}

void setSettingBool(std::string_view key, int flag) {
    // Any flag other than 1, such as 2 or -1, is stored as "false".
    setSetting(key, flag == 1 ? "true" : "false");
}

bool flushSettings() {
    SettingsStore* store = published().settings;
    // Without a store nothing is pending, which counts as success.
    return store == nullptr || store->flushSettings();
}

bool removeSetting(std::string_view key) {
    SettingsStore* store = published().settings;
    return store != nullptr && store->removeSetting(key);
}

}  // namespace korvel
