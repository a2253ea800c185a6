#include "app/BootSequence.h"
#include "app/AppDemo.h"
#include "app/AppDialogQueue.h"
#include "app/AppEventHandler.h"
#include "app/AppGps.h"
#include "app/AppItinerary.h"
#include "app/AppLocationMessages.h"
#include "app/AppMapScreen.h"
#include "app/AppMenuHost.h"
#include "app/AppNavigationSession.h"
#include "app/AppRouting.h"
#include "app/AppSettings.h"
#include "app/AppStartUp.h"
#include "app/AppStoreOffer.h"
#include "app/AppTrafficRefresh.h"
#include "app/Application.h"
#include "core/Publications.h"
#include "core/events/AppEvents.h"
#include "core/io/FolderOperations.h"
#include "core/text/SafeFormat.h"
#include "core/text/TextFold.h"
#include "datafile/CustomisationTable.h"
#include "graphics/canvas/RasterCanvas.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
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

BootSequence::BootSequence(Application& application, const std::atomic<bool>& stop) : app_(application), stop_(stop) {}

void BootSequence::progress(const char* text) {
    if (app_.postAppEventText(kEventBootProgress, text)) {
        app_.events().waitForProgressTaken();
    }
}

BootSequence::Next BootSequence::fatal(const std::string& text) {
    app_.events().showBootError(text, false);
    return Next::Stop;
}

void BootSequence::reported(const std::string& text) {
    app_.events().showBootError(text, false);
}

bool BootSequence::halted() {
    if (cancelled()) {
        return true;
    }
    // The steps after a refused write would fail to store what they make
    // (settings, conversions, purges) while the user believes them done.
    if (app_.stores().mainDb && app_.stores().mainDb->diskWasFull()) {
        std::fprintf(stderr, "boot: a write to the user database was refused for a full disk\n");
        fatal(kDiskFullText);
        return true;
    }
    return false;
}

BootSequence::Next BootSequence::damagedDatabase(const char* text) {
    // A table that could not be made for lack of room is no damage: deleting
    // the database would not make room, and would lose what it holds.
    if (app_.stores().mainDb && app_.stores().mainDb->diskWasFull()) {
        std::fprintf(stderr, "boot: %s after a write refused for a full disk\n", text);
        return fatal(kDiskFullText);
    }
    if (app_.mainWindow != nullptr) {
        app_.postAppEventText(kEventAskDeleteDatabase, text);
    }
    return Next::Stop;
}

void BootSequence::skipped(int step, const char* service) {
    std::fprintf(stderr, "boot: step %d skipped: %s not built\n", step, service);
}

bool BootSequence::settingIs(const char* key, const char* value) {
    return settingText(app_, key) == value;
}

void BootSequence::setSetting(const char* key, const char* value) {
    if (app_.stores().settings) {
        app_.stores().settings->setSetting(key, value);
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
    if (!app_.environment().dataFolderExists()) {
        return fatal("Unable to create the data path!");
    }
    for (const char* name : kDataFolders) {
        AppEnvironment::createPath(joinPath(app_.environment().rootFolder, name));
    }
    graphics3D();
    app_.maps().registry = std::make_unique<MapRegistry>(app_.environment());
    return Next::Go;
}

// Steps 3 to 5: the user database, made from the pre-created one on a
// first start, and brought to the current schema.
BootSequence::Next BootSequence::database() {
    progress("Loading database...");
    if (cancelled()) {
        return Next::Stop;
    }
    app_.stores().mainDb = std::make_unique<DBManager>();
    bool created = false;
    if (UserSchema(*app_.stores().mainDb).open(app_.environment().databasePath, created) != 0) {
        app_.stores().mainDb.reset();
        return fatal("Unable to access the database!");
    }
    app_.stores().databaseCreated = created;
    published().database = app_.stores().mainDb.get();
    if (created && loadPrecreatedDatabase() == Next::Stop) {
        return Next::Stop;
    }
    if (app_.stores().databaseCreated) {
        DBManager& db = *app_.stores().mainDb;
        db.directQuery("ALTER TABLE info ADD COLUMN voice_version VARCHAR(20);");
        db.directQuery("ALTER TABLE info ADD COLUMN voice_date INT;");
        SettingsStore::createSettingsTable(&db);
        return Next::Go;
    }
    return cancelled() ? Next::Stop : upgradeDatabase();
}

BootSequence::Next BootSequence::loadPrecreatedDatabase() {
    const std::string precreated = joinPath(app_.environment().rootFolder, kPrecreatedDatabase);
    if (!pathExists(precreated)) {
        return Next::Go;
    }
    DBManager& db = *app_.stores().mainDb;
    std::error_code error;
    if (db.close() != 0 || !std::filesystem::copy_file(precreated, app_.environment().databasePath,
                                                       std::filesystem::copy_options::overwrite_existing, error)) {
        return fatal("Failed to load pre-created database!");
    }
    bool created = false;
    if (UserSchema(db).open(app_.environment().databasePath, created) != 0) {
        return fatal("Failed to load pre-created database!");
    }
    app_.stores().databaseCreated = created;
    return Next::Go;
}

BootSequence::Next BootSequence::upgradeDatabase() {
    bool created = false;
    int version = 0;
    UserSchema schema(*app_.stores().mainDb);
    const int result = schema.upgradeSchema(created, version);
    if (result == UserSchema::kDamaged) {
        return damagedDatabase("Corrupted database (error #1)!");
    }
    version = schema.schemaVersion();
    if (version > UserSchema::kSchemaVersion) {
        std::string name;
        if (app_.platform().customisation != nullptr) {
            app_.platform().customisation->getCustomString(kCustomAppName, name);
        }
        return fatal(safeFormat("Invalid database version!<br><br>Please install %s's new version!<br>", {name}));
    }
    if (version < UserSchema::kSchemaVersion || result == UserSchema::kUpgradeFailed) {
        return fatal("Invalid database version!");
    }
    app_.stores().databaseCreated = app_.stores().databaseCreated || created;
    return Next::Go;
}

// Step 6: the settings store; a database whose settings table went missing
// is treated as a first start.
BootSequence::Next BootSequence::settings() {
    progress("Loading Settings...");
    DBManager* db = app_.stores().mainDb.get();
    const bool tableMissing = !SettingsStore::settingsTableExists(db);
    if (!app_.stores().settings) {
        app_.stores().settings = std::make_unique<SettingsStore>(db);
        published().settings = app_.stores().settings.get();
    }
    if (tableMissing && !app_.stores().databaseCreated) {
        progress("Restoring Settings...");
        SettingsStore::createSettingsTable(db);
        app_.stores().settings->clearSettings();
        app_.stores().settings->loadSettings();
        app_.stores().databaseCreated = true;
    }
    return Next::Go;
}

// Step 7.
void BootSequence::routingOptions() {
    app_.navigation().adventureMode = readRouteOptions(*app_.stores().settings).mode == RouteMode::Adventure;
}

// Step 10: the timer service and the images archive the path set-up opened.
BootSequence::Next BootSequence::timers() {
    progress("Init. Timers ...");
    app_.platform().timer = app_.createTimer();
    if (app_.platform().timer) {
        app_.platform().timer->start();
        // The timer slots of the dialogs and the stores arm on it.
        setAppTimer(app_.platform().timer.get());
    }
    if (DialogStack* stack = app_.dialogStack(); stack != nullptr) {
        std::lock_guard<platform::RecursiveLock> guard(app_.applicationLock());
        stack->keyboard().loadMode();
    }
    if (!app_.maps().imagesOpen) {
        const bool exists = pathExists(joinPath(app_.environment().rootFolder, "images.zbi"));
        return fatal(exists ? "Damaged image file!" : "Missing image file!");
    }
    return Next::Go;
}

// Steps 11 to 13: the page cache, the road shields and the 3D model index;
// a missing library is reported and the boot goes on.
void BootSequence::mapSupport() {
    // The device profile's "PageCacheMegabytes" bounds the map page cache
    // (32 MB without it); a device with little memory sets less.
    const platform::PlatformProfile* profile = app_.deviceProfile();
    const int32_t megabytes =
        profile ? profile->number("PageCacheMegabytes", kPageCacheMegabytes) : kPageCacheMegabytes;
    app_.maps().pageCache = std::make_unique<PageCache>(std::clamp(megabytes, 1, 1024) * (1 << 20) / int{kPageSize});
    published().pageCache = app_.maps().pageCache.get();
    app_.maps().shields = std::make_unique<ShieldLibrary>();
    progress("Loading Shields Library ...");
    if (!app_.maps().shields->load(joinPath(app_.environment().rootFolder, kShieldsArchive))) {
        reported("Missing shields library file!");
    }
    app_.maps().modelFiles = std::make_unique<LandmarkFiles>();
    progress("Loading 3D Models ...");
    const std::string models = joinPath(app_.environment().rootFolder, kModelsFolder);
    if (app_.maps().modelFiles->setFolder(models.c_str()) == 0) {
        reported("Missing 3D Models Library File!");
    }
}

// Steps 14 and 15: the OEM configuration, its marker beside the program and
// the traffic options it offers.
BootSequence::Next BootSequence::configuration() {
    if (pathExists(app_.environment().configurationFile)) {
        app_.platform().oemConfig.loadFile(app_.environment().configurationFile);
    }
    if (cancelled()) {
        return Next::Stop;
    }
    app_.startUp().writeOemMarker();
    const ConfigValue* traffic = app_.platform().oemConfig.find("TrafficOptions");
    const std::string* enabled = traffic != nullptr && traffic->isDict() ? traffic->getString("enabled") : nullptr;
    app_.online().trafficAvailable = enabled != nullptr && *enabled == "true";
    app_.online().trafficEnabled = app_.online().trafficAvailable && settingIs("Traffic", "true");
    if (const std::optional<int32_t> minutes = settingNumber(app_, "TrafficUpdateTime")) {
        app_.online().trafficInterval = *minutes * 60;
    }
    return Next::Go;
}

// Step 16.
BootSequence::Next BootSequence::icons() {
    progress("Loading Icons...");
    if (!app_.maps().poiIcons.load(*app_.maps().images)) {
        return fatal("Incompatible image file!");
    }
    return Next::Go;
}

// Steps 19 to 22: the OEM configuration store, its map folder and the scan
// of the map folders.
BootSequence::Next BootSequence::maps() {
    progress("Loading Maps ...");
    app_.locationMessages().readStored(true);
    if (cancelled()) {
        return Next::Stop;
    }
    if (!app_.platform().appConfig) {
        app_.platform().appConfig = std::make_unique<AppConfig>();
    }
    if (pathExists(app_.environment().configurationFile)) {
        progress("Load OEM Config...");
        app_.platform().appConfig->load(app_.platform().oemConfig);
    }
    if (cancelled()) {
        return Next::Stop;
    }
    if (const std::string* folder = app_.platform().appConfig->mapFolder(0); folder != nullptr) {
        app_.environment().setSearchFolder(3, *folder);
    }
    app_.maps().registry->scanMaps();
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
    parsed.load(app_.environment().rootFolder);
    {
        std::lock_guard<platform::RecursiveLock> guard(app_.applicationLock());
        UIScheme::publish(parsed);
        if (DialogStack* stack = app_.dialogStack(); stack != nullptr) {
            stack->canvas().computeIconSize();
        }
    }
    if (app_.stores().databaseCreated && pathExists(app_.environment().configurationFile) &&
        app_.platform().appConfig->loadDefaults(app_.platform().oemConfig)) {
        app_.stores().settings->applyConfigDefaults(app_.platform().appConfig->takeDefaultSettings());
    }
}

// Step 29: the tables a database of schema 29 or later must hold.
BootSequence::Next BootSequence::databaseChecks() {
    progress("Checking database...");
    DBManager* db = app_.stores().mainDb.get();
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
    if (!app_.stores().databaseCreated) {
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
    selectActiveMap(app_.menus().mapList());
    if (!app_.bootServices().mapScreen) {
        skipped(34, "map screen");
        skipped(35, "route finder");
        return Next::Go;
    }
    progress("Creating map ...");
    UIDialog* screen = nullptr;
    {
        std::lock_guard<platform::RecursiveLock> guard(app_.applicationLock());
        screen = app_.bootServices().mapScreen();
    }
    if (screen == nullptr) {
        return fatal("Unable to create the map screen!");
    }
    DialogStack* stack = app_.dialogStack();
    if (stack == nullptr) {
        delete screen;
        return Next::Go;
    }
    std::lock_guard<platform::RecursiveLock> guard(app_.applicationLock());
    stack->canvas().updateOrientationFontSize();
    app_.startUp().screenEnabled = false;
    app_.screens().mapScreen = screen;
    // The splash leaves the root kept, not deleted, and goes on top of
    // the map screen, owned by the stack again.
    UIDialog* splash = app_.screens().splash;
    if (splash != nullptr && stack->root() == splash) {
        app_.screens().splashOwnedByStack = false;
    }
    stack->makeRoot(screen, true);
    if (splash != nullptr && !app_.screens().splashOwnedByStack) {
        stack->show(splash);
        app_.screens().splashOwnedByStack = true;
    }
    routeFinder();
    gpsLogRecorder();
    return Next::Go;
}

// Step 35: the route finder over the open maps, paired with its route
// monitor, the navigation session that steps them, and the map screen
// following all three.
void BootSequence::routeFinder() {
    if (!app_.maps().registry || !app_.navigation().gpsFix) {
        skipped(35, "route finder");
        return;
    }
    app_.navigation().routing = std::make_unique<AppRouting>(app_);
    // The boot sequence goes once the start is done; the session outlives it.
    Application& app = app_;
    app_.navigation().session = std::make_unique<AppNavigationSession>(
        *app_.navigation().gpsFix, *app_.navigation().routing, [&app] { return app.navigation().adventureMode; });
    app_.navigation().session->start();
    if (app_.stores().mainDb) {
        app_.navigation().itinerary = std::make_unique<AppItinerary>(app_, *app_.navigation().routing);
    }
    attachRouting(app_);
    // The traffic events of the last run are known again.
    if (app_.stores().favourites) {
        app_.stores().favourites->publishTrafficEvents();
    }
}

// Step 35: the GPS log recorder on the published fix, and the notice that
// asks once whether it may record silently.
void BootSequence::gpsLogRecorder() {
    if (!app_.navigation().gpsFix) {
        return;
    }
    app_.navigation().gpsLog = std::make_unique<GpsLogRecorder>(app_.environment().dataFolder);
    app_.navigation().gpsFix->addListener(app_.navigation().gpsLog.get());
    // The next upload sends what was recorded after the last one.
    app_.navigation().gpsLog->uploadChunks().setNewestUploadedTime(std::max(0, getSettingInt(kUploadTimeSetting)));
    const std::optional<std::string> show = app_.stores().settings->find(LogRecordInfoDialog::kShowSetting);
    DialogStack* stack = app_.dialogStack();
    if (stack != nullptr && (!show || show->empty() || *show == "true")) {
        std::lock_guard<platform::RecursiveLock> guard(app_.applicationLock());
        app_.dialogQueue().queue(new LogRecordInfoDialog({app_.info(), *stack}, app_.navigation().gpsLog.get()),
                                 nullptr, 1);
    }
    if (settingIs(LogRecordInfoDialog::kAllowedSetting, "true")) {
        app_.navigation().gpsLog->start();
    }
}

// Step 47: the GPS source; without one the platform hears that GPS is on.
void BootSequence::gpsSource() {
    app_.navigation().gpsSource = app_.openGpsSource();
    if (!app_.navigation().gpsSource) {
        app_.onGpsOn();
    }
}

// Step 49: a first start shows the country the edition is made for, at the
// default view of the first map that covers it.
void BootSequence::initialCountry() {
    uint32_t country = 0;
    if (!app_.stores().databaseCreated || app_.platform().customisation == nullptr ||
        !app_.platform().customisation->getCustomNumber(kCustomInitialCountry, country) || !app_.maps().registry) {
        return;
    }
    progress("Setting initial country...");
    const MapRegistry& registry = *app_.maps().registry;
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
        std::lock_guard<platform::RecursiveLock> guard(app_.applicationLock());
        app_.menus().mapList().setMapView(centre.x, centre.y, kMapDefaultScale);
        std::fprintf(stderr, "boot: initial country %u shown at %d,%d\n", unsigned(country), centre.x, centre.y);
        return;
    }
}

// Steps 49 and 51 (what the device profile sets) and the demo's idle time
// of step 52.
void BootSequence::profileSettings() {
    const platform::PlatformProfile* profile = app_.deviceProfile();
    if (profile == nullptr) {
        return;
    }
    if (app_.stores().databaseCreated && app_.stores().settings) {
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
        app_.platform().alphaNumericMap = map;
    }
    app_.platform().demoIdleTime = profile->number("DemoIdleStartTime", app_.platform().demoIdleTime);
}

// Steps 50 and 53: on a later start, the notice that the maps of a country
// group come from different releases shows above the map screen, unless a
// question or the map list (which says the same) is on top.
void BootSequence::queueReleaseNotice() {
    DialogStack* stack = app_.dialogStack();
    if (app_.stores().databaseCreated || stack == nullptr || !app_.maps().registry) {
        return;
    }
    std::lock_guard<platform::RecursiveLock> guard(app_.applicationLock());
    const UIDialog* top = stack->top();
    if (top != nullptr && (std::strcmp(top->getBaseClassName(), "OptionPane") == 0 ||
                           std::strcmp(top->getClassName(), "MapListDialog") == 0)) {
        return;
    }
    if (UIDialog* notice = MapListDialog::mismatchNotice(*stack, *app_.maps().registry)) {
        app_.dialogQueue().queue(notice, app_.screens().mapScreen, 0);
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
    app_.navigation().demo = std::make_unique<AppDemo>(
        DemoPorts{app_.mainWindow, app_.environment(), app_.screens(), app_.maps(), app_.stores(), app_.demoControl()});
    app_.navigation().gpsWasEnabled = app_.gps().isEnabled();
    if (pathExists(joinPath(app_.environment().dataFolder, kInStoreMarker))) {
        app_.postAppEvent(kEventStartDemo, 0);
    }
    app_.startUp().bootDone = true;
    if (cancelled()) {
        return;
    }
    if (app_.navigation().itinerary) {
        app_.navigation().itinerary->restoreSaved();
    }
    if (!app_.bootServices().onlineContent) {
        skipped(53, "content store");
    } else if (!app_.online().content) {
        app_.online().content = app_.bootServices().onlineContent();
    }
    {
        // The traffic refresh follows the setting; switched on, the feed is
        // asked for at once.
        std::lock_guard<platform::RecursiveLock> guard(app_.applicationLock());
        app_.traffic().refresh(app_.online().trafficEnabled, app_.online().trafficEnabled);
    }
    app_.storeOffer().startTrgWatcher();
    app_.storeOffer().queueStoreQuestion();
    queueReleaseNotice();
    {
        std::lock_guard<platform::RecursiveLock> guard(app_.applicationLock());
        app_.startUp().screenEnabled = true;
        if (DialogStack* stack = app_.dialogStack(); stack != nullptr && stack->top() != nullptr) {
            stack->top()->invalidate();
        }
    }
    app_.postAppEvent(kEventBootCompleted, 0);
}

}  // namespace korvel
