// The speed cameras and other alert points: the main alert database of the
// user's imports, the per-country databases that come with the data, the
// import of KML and CSV files, the alerts of the current country in memory
// and the once-a-second warning check over them.
//
// A country's list is built off the user-interface thread and swapped in
// under a mutex that the check holds while it runs; the warning state
// refers to an alert by its position and type, never by a record that a
// reload may free. Imports write through a connection of their own.
#pragma once

#include "alerts/AlertPoint.h"
#include "alerts/AlertsHost.h"
#include "storage/DBManager.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

// The outcome of an import as the progress pane shows it.
struct AlertImportProgress {
    std::string path;                // one file; takes precedence over the list
    std::vector<std::string> paths;  // the files of the import list
    bool finished = false;
    int messageText = 0;         // text number of the message (language table 6)
    int64_t errorPosition = -1;  // file position of a read error (text 37)
    int percentage = 0;
    int imported = 0;          // alerts written
    int skipped = 0;           // placemarks or rows not usable
    int failedStatements = 0;  // INSERT or DELETE statements that failed
};

// Message texts of an import.
enum AlertImportText : int {
    kImportError = 37,
    kImportNoFile = 224,
    kImportRunning = 226,
    kImportDone = 227,
    // Finished, with a count (one "%d") of rows or placemarks left out.
    kImportDoneWithRefusals = 233,
    // The file held nothing to import.
    kImportNothing = 407,
    kImportCancelled = 228,
    kImportIncomplete = 230,
    kImportCommitting = 231,
};

class AlertsDB {
public:
    static constexpr int kSchemaVersion = 35;
    static constexpr int32_t kCountryRadius = 125;

    struct Paths {
        std::string dataFolder;        // the installed data: holds "alerts_db/", only read
        std::string secondDataFolder;  // searched first for "alerts_db/"; may be empty
        std::string speedcamsFolder;   // the import folder; empty for none
        std::string userFolder;        // the user's own data: holds "alerts"
    };

    // Opens (or creates) the main database in the user's folder, which an
    // older version kept in the installed data: such a database is copied
    // over once. radarConeAngle is the device profile's "RadarConeAngle" text.
    AlertsDB(Paths paths, AlertsHost host, const std::string& radarConeAngle = {});
    ~AlertsDB();
    AlertsDB(const AlertsDB&) = delete;
    AlertsDB& operator=(const AlertsDB&) = delete;

    // Makes sure the file holds the alerts and import_info tables.
    static bool createAlertsTable(const std::string& path);
    // Upgrades an older schema, then checks both tables.
    static bool tablesPresent(DBManager& db);
    static int upgradeSchema(DBManager& db);
    // Writes one alert (all values bound); SQLite's result.
    static int insertAlert(DBManager& db, const AlertImportRecord& record);
    static int deleteCountryAlerts(DBManager& db, uint16_t country);

    bool dbOpen() const { return mainDatabase_.isOpen(); }
    const std::string& mainPath() const { return mainPath_; }

    // The import list, read once per run.
    void importList();
    const std::vector<std::string>& importPaths() const { return importPaths_; }
    bool nothingToImport() const { return nothingToImport_; }
    bool importListRead() const { return importListRead_; }
    void deleteImportList();

    // The import job: the one path, or every listed path. True when
    // something was attempted.
    bool importFiles(AlertImportProgress& progress, const std::atomic<bool>* cancel);
    // One file into the main database, in one transaction: true only when
    // it committed.
    bool importKmlFile(AlertImportProgress& progress, const std::atomic<bool>* cancel);
    bool importCsvFile(AlertImportProgress& progress, const std::atomic<bool>* cancel);

    // Loads a country's alerts (65535 or the current country: nothing).
    void loadCountry(uint16_t country);
    // The job form: the country in a heap parameter, which it frees.
    static bool loadCountryJob(AlertsDB* store, uint16_t* country);
    // The country at the centre of the map view; force loads it again.
    void reloadCountry(bool force);
    // The next load of any country reads its files again (new files came).
    void forgetCountry();
    uint16_t currentCountry() const;
    size_t loadedCount() const;
    // A copy of the loaded list, for the map overlay and tests.
    std::vector<AlertPoint> loadedAlerts() const;

    // The warnings, once a second while there is a fix.
    void check(int32_t x, int32_t y, int32_t speed, uint16_t heading, bool milesCountry);
    // Withdraws the active warning (navigation stopped).
    void resetState();

    int32_t coneSine() const { return coneSine_; }
    bool roadSpeedWarned() const { return roadSpeedWarned_; }
    bool hasActiveAlert() const { return activeAlert_.has_value(); }
    bool announcementPending() const { return announcementPending_; }

private:
    // An alert as the warning state remembers it: it is found again in a
    // reloaded list by these values.
    struct AlertKey {
        int32_t x = 0;
        int32_t y = 0;
        uint16_t type = 0;
        int16_t heading = 0;
        bool operator==(const AlertKey&) const = default;
    };
    static AlertKey keyOf(const AlertPoint& alert) { return {alert.x, alert.y, alert.type, alert.heading}; }

    void openMainDatabase();
    void takeOverInstalledDatabase();
    std::vector<AlertPoint> loadAlerts(DBManager* countryDb, uint16_t country);
    // Opens the import's own connection on the main file and begins its
    // transaction; false when either fails.
    bool beginImport(DBManager& db);
    // Commits or rolls back an import and reloads the country.
    bool endImport(DBManager& db, bool commit, AlertImportProgress& progress);
    void storeRecord(DBManager& db, const AlertImportRecord& record, std::vector<uint16_t>& cleared,
                     AlertImportProgress& progress);
    static int percentOf(int64_t position, int64_t size);
    static int finishedText(const AlertImportProgress& progress);
    static int64_t listStamp(const std::string& list);
    bool listImportedBefore(const std::string& list);
    void rememberListImported(const std::string& list);

    // Warnings (the check holds listMutex_).
    const AlertPoint* findNearestAlert(int32_t x, int32_t y, int32_t radius, uint16_t heading);
    void updateActiveAlert(const AlertPoint* alert, int32_t speed);
    // The road's limit in km/h (0: none), after the warning state is updated.
    int checkRoadSpeed(int32_t speed);
    // The camera's speed when the warning is of a camera ahead that the
    // speed is above, else 0.
    int cameraSpeedExceeded(const AlertPoint* alert, int32_t speed) const;
    void markOverSpeed(int limit);
    void updateRoadSign();
    void announce(int kind, int speed);
    void showAlertSign(int speed);
    void showAlertLabel(const AlertPoint* alert);
    void hideSignUnlessAlertOwned();
    void clearActiveAlert(bool announceEnd);

    Paths paths_;
    AlertsHost host_;
    std::string mainPath_;
    DBManager mainDatabase_;

    mutable std::mutex listMutex_;
    std::vector<AlertPoint> loadedAlerts_;
    uint16_t currentCountry_ = kNoAlertCountry;

    std::vector<std::string> importPaths_;
    bool nothingToImport_ = false;
    bool importListRead_ = false;

    // Warning state.
    bool speedAlarmFired_ = false;
    bool roadSpeedWarned_ = false;
    std::optional<AlertKey> activeAlert_;
    // The limit the shown speed is marked as above (0: no mark).
    int overSpeedLimit_ = 0;
    std::optional<AlertKey> lastUnknownAlert_;
    int32_t lastDistanceSquared_ = -1;
    bool announcementPending_ = false;
    int32_t searchRadius_ = 5400;
    int32_t coneSine_ = 1024;
    bool milesCountry_ = false;
};

}  // namespace korvel
