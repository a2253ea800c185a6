// The schema of the user database: the version rows of table "info", the
// creation of a new database at the current version and the upgrade of an
// older one, step by step.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

class DBManager;

class UserSchema {
public:
    static constexpr int kSchemaVersion = 34;
    static constexpr int kOldestUpgradable = 18;
    // Answered by upgradeSchema when the version cannot be read: the file is
    // left in place for the user to decide about.
    static constexpr int kDamaged = 11;  // SQLITE_CORRUPT
    // Answered by upgradeSchema when a step failed and was rolled back; the
    // version stays at the last step that committed.
    static constexpr int kUpgradeFailed = -3;

    // Bits of DBManager::upgradeFlags(), one per upgrade step that ran.
    enum UpgradeFlag : uint16_t {
        kUpgradeIcons = 1,
        kUpgradePoiLastUse = 2,
        kUpgradeTraffic = 4,
        kUpgradeCommunityInfo = 8,
        kUpgradeCommunitySettings = 16,
        kUpgradeLastChange = 32,
        kUpgradeItineraryGroup = 64,
        kUpgradeDescription = 128,
        kUpgradeCurrentItinerary = 256,
        kUpgradeExpireDate = 512,
        kUpgradeVoiceAndTemplates = 1024,
        kUpgradeTrafficOff = 2048,
        kUpgradeAdventureMode = 4096,
        kUpgradeStateCode = 8192,
        kUpgradeTogglers = 16384,
    };

    explicit UserSchema(DBManager& database) : db_(database) {}

    // Opens the user database; one that holds nothing yet gets table "info"
    // and its version row in one transaction (created is then set), so an
    // interrupted creation leaves a database that the next open creates again.
    int open(const std::string& path, bool& created);
    // Opens the database of the last open again (a storage card that came
    // back) and keeps it open only when it is at the current version.
    int reopen(bool& current);

    // The largest version of "info"; -1 when it cannot be read.
    int schemaVersion();
    // Creates "info" with the current version row, in one transaction, and
    // marks the database as created in this run.
    int createInfoTable();
    // Brings an existing database to the current version and answers 0 when
    // it already was, 1 after an upgrade or for a newer version, kDamaged or
    // kUpgradeFailed. A database older than any upgrade is created anew
    // (created set; version keeps the old value for this start).
    int upgradeSchema(bool& created, int& version);

private:
    int insertVersionRow(int version);
    int runUpgradeSteps(int version);

    DBManager& db_;
};

}  // namespace korvel
