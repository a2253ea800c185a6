// The boot steps that build the services of other wings through the
// creators of BootServices: the stores of the user database, the voices
// and the sound output.
#include "app/AppAlertMaps.h"
#include "app/AppDataConnection.h"
#include "app/AppDialogQueue.h"
#include "app/AppMenuHost.h"
#include "app/AppPlatform.h"
#include "app/AppStorageCard.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "app/BootSequence.h"
#include "app/BootServices.h"
#include "content/OnlineContent.h"
#include "core/config/AppEnvironment.h"
#include "core/io/FolderOperations.h"
#include "core/text/TextFold.h"
#include "datafile/ArchiveInfo.h"
#include "favourites/FavouritesBoot.h"
#include "mapdata/MapFile.h"
#include "platform/PlatformProfile.h"
#include "screens/info/LegalInfoDialog.h"
#include "screens/settings/LangDialog.h"
#include "screens/start/PrivacyStatementDialog.h"
#include "storage/UserSchema.h"
#include "voice/VoiceEntry.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <random>

namespace korvel {

namespace {

// The voice every installed data set carries; chosen when the configured one
// is missing or damaged.
constexpr const char* kDefaultVoiceFile = "VoxaEN.zbi";
// The voice archive's header pair naming the language it speaks (ISO 639).
constexpr const char* kVoiceLanguageKey = "language";

// The installed maps as the recent destinations know them.
std::vector<InstalledMap> installedMaps(const MapRegistry& registry) {
    std::vector<InstalledMap> maps;
    for (int i = 0; i < registry.count(); ++i) {
        const MapEntry* entry = registry.entry(i);
        if (entry == nullptr || !entry->mapFile) {
            continue;
        }
        const MapFile& file = *entry->mapFile;
        maps.push_back({file.path(), file.releaseText(), file.countries(), !entry->takesPart()});
    }
    return maps;
}

}  // namespace

// Step 8.
void BootSequence::recentsStore() {
    progress("Init. Recent Manager ...");
    if (!ports_.services.recents || !(ports_.stores.recents = ports_.services.recents())) {
        skipped(8, "recent destinations store");
    }
}

// Step 9: the store also drops the feed items whose time has run out.
void BootSequence::favouritesStore() {
    progress("Init. Favourites ...");
    if (!ports_.services.favourites || !(ports_.stores.favourites = ports_.services.favourites())) {
        skipped(9, "favourites store");
    }
}

// Step 22: recent destinations of other map releases and of maps no longer
// installed go.
void BootSequence::purgeRecents() {
    if (ports_.stores.recents && ports_.maps.registry) {
        ports_.stores.recents->purgeOtherMaps(installedMaps(*ports_.maps.registry));
    }
}

// Steps 25 and 26: the language and voice manager, the configured voice (the
// setting "VoiceFile") or else the default one, and its language tables.
BootSequence::Next BootSequence::voices() {
    progress("Loading Voices...");
    if (!ports_.services.voices || !(ports_.platform.voices = ports_.services.voices())) {
        skipped(25, "language and voice manager");
        skipped(26, "language and voice manager");
        return Next::Go;
    }
    // The voice picked when the card was set up is the one to speak with.
    if (UpdateManager* manager = ports_.online.content ? ports_.online.content->updateManager() : nullptr) {
        if (const std::string chosen = manager->takeChosenVoice(); !chosen.empty()) {
            setSetting("VoiceFile", chosen.c_str());
        }
    }
    // Until the user picks a voice, the device's language picks one that speaks it.
    const std::optional<std::string> automatic = ports_.stores.settings->find("OsAutoLanguageSelect");
    const std::string& language = ports_.platform.osLanguage;
    voiceOfDeviceLanguage_ = !language.empty() &&
                             (!automatic || automatic->empty() || foldedEquals(*automatic, "true")) &&
                             selectVoiceForLanguage(language);
    if (voiceOfDeviceLanguage_) {
        return Next::Go;
    }
    const std::optional<std::string> setting = ports_.stores.settings->find("VoiceFile");
    const std::string configured = setting.value_or(std::string());
    const bool chosen = (!configured.empty() && selectVoiceFile(configured)) || selectVoiceFile(kDefaultVoiceFile);
    return chosen ? Next::Go : fatal("Damaged voice files");
}

// The voices of the second data folder, then those of the installed data,
// whose archive says it speaks `language`; a speech voice is tried first.
bool BootSequence::selectVoiceForLanguage(const std::string& language) {
    std::vector<std::string> folders;
    if (!ports_.environment.secondDataFolder.empty()) {
        folders.push_back(joinPath(ports_.environment.secondDataFolder, "voices"));
    }
    folders.push_back(joinPath(ports_.environment.rootFolder, "voices"));
    std::deque<std::string> candidates;
    for (const std::string& folder : folders) {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
            if (item.path().extension() == ".zbi") {
                files.push_back(item.path());
            }
        }
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& file : files) {
            const std::unique_ptr<VoiceEntry> voice = VoiceEntry::read(file.string());
            const std::string* spoken = voice ? voice->header->getValue(kVoiceLanguageKey) : nullptr;
            if (spoken == nullptr || !foldedEquals(*spoken, language)) {
                continue;
            }
            if (voice->tts == 1) {
                candidates.push_front(file.filename().string());
            } else {
                candidates.push_back(file.filename().string());
            }
        }
    }
    return std::any_of(candidates.begin(), candidates.end(),
                       [this](const std::string& name) { return selectVoiceFile(name); });
}

bool BootSequence::selectVoiceFile(const std::string& fileName) {
    std::string error;
    if (!ports_.platform.voices->selectVoice(fileName, &error)) {
        std::fprintf(stderr, "boot: voice %s not chosen: %s\n", fileName.c_str(), error.c_str());
        return false;
    }
    if (!settingIs("VoiceFile", fileName.c_str())) {
        setSetting("VoiceFile", fileName.c_str());
    }
    std::fprintf(stderr, "boot: voice %s chosen\n", fileName.c_str());
    return true;
}

// Step 27.
void BootSequence::poiVisibilityStore() {
    progress("Init. POI visibility ...");
    if (!ports_.services.poiVisibility || !(ports_.stores.poiVisibility = ports_.services.poiVisibility())) {
        skipped(27, "POI visibility store");
    }
}

// Step 28: the favourites files of earlier versions, converted once.
void BootSequence::convertFavourites() {
    if (!ports_.stores.favourites) {
        skipped(28, "favourites store");
        return;
    }
    if (!settingIs("FavouritesConverted", "true")) {
        progress("Converting favourites...");
        convertFavouritesOnce(*ports_.stores.favourites);
    }
}

// Step 29's checks of the stores' tables, for the stores that exist.
BootSequence::Next BootSequence::storeTableChecks(DBManager& db) {
    if (ports_.stores.favourites && !FavouritesDB::makeSchema(db)) {
        return damagedDatabase("Corrupted database (error #3)!");
    }
    if (ports_.stores.favourites && !CommunityClient::tablesExist(db)) {
        CommunityClient::prepareDatabase(db);
        if (!CommunityClient::tablesExist(db)) {
            return damagedDatabase("Corrupted database (error #6)!");
        }
    }
    if (ports_.stores.poiVisibility && !PoiVisibilityStore::tablesExist(&db)) {
        return damagedDatabase("Corrupted database (error #4)!");
    }
    if (ports_.stores.recents && !ports_.stores.recents->tableExists()) {
        return damagedDatabase("Corrupted database (error #5)!");
    }
    return Next::Go;
}

// Step 30: the sound output came with the voices; the audio extension is
// the platform's.
void BootSequence::soundOutput() {
    progress("Init sound player ...");
    if (!ports_.platform.voices) {
        skipped(30, "sound output");
    }
    ports_.platform.audioExtension = ports_.program.createAudioExtension();
}

// Steps 37 to 39: new group and category numbers of the voice's language
// tables, the OEM's hidden groups on a first start, and the stored
// visibility once there is a map.
void BootSequence::poiSettings() {
    PoiVisibilityStore* store = ports_.stores.poiVisibility.get();
    DBManager* db = ports_.stores.mainDb.get();
    if (store == nullptr || db == nullptr) {
        skipped(37, "POI visibility store");
        return;
    }
    const float version = ports_.platform.voices ? ports_.platform.voices->languages().section(0).version : 0.0f;
    if (LanguageManager::voiceVersionChanged(*db, version)) {
        progress("Updating Poi Settings ...");
        if (store->addMissingIds()) {
            LanguageManager::storeVoiceVersion(*db, version, UserSchema(*db).schemaVersion());
        }
    }
    if (ports_.stores.databaseCreated && ports_.platform.appConfig &&
        ports_.platform.appConfig->poiGroupsVisibleOff()) {
        store->hideAllGroups();
    }
    if (ports_.maps.registry && ports_.maps.registry->count() > 0) {
        progress("Loading Poi Settings ...");
        store->load();
    }
}

// Step 18: the community client, and the temporary community categories of
// the last run detached. The device identifier is made once and kept.
void BootSequence::communityClient() {
    DBManager* db = ports_.stores.mainDb.get();
    if (!ports_.stores.favourites || db == nullptr) {
        skipped(18, "community client");
        return;
    }
    progress("Init. Community...");
    // The user database holds the community account: only its owner reads it.
    std::error_code ignored;
    std::filesystem::permissions(ports_.environment.databasePath,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ignored);
    constexpr const char* kDeviceIdKey = "Community.DeviceId";
    if (!ports_.stores.settings || !ports_.stores.settings->find(kDeviceIdKey)) {
        std::random_device random;
        char id[17];
        std::snprintf(id, sizeof id, "%08x%08x", random(), random());
        setSetting(kDeviceIdKey, id);
    }
    CommunitySetup setup = CommunityClient::setupFromSettings(getSettingString(kDeviceIdKey),
                                                              ports_.environment.dataFolder, ports_.mainWindow);
    // All online services share the device profile's one base address.
    if (const platform::PlatformProfile* profile = ports_.program.deviceProfile();
        profile != nullptr && profile->has(CommunityClient::kServiceAddressKey)) {
        setup.serviceAddress = profile->text(CommunityClient::kServiceAddressKey);
    }
    ports_.stores.community = std::make_unique<CommunityClient>(db, ports_.stores.favourites.get(), std::move(setup));
    ports_.stores.community->detachExpiredItems();
    ports_.stores.community->detachTemporaryItems();
}

// Step 17: the messaging service and whether it can send.
void BootSequence::messagingService() {
    if (!ports_.platform.messaging) {
        ports_.platform.messaging = ports_.program.createMessaging();
    }
    if (!ports_.platform.messaging) {
        skipped(17, "messaging service");
        return;
    }
    ports_.platform.canSendMessages = ports_.platform.messaging->isSmsAvailable();
}

// Step 44: the data connection's client.
void BootSequence::connectionManager() {
    if (!ports_.platform.connection) {
        ports_.platform.connection = ports_.program.createConnectionManager();
    }
    if (!ports_.platform.connection) {
        skipped(44, "connection manager");
        return;
    }
    attachDataConnection(*ports_.platform.connection);
}

// Step 45: a device that can send messages shows the privacy statement
// until the user has read it.
void BootSequence::commsCheck() {
    progress("Checking comms ...");
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack != nullptr && ports_.platform.canSendMessages && settingIs(PrivacyStatementDialog::kSetting, "true")) {
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        ports_.dialogQueue.queue(new PrivacyStatementDialog({ports_.startScreens, *stack}), nullptr, 2);
    }
}

// Step 42: the speed-camera store with the alerts of the country in view,
// and the list of alert files waiting to be imported.
void BootSequence::speedCameras() {
    progress("Loading alerts...");
    const AppEnvironment& environment = ports_.environment;
    AlertsDB::Paths paths{environment.rootFolder, environment.secondDataFolder, environment.speedCamFolder,
                          environment.dataFolder};
    const platform::PlatformProfile* profile = ports_.program.deviceProfile();
    auto maps = std::make_unique<AppAlertMaps>(ports_.maps, ports_.navigation, ports_.screens);
    auto store = std::make_unique<AlertsDB>(
        std::move(paths), AlertsHost{maps.get(), ports_.parts.alertSound(), ports_.parts.alertDisplay()},
        profile != nullptr ? profile->text("RadarConeAngle") : std::string());
    store->reloadCountry(false);
    store->importList();
    std::fprintf(stderr, "boot: %zu speed-camera alerts of country %u loaded\n", store->loadedCount(),
                 unsigned(store->currentCountry()));
    ports_.stores.alertMaps = std::move(maps);
    ports_.stores.alerts = std::move(store);
    ports_.parts.attachAlerts();
}

// Step 43: the legal notice until the user accepts it; the map of the
// current country may bring its own disclaimer.
void BootSequence::legalNotice() {
    if (!settingIs(LegalInfoDialog::kSetting, "true")) {
        return;
    }
    const MapEntry* map =
        ports_.maps.registry ? ports_.maps.registry->findMapByCountry(ports_.maps.registry->currentCountry) : nullptr;
    const bool disclaimer =
        map != nullptr && map->mapFile && map->mapFile->info().present && map->mapFile->info().disclaimer;
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) {
        return;
    }
    std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
    ports_.dialogQueue.queue(new LegalInfoDialog({ports_.info, *stack}, disclaimer), nullptr, 3);
}

// Step 46: the language list on a first start, when the voice choice asks
// for it, or once when "ForceShowLangDialog" asks for it, unless the voice
// of the device's language was chosen. It goes above the other start-up
// notices.
void BootSequence::languageDialog() {
    const bool forced = settingIs("ForceShowLangDialog", "true");
    if (voiceOfDeviceLanguage_ || (!ports_.stores.databaseCreated && !ports_.screens.askLanguage && !forced)) {
        return;
    }
    if (!ports_.stores.databaseCreated) {
        setSetting("ForceShowLangDialog", "false");
    }
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) return;
    std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
    ports_.dialogQueue.queue(openLangDialog({ports_.menus, *stack}, ports_.menus), nullptr, 4);
}

// Step 31: the power manager, started on the user's light mode.
void BootSequence::powerManager() {
    progress("Building power manager ...");
    if (!ports_.platform.power) {
        ports_.platform.power = ports_.program.createPowerManager();
    }
    if (!ports_.platform.power) {
        skipped(31, "power manager");
        return;
    }
    ports_.platform.power->applyLightMode();
}

// The program runs without the system's click on every screen tap.
void BootSequence::screenTapSound() {
    ports_.parts.muteScreenTaps();
}

// Step 48: the storage-card watch on the installed data's folder.
void BootSequence::cardWatch() {
    auto watch = std::make_unique<platform::SysWatch>(ports_.mainWindow, ports_.card.present);
    if (!watch->setWatchedPath(ports_.environment.rootFolder)) {
        std::fprintf(stderr, "boot: the data folder's path is too long to watch\n");
        return;
    }
    watch->createThread();
    ports_.platform.sysWatch = std::move(watch);
}

}  // namespace korvel
