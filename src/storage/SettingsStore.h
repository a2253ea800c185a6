// The user's settings: text keys and values of the table "settings", mirrored
// in memory. A change is visible at once and written back lazily, in one
// transaction 1000 ms after the last change of a burst; a write-back that
// fails is tried again after the same delay until it succeeds. Any thread
// reads and changes them: the memory has its own lock, taken after the
// database's where both are needed (the order of the stores that read
// settings inside their transactions).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/AppConfig.h"
#include "core/containers/ChainedHashMap.h"
#include "core/threading/TimerSlot.h"

namespace korvel {

class DBManager;

class SettingsStore {
public:
    static constexpr uint32_t kFlushDelayMs = 1000;

    struct DefaultSetting {
        const char* key;
        const char* value;
        bool integer;  // stored as a number rather than a text
    };
    // The defaults in the order they are inserted.
    static const std::vector<DefaultSetting>& defaults();
    // The default of one setting; none for a key without a default.
    static std::optional<std::string> defaultValue(std::string_view key);

    // Adds the default rows the table lacks, then loads every row.
    explicit SettingsStore(DBManager* database);
    // Cancels the timer and writes back what is pending.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The application publishes its store (published().settings); a store
    // that goes clears the publication of itself.
    // A copy of the value; none when the key is missing.
    std::optional<std::string> find(std::string_view key);
    void setSetting(std::string_view key, std::string_view value);
    // Forgets the key and deletes its row at once; false when the row could
    // not be deleted (the key is forgotten in memory all the same).
    bool removeSetting(std::string_view key);
    // Sets the edition's default settings of the OEM configuration (name in
    // subkey, text in value) and writes them at once; the settings that
    // only a user's choice sets are left out.
    void applyConfigDefaults(const ConfigEntryList& entries);
    // A setting that only the user's own choice sets ("ScreensaverChosen":
    // whether the card's screensaver program may run), never an edition.
    static bool userChoiceOnly(std::string_view key);
    // Writes every changed key now. Changes that could not be written stay
    // pending for the next flush; false then.
    bool flushSettings();
    void loadSettings();
    void clearSettings();
    // Drops the table and forgets every value and pending change, so that
    // the next start makes the table again as a first start does (with the
    // edition's and the device's defaults); false, with nothing lost, when
    // the table could not be dropped.
    bool dropSettingsTable();
    size_t pendingChanges() const;

    static bool settingsTableExists(DBManager* database);
    // Creates the table with its defaults in one transaction.
    static int createSettingsTable(DBManager* database);
    // Inserts, in one transaction, every default whose key the existing
    // table lacks: a start after one that was cut short, or a database from
    // elsewhere, still finds every setting.
    static bool insertMissingDefaultSettings(DBManager* database);
    // The statement that inserts a setting (valueSql is an SQL expression)
    // unless its key is there, so that no key gets two rows.
    static std::string insertIfMissingStatement(const char* key, const std::string& valueSql);

private:
    static void onFlushTimer(uint32_t id, void* argument);
    // The default rows, in the caller's transaction.
    static int insertDefaults(DBManager& database);
    // With the lock held.
    void armFlushTimer();
    // Writes the changed keys in one transaction; the caller holds the
    // database's lock.
    bool writeChanges();
    void noteChange(std::string_view key);
    // The database's lock when there is a database.
    std::unique_lock<std::recursive_mutex> lockDatabase() const;

    mutable std::mutex lock_;
    StringMap<std::string> settings_;
    DBManager* database_;
    TimerSlot flushTimer_;
    std::vector<std::string> changedKeys_;
};

// Readers and writers of the process-wide store. Without a store the readers
// answer their "missing" value and the writers do nothing.
std::string getSettingString(std::string_view key);
// The value read as a decimal (checked against its range, see
// SettingRanges.h); -1 when missing or no number.
int32_t getSettingInt(std::string_view key);
// True exactly for "true".
bool getSettingBool(std::string_view key);
void setSetting(std::string_view key, std::string_view value);
void setSettingInt(std::string_view key, int32_t number);
// Stores "true" for 1 and "false" for any other flag value.
void setSettingBool(std::string_view key, int flag);
bool removeSetting(std::string_view key);
bool flushSettings();

}  // namespace korvel
