#include "app/BootSequence.h"
#include "app/AppDialogQueue.h"
#include "app/AppEventHandler.h"
#include "app/AppGps.h"
#include "app/AppItinerary.h"
#include "app/AppLocationMessages.h"
#include "app/AppMenuHost.h"
#include "app/AppNavigationSession.h"
#include "app/AppPlatform.h"
#include "app/AppRouting.h"
#include "app/AppSettings.h"
#include "app/AppStartUp.h"
#include "app/AppStoreOffer.h"
#include "app/AppTrafficRefresh.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "app/BootServices.h"
#include "core/Publications.h"
#include "core/config/AppEnvironment.h"
#include "core/events/AppEvents.h"
#include "core/io/FolderOperations.h"
#include "core/text/SafeFormat.h"
#include "core/text/TextFold.h"
#include "datafile/CustomisationTable.h"
#include "graphics/canvas/RasterCanvas.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "platform/PlatformProfile.h"
#include "screens/info/LogRecordInfoDialog.h"
#include "screens/maps/MapActivation.h"
#include "screens/maps/MapListDialog.h"
#include "storage/UserSchema.h"
#include "ui/text/OnScreenKeyboard.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace korvel {

namespace {

constexpr const char* kShieldsArchive = "shields.zbi";
constexpr const char* kModelsFolder = "models3D";
constexpr int32_t kPageCacheMegabytes = PageCache::kDefaultCapacity * int{kPageSize} / (1 << 20);
constexpr const char* kPrecreatedDatabase = "appdata";
constexpr const char* kInStoreMarker = "instore.log";
constexpr const char* kNoPosition = "2147483647";
// Said when the user database could not be written for lack of room.
constexpr const char* kDiskFullText =
    "Not enough free space!<br><br>The storage of the user data is full: free up some space and start again.";
constexpr uint32_t kCustomInitialCountry = 22;
constexpr int32_t kNoCoordinate = 0x7FFFFFFF;
constexpr const char* kUploadTimeSetting = "GpsLogLastTimestamp";

}  // namespace

BootSequence::BootSequence(BootSequencePorts ports, const std::atomic<bool>& stop)
    : ports_(std::move(ports)), stop_(stop) {}

void BootSequence::progress(const char* text) {
    if (ports_.ui.postAppEventText(kEventBootProgress, text)) {
        ports_.events.waitForProgressTaken();
    }
}

BootSequence::Next BootSequence::fatal(const std::string& text) {
    ports_.events.showBootError(text, false);
    return Next::Stop;
}

void BootSequence::reported(const std::string& text) {
    ports_.events.showBootError(text, false);
}

bool BootSequence::halted() {
    if (cancelled()) {
        return true;
    }
    // The steps after a refused write would fail to store what they make
    // (settings, conversions, purges) while the user believes them done.
    if (ports_.stores.mainDb && ports_.stores.mainDb->diskWasFull()) {
        std::fprintf(stderr, "boot: a write to the user database was refused for a full disk\n");
        fatal(kDiskFullText);
        return true;
    }
    return false;
}

BootSequence::Next BootSequence::damagedDatabase(const char* text) {
    // A table that could not be made for lack of room is no damage: deleting
    // the database would not make room, and would lose what it holds.
    if (ports_.stores.mainDb && ports_.stores.mainDb->diskWasFull()) {
        std::fprintf(stderr, "boot: %s after a write refused for a full disk\n", text);
        return fatal(kDiskFullText);
    }
    if (ports_.mainWindow != nullptr) {
        ports_.ui.postAppEventText(kEventAskDeleteDatabase, text);
    }
    return Next::Stop;
}

void BootSequence::skipped(int step, const char* service) {
    std::fprintf(stderr, "boot: step %d skipped: %s not built\n", step, service);
}

bool BootSequence::settingIs(const char* key, const char* value) {
    return settingText(ports_.stores, key) == value;
}

void BootSequence::setSetting(const char* key, const char* value) {
    if (ports_.stores.settings) {
        ports_.stores.settings->setSetting(key, value);
    }
}

void BootSequence::run() {
    // Each stage runs its steps in order and answers Stop when the boot ends
    // there; between stages the stop flag is looked at.
    if (folders() == Next::Stop || database() == Next::Stop || halted() || settings() == Next::Stop) {
        return;
    }
    routingOptions();
    if (halted()) {
        return;
    }
    recentsStore();
    if (halted()) {
        return;
    }
    favouritesStore();
    if (halted() || timers() == Next::Stop || halted()) {
        return;
    }
    mapSupport();
    if (configuration() == Next::Stop || halted() || icons() == Next::Stop || halted()) {
        return;
    }
    messagingService();
    communityClient();
    if (maps() == Next::Stop || halted()) {
        return;
    }
    scheme();
    if (halted()) {
        return;
    }
    if (voices() == Next::Stop || halted()) {
        return;
    }
    poiVisibilityStore();
    if (halted()) {
        return;
    }
    convertFavourites();
    if (halted() || databaseChecks() == Next::Stop || halted()) {
        return;
    }
    soundOutput();
    powerManager();
    firstStartSettings();
    if (halted() || mapScreen() == Next::Stop || halted()) {
        return;
    }
    poiSettings();
    screenTapSound();
    if (halted()) {
        return;
    }
    landmarks();
    if (halted()) {
        return;
    }
    speedCameras();
    legalNotice();
    connectionManager();
    commsCheck();
    languageDialog();
    gpsSource();
    cardWatch();
    if (halted()) {
        return;
    }
    finish();
}

// Steps 1 and 2: the data folder and the standard folders of the installed
// data; the (still empty) map registry.
BootSequence::Next BootSequence::folders() {
    if (!ports_.environment.dataFolderExists()) {
        return fatal("Unable to create the data path!");
    }
    for (const char* name : kDataFolders) {
        AppEnvironment::createPath(joinPath(ports_.environment.rootFolder, name));
    }
    graphics3D();
    ports_.maps.registry = std::make_unique<MapRegistry>(ports_.environment);
    return Next::Go;
}

// Steps 3 to 5: the user database, made from the pre-created one on a
// first start, and brought to the current schema.
BootSequence::Next BootSequence::database() {
    progress("Loading database...");
    if (cancelled()) {
        return Next::Stop;
    }
    ports_.stores.mainDb = std::make_unique<DBManager>();
    bool created = false;
    if (UserSchema(*ports_.stores.mainDb).open(ports_.environment.databasePath, created) != 0) {
        // A storage too full for even the first table is said as full.
        const bool full = ports_.stores.mainDb->diskWasFull();
        ports_.stores.mainDb.reset();
        if (full) {
            std::fprintf(stderr, "boot: the user database cannot be made: the storage is full\n");
        }
        return fatal(full ? kDiskFullText : "Unable to access the database!");
    }
    ports_.stores.databaseCreated = created;
    published().database = ports_.stores.mainDb.get();
    if (created && loadPrecreatedDatabase() == Next::Stop) {
        return Next::Stop;
    }
    if (ports_.stores.databaseCreated) {
        DBManager& db = *ports_.stores.mainDb;
        db.directQuery("ALTER TABLE info ADD COLUMN voice_version VARCHAR(20);");
        db.directQuery("ALTER TABLE info ADD COLUMN voice_date INT;");
        SettingsStore::createSettingsTable(&db);
        return Next::Go;
    }
    return cancelled() ? Next::Stop : upgradeDatabase();
}

BootSequence::Next BootSequence::loadPrecreatedDatabase() {
    const std::string precreated = joinPath(ports_.environment.rootFolder, kPrecreatedDatabase);
    if (!pathExists(precreated)) {
        return Next::Go;
    }
    DBManager& db = *ports_.stores.mainDb;
    std::error_code error;
    if (db.close() != 0 || !std::filesystem::copy_file(precreated, ports_.environment.databasePath,
                                                       std::filesystem::copy_options::overwrite_existing, error)) {
        return fatal("Failed to load pre-created database!");
    }
    bool created = false;
    if (UserSchema(db).open(ports_.environment.databasePath, created) != 0) {
        return fatal("Failed to load pre-created database!");
    }
    ports_.stores.databaseCreated = created;
    return Next::Go;
}

BootSequence::Next BootSequence::upgradeDatabase() {
    bool created = false;
    int version = 0;
    UserSchema schema(*ports_.stores.mainDb);
    const int result = schema.upgradeSchema(created, version);
    if (result == UserSchema::kDamaged) {
        return damagedDatabase("Corrupted database (error #1)!");
    }
    version = schema.schemaVersion();
    if (version > UserSchema::kSchemaVersion) {
        std::string name;
        if (ports_.platform.customisation != nullptr) {
            ports_.platform.customisation->getCustomString(kCustomAppName, name);
        }
        return fatal(safeFormat("Invalid database version!<br><br>Please install %s's new version!<br>", {name}));
    }
    if (version < UserSchema::kSchemaVersion || result == UserSchema::kUpgradeFailed) {
        return fatal("Invalid database version!");
    }
    ports_.stores.databaseCreated = ports_.stores.databaseCreated || created;
    return Next::Go;
}

// Step 6: the settings store; a database whose settings table went missing
// is treated as a first start.
BootSequence::Next BootSequence::settings() {
    progress("Loading Settings...");
    DBManager* db = ports_.stores.mainDb.get();
    const bool tableMissing = !SettingsStore::settingsTableExists(db);
    if (!ports_.stores.settings) {
        ports_.stores.settings = std::make_unique<SettingsStore>(db);
        published().settings = ports_.stores.settings.get();
    }
    if (tableMissing && !ports_.stores.databaseCreated) {
        progress("Restoring Settings...");
        SettingsStore::createSettingsTable(db);
        ports_.stores.settings->clearSettings();
        ports_.stores.settings->loadSettings();
        ports_.stores.databaseCreated = true;
    }
    return Next::Go;
}

// Step 7.
void BootSequence::routingOptions() {
    ports_.navigation.adventureMode = readRouteOptions(*ports_.stores.settings).mode == RouteMode::Adventure;
}

// Step 10: the timer service and the images archive the path set-up opened.
BootSequence::Next BootSequence::timers() {
    progress("Init. Timers ...");
    ports_.platform.timer = ports_.program.createTimer();
    if (ports_.platform.timer) {
        ports_.platform.timer->start();
        // The timer slots of the dialogs and the stores arm on it.
        setAppTimer(ports_.platform.timer.get());
    }
    if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) {
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        stack->keyboard().loadMode();
    }
    if (!ports_.maps.imagesOpen) {
        const bool exists = pathExists(joinPath(ports_.environment.rootFolder, "images.zbi"));
        return fatal(exists ? "Damaged image file!" : "Missing image file!");
    }
    return Next::Go;
}

// Steps 11 to 13: the page cache, the road shields and the 3D model index;
// a missing library is reported and the boot goes on.
void BootSequence::mapSupport() {
    // The device profile's "PageCacheMegabytes" bounds the map page cache
    // (32 MB without it); a device with little memory sets less.
    const platform::PlatformProfile* profile = ports_.program.deviceProfile();
    const int32_t megabytes =
        profile ? profile->number("PageCacheMegabytes", kPageCacheMegabytes) : kPageCacheMegabytes;
    ports_.maps.pageCache = std::make_unique<PageCache>(std::clamp(megabytes, 1, 1024) * (1 << 20) / int{kPageSize});
    published().pageCache = ports_.maps.pageCache.get();
    ports_.maps.shields = std::make_unique<ShieldLibrary>();
    progress("Loading Shields Library ...");
    if (!ports_.maps.shields->load(joinPath(ports_.environment.rootFolder, kShieldsArchive))) {
        reported("Missing shields library file!");
    }
    ports_.maps.modelFiles = std::make_unique<LandmarkFiles>();
    progress("Loading 3D Models ...");
    const std::string models = joinPath(ports_.environment.rootFolder, kModelsFolder);
    if (ports_.maps.modelFiles->setFolder(models.c_str()) == 0) {
        reported("Missing 3D Models Library File!");
    }
}

// Steps 14 and 15: the OEM configuration, its marker beside the program and
// the traffic options it offers.
BootSequence::Next BootSequence::configuration() {
    if (pathExists(ports_.environment.configurationFile)) {
        ports_.platform.oemConfig.loadFile(ports_.environment.configurationFile);
    }
    if (cancelled()) {
        return Next::Stop;
    }
    ports_.startUp.writeOemMarker();
    const ConfigValue* traffic = ports_.platform.oemConfig.find("TrafficOptions");
    const std::string* enabled = traffic != nullptr && traffic->isDict() ? traffic->getString("enabled") : nullptr;
    ports_.online.trafficAvailable = enabled != nullptr && *enabled == "true";
    ports_.online.trafficEnabled = ports_.online.trafficAvailable && settingIs("Traffic", "true");
    if (const std::optional<int32_t> minutes = settingNumber(ports_.stores, "TrafficUpdateTime")) {
        ports_.online.trafficInterval = *minutes * 60;
    }
    return Next::Go;
}

// Step 16.
BootSequence::Next BootSequence::icons() {
    progress("Loading Icons...");
    if (!ports_.maps.poiIcons.load(*ports_.maps.images)) {
        return fatal("Incompatible image file!");
    }
    return Next::Go;
}

// Steps 19 to 22: the OEM configuration store, its map folder and the scan
// of the map folders.
BootSequence::Next BootSequence::maps() {
    progress("Loading Maps ...");
    ports_.locationMessages.readStored(true);
    if (cancelled()) {
        return Next::Stop;
    }
    if (!ports_.platform.appConfig) {
        ports_.platform.appConfig = std::make_unique<AppConfig>();
    }
    if (pathExists(ports_.environment.configurationFile)) {
        progress("Load OEM Config...");
        ports_.platform.appConfig->load(ports_.platform.oemConfig);
    }
    if (cancelled()) {
        return Next::Stop;
    }
    if (const std::string* folder = ports_.platform.appConfig->mapFolder(0); folder != nullptr) {
        ports_.environment.setSearchFolder(3, *folder);
    }
    ports_.maps.registry->scanMaps();
    if (cancelled()) {
        return Next::Stop;
    }
    purgeRecents();
    return Next::Go;
}

// Steps 23 and 24: the appearance scheme, and the OEM's default settings on
// a first start.
void BootSequence::scheme() {
    progress("Loading scheme...");
    UIScheme parsed;
    parsed.load(ports_.environment.rootFolder);
    {
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        UIScheme::publish(parsed);
        if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) {
            stack->canvas().computeIconSize();
        }
    }
    if (ports_.stores.databaseCreated && pathExists(ports_.environment.configurationFile) &&
        ports_.platform.appConfig->loadDefaults(ports_.platform.oemConfig)) {
        ports_.stores.settings->applyConfigDefaults(ports_.platform.appConfig->takeDefaultSettings());
    }
}

// Step 29: the tables a database of schema 29 or later must hold.
BootSequence::Next BootSequence::databaseChecks() {
    progress("Checking database...");
    DBManager* db = ports_.stores.mainDb.get();
    if (db == nullptr || UserSchema(*db).schemaVersion() < 29) {
        return Next::Go;
    }
    if (!db->tableExists("info")) {
        return damagedDatabase("Corrupted database (error #1)!");
    }
    if (!SettingsStore::settingsTableExists(db)) {
        return damagedDatabase("Corrupted database (error #2)!");
    }
    return storeTableChecks(*db);
}

// Step 32: no positions remembered on a first start.
void BootSequence::firstStartSettings() {
    if (!ports_.stores.databaseCreated) {
        return;
    }
    for (const char* key : {"WorldX", "WorldY", "DestinationX", "DestinationY", "OriginX", "OriginY"}) {
        setSetting(key, kNoPosition);
    }
}

// Steps 33 to 36 and 40, 41: the remembered map choices, then the map
// screen becomes the root under the splash screen, which stays on top until
// the boot completes.
BootSequence::Next BootSequence::mapScreen() {
    // Step 33: the maps the user chose before serve their countries again.
    selectActiveMap(ports_.menus.mapList());
    if (!ports_.services.mapScreen) {
        skipped(34, "map screen");
        skipped(35, "route finder");
        return Next::Go;
    }
    progress("Creating map ...");
    UIDialog* screen = nullptr;
    {
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        screen = ports_.services.mapScreen();
    }
    if (screen == nullptr) {
        return fatal("Unable to create the map screen!");
    }
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) {
        delete screen;
        return Next::Go;
    }
    std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
    // The configuration's font size for the screen's shape, now that the
    // OEM configuration is read.
    stack->canvas().setOrientationSource(ports_.platform.appConfig.get());
    stack->canvas().updateOrientationFontSize();
    ports_.startUp.screenEnabled = false;
    ports_.screens.mapScreen = screen;
    // The splash leaves the root kept, not deleted, and goes on top of
    // the map screen, owned by the stack again.
    UIDialog* splash = ports_.screens.splash;
    if (splash != nullptr && stack->root() == splash) {
        ports_.screens.splashOwnedByStack = false;
    }
    stack->makeRoot(screen, true);
    if (splash != nullptr && !ports_.screens.splashOwnedByStack) {
        stack->show(splash);
        ports_.screens.splashOwnedByStack = true;
    }
    routeFinder();
    gpsLogRecorder();
    return Next::Go;
}

// Step 35: the route finder over the open maps, paired with its route
// monitor, the navigation session that steps them, and the map screen
// following all three.
void BootSequence::routeFinder() {
    if (!ports_.maps.registry || !ports_.navigation.gpsFix) {
        skipped(35, "route finder");
        return;
    }
    ports_.navigation.routing = ports_.parts.routing();
    // The boot sequence goes once the start is done; the session outlives it.
    ports_.navigation.session =
        std::make_unique<AppNavigationSession>(*ports_.navigation.gpsFix, *ports_.navigation.routing,
                                               [&navigation = ports_.navigation] { return navigation.adventureMode; });
    ports_.navigation.session->start();
    if (ports_.stores.mainDb) {
        ports_.navigation.itinerary = ports_.parts.itinerary(*ports_.navigation.routing);
    }
    ports_.parts.attachRouting();
    // The traffic events of the last run are known again.
    if (ports_.stores.favourites) {
        ports_.stores.favourites->publishTrafficEvents();
    }
}

// Step 35: the GPS log recorder on the published fix, and the notice that
// asks once whether it may record silently.
void BootSequence::gpsLogRecorder() {
    if (!ports_.navigation.gpsFix) {
        return;
    }
    ports_.navigation.gpsLog = std::make_unique<GpsLogRecorder>(ports_.environment.dataFolder);
    ports_.navigation.gpsFix->addListener(ports_.navigation.gpsLog.get());
    // The next upload sends what was recorded after the last one.
    ports_.navigation.gpsLog->uploadChunks().setNewestUploadedTime(std::max(0, getSettingInt(kUploadTimeSetting)));
    const std::optional<std::string> show = ports_.stores.settings->find(LogRecordInfoDialog::kShowSetting);
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack != nullptr && (!show || show->empty() || *show == "true")) {
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        ports_.dialogQueue.queue(new LogRecordInfoDialog({ports_.info, *stack}, ports_.navigation.gpsLog.get()),
                                 nullptr, 1);
    }
    if (settingIs(LogRecordInfoDialog::kAllowedSetting, "true")) {
        ports_.navigation.gpsLog->start();
    }
}

// Step 47: the GPS source; without one the platform hears that GPS is on.
void BootSequence::gpsSource() {
    ports_.navigation.gpsSource = ports_.program.openGpsSource();
    if (!ports_.navigation.gpsSource) {
        ports_.program.onGpsOn();
    }
}

// Step 49: a first start shows the country the edition is made for, at the
// default view of the first map that covers it.
void BootSequence::initialCountry() {
    uint32_t country = 0;
    if (!ports_.stores.databaseCreated || ports_.platform.customisation == nullptr ||
        !ports_.platform.customisation->getCustomNumber(kCustomInitialCountry, country) || !ports_.maps.registry) {
        return;
    }
    progress("Setting initial country...");
    const MapRegistry& registry = *ports_.maps.registry;
    for (int i = 0; i < registry.count(); ++i) {
        const MapEntry* entry = registry.entry(i);
        if (entry == nullptr || !entry->mapFile) {
            continue;
        }
        const std::vector<uint16_t>& countries = entry->mapFile->countries();
        if (std::find(countries.begin(), countries.end(), country) == countries.end()) {
            continue;
        }
        // The header's first origin record is the map's default view.
        const MapOrigin& origin = entry->mapFile->origin(0);
        const MapPoint centre{origin.x, origin.y};
        if (centre.x == kNoCoordinate || centre.y == kNoCoordinate) {
            return;
        }
        setSetting("WorldX", std::to_string(centre.x).c_str());
        setSetting("WorldY", std::to_string(centre.y).c_str());
        setSetting("ScaleFactor", std::to_string(int(kMapDefaultScale)).c_str());
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        ports_.menus.mapList().setMapView(centre.x, centre.y, kMapDefaultScale);
        std::fprintf(stderr, "boot: initial country %u shown at %d,%d\n", unsigned(country), centre.x, centre.y);
        return;
    }
}

// Steps 49 and 51 (what the device profile sets) and the demo's idle time
// of step 52.
void BootSequence::profileSettings() {
    const platform::PlatformProfile* profile = ports_.program.deviceProfile();
    if (profile == nullptr) {
        return;
    }
    if (ports_.stores.databaseCreated && ports_.stores.settings) {
        if (const std::string traffic = profile->text("Traffic"); !traffic.empty()) {
            setSetting("Traffic", profile->isTrue("Traffic") ? "true" : "false");
        }
        if (profile->isTrue("UnitDefaultIsMiles")) {
            setSetting("DistanceUnits", "mph");
        }
    }
    if (std::string map = profile->text("Alpha2NumericMap"); !map.empty()) {
        if (map.front() == '@') {
            map.front() = '\t';
        }
        ports_.platform.alphaNumericMap = map;
    }
    ports_.platform.demoIdleTime = profile->number("DemoIdleStartTime", ports_.platform.demoIdleTime);
}

// Steps 50 and 53: on a later start, the notice that the maps of a country
// group come from different releases shows above the map screen, unless a
// question or the map list (which says the same) is on top.
void BootSequence::queueReleaseNotice() {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (ports_.stores.databaseCreated || stack == nullptr || !ports_.maps.registry) {
        return;
    }
    std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
    const UIDialog* top = stack->top();
    if (top != nullptr && (std::strcmp(top->getBaseClassName(), "OptionPane") == 0 ||
                           std::strcmp(top->getClassName(), "MapListDialog") == 0)) {
        return;
    }
    if (UIDialog* notice = MapListDialog::mismatchNotice(*stack, *ports_.maps.registry)) {
        ports_.dialogQueue.queue(notice, ports_.screens.mapScreen, 0);
    }
}

// Steps 52 and 53: the demo's idle time, the in-store demonstration, and
// the end of the boot.
void BootSequence::finish() {
    initialCountry();
    profileSettings();
    if (halted()) {
        return;
    }
    ports_.navigation.gpsWasEnabled = ports_.gps.isEnabled();
    const bool inStore = pathExists(joinPath(ports_.environment.dataFolder, kInStoreMarker));
    ports_.startUp.bootDone = true;
    if (cancelled()) {
        return;
    }
    if (ports_.navigation.itinerary) {
        ports_.navigation.itinerary->restoreSaved();
    }
    if (!ports_.services.onlineContent) {
        skipped(53, "content store");
    } else if (!ports_.online.content) {
        ports_.online.content = ports_.services.onlineContent();
    }
    {
        // The traffic refresh follows the setting; switched on, the feed is
        // asked for at once.
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        ports_.traffic.refresh(ports_.online.trafficEnabled, ports_.online.trafficEnabled);
    }
    ports_.storeOffer.startTrgWatcher();
    ports_.storeOffer.queueStoreQuestion();
    queueReleaseNotice();
    {
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        ports_.startUp.screenEnabled = true;
        if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr && stack->top() != nullptr) {
            stack->top()->invalidate();
        }
    }
    ports_.ui.postAppEvent(kEventBootCompleted, 0);
    // The event handler takes no other event before the start has completed:
    // the in-store demonstration is asked for after it.
    if (inStore) {
        ports_.ui.postAppEvent(kEventStartDemo, 0);
    }
}

}  // namespace korvel
