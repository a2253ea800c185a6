#include "app/AppMenuHost.h"

#include "app/AppDemo.h"
#include "app/AppDemoControl.h"
#include "app/AppGps.h"
#include "app/AppItinerary.h"
#include "app/AppMapScreen.h"
#include "app/AppRestartMessage.h"
#include "app/AppRouting.h"
#include "app/AppScreensaver.h"
#include "app/AppToolkitEnvironment.h"
#include "app/AppTrackLogs.h"
#include "app/AppTrafficRefresh.h"
#include "app/Application.h"
#include "content/VoiceProducts.h"
#include "core/events/AppEvents.h"
#include "core/text/LanguageTable.h"
#include "favourites/FavouritesDB.h"
#include "mapdata/PointListGeometry.h"
#include "navigation/itinerary/Itinerary.h"
#include "navigation/positioning/GpsFix.h"
#include "navigation/traffic/TrafficEvent.h"
#include "platform/GpsPortTable.h"
#include "screens/ScreenId.h"
#include "screens/community/CommunityDialog.h"
#include "screens/community/CommunityRegistrationInfoDialog.h"
#include "screens/favourites/FavouriteEditorDialog.h"
#include "screens/favourites/FavouritesCategoriesDialog.h"
#include "screens/favourites/FileChooserDialog.h"
#include "screens/info/AboutDialog.h"
#include "screens/info/InfoHost.h"
#include "screens/info/LegalInfoDialog.h"
#include "screens/info/LogRecordInfoDialog.h"
#include "screens/info/VersionInfoDialog.h"
#include "screens/map/GpsViewDialog.h"
#include "screens/map/MapDialog.h"
#include "screens/menus/MainMenuDialog.h"
#include "screens/menus/MenuSupport.h"
#include "screens/menus/MyKorvelMenuDialog.h"
#include "screens/menus/NavigateMenuDialog.h"
#include "screens/menus/NavigationMenuDialog.h"
#include "screens/poi/PickedObjectOpener.h"
#include "screens/poi/PoiGroupsSelectionDialog.h"
#include "screens/poi/PoisGroupListDialog.h"
#include "screens/route/AlternativeRouteMenuDialog.h"
#include "screens/route/RoadBlockMenuDialog.h"
#include "screens/route/RoadBookDialog.h"
#include "screens/route/RouteRoadsDialog.h"
#include "screens/search/SearchScreens.h"
#include "screens/settings/LangDialog.h"
#include "screens/settings/SettingsGroupDialog.h"
#include "screens/start/PrivacyStatementDialog.h"
#include "screens/store/NetVoiceListDialog.h"
#include "screens/store/StoreListDialog.h"
#include "screens/store/StoreProductDialog.h"
#include "storage/SettingsStore.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/StackHost.h"
#include "ui/panes/OptionPane.h"
#include "ui/text/OnScreenKeyboard.h"
#include "voice/VoiceEntry.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace korvel {

namespace {

// Language texts: the name of Home as a destination, the question that
// offers to define Home and the notice that the settings were reset.
constexpr int kMenuTexts = 6;
constexpr int kHomeText = 11;
constexpr int kDefineHomeText = 427;
constexpr int kSettingsResetText = 527;
constexpr int kYesNo = 2;
// The customisation table's entry of the menus' title.
constexpr int kMenuTitleEntry = 24;
constexpr const char* kStartupWizardSetting = "ShowStartupWizard";

// The categories in the mode a menu or the map screen asks for; handing a
// favourite over, the menu on top takes it and the lists return to the
// screen below that menu.
UIDialog* favouriteCategories(const FavouritesContext& context, int mode) {
    if (mode != FavouritesCategoriesDialog::kModeHandOver) {
        return FavouritesCategoriesDialog::createForMenu(context, mode);
    }
    UIDialog* asking = context.stack.top();
    return FavouritesCategoriesDialog::createForHandOver(context, asking, context.stack.previousOf(asking));
}

}  // namespace

AppMenuHost::AppMenuHost(Application& app)
    : app_(app),
      mapList_({app.maps(), app.navigation(), app.screens(), app.environment(), app}),
      mapTemplates_(app.stores(), app.screens(), app.environment(), [&app] { return startTemplatePath(app); }) {}

UIDialog* AppMenuHost::createScreen(int dialogId, int mode) {
    // Screens are made to be shown: without a stack there is nowhere to.
    DialogStack* stack = app_.dialogStack();
    if (stack == nullptr) return nullptr;
    const MenuContext context{*this, *stack};
    const SettingsContext settings{*this, *this, *this, *stack};
    const PoiContext poiContext{app_.poi(), app_.favourites(), *stack};
    switch (dialogId) {
        case kPoisGroupListDialog:
            return PoisGroupListDialog::openNear(poiContext, mode);
        case kPoiGroupsSelectionDialog:
            return PoiGroupsSelectionDialog::open(poiContext);
        case kMainMenuDialog:
            return new MainMenuDialog(context);
        case kMapListDialog:
            return new MapListDialog(mapList_, *stack);
        case kNavigationMenuDialog:
            return NavigationMenuDialog::open(context, *this, *this, *this);
        case kNavigateMenuDialog:
            return new NavigateMenuDialog(context, *this, *this, *this);
        case kMyKorvelMenuDialog:
            return new MyKorvelMenuDialog(context, *this, *this);
        case kSettingsGroupDialog:
            return new SettingsGroupDialog(settings);
        case kLangDialog:
            return new LangDialog(context, *this);
        case kAboutDialog:
            return new AboutDialog(context, *this);
        case kVersionInfoDialog:
            return new VersionInfoDialog(app_.info());
        case kGpsViewDialog:
            return app_.navigation().gpsFix ? showGpsViewDialog(*app_.navigation().gpsFix) : nullptr;
        case kAlternativeRouteMenuDialog:
            return new AlternativeRouteMenuDialog(context, *this);
        case kRoadBlockMenuDialog:
            return new RoadBlockMenuDialog(context, *this);
        case kRoadBookDialog:
            return new RoadBookDialog(context, *this, routeFinder());
        case kRouteRoadsDialog:
            return new RouteRoadsDialog(context, *this, routeFinder(), traffic());
        case kStoreListDialog:
            return new StoreListDialog({app_.store(), *stack}, app_.online().content.get(), 0,
                                       StoreListDialog::kModeCatalogue);
        case kNetVoiceListDialog:
            return new NetVoiceListDialog({app_.store(), *stack}, app_.online().content.get());
        case kCommunityDialog:
            return new CommunityDialog({app_.community(), *stack});
        case kCommunityRegistrationInfoDialog:
            return CommunityRegistrationInfoDialog::create({app_.community(), *stack});
        case kFavouritesCategoriesDialog:
            return favouriteCategories({app_.favourites(), *stack}, mode);
        case kItineraryListDialog:
            return app_.navigation().itinerary ? app_.navigation().itinerary->waypointList(mode) : nullptr;
        default:
            return createSearchScreen(context, app_.search(), *this, dialogId, mode);
    }
}

int AppMenuHost::availableMapCount() {
    return app_.maps().registry ? app_.maps().registry->countAvailableMaps() : 0;
}

bool AppMenuHost::hasMapOfCountry(int countryCode) {
    return app_.maps().registry && app_.maps().registry->findMapByCountry(uint16_t(countryCode)) != nullptr;
}

bool AppMenuHost::profileOption(std::string_view key) {
    const platform::PlatformProfile* profile = app_.deviceProfile();
    return profile != nullptr && profile->isTrue(key);
}

std::string AppMenuHost::configText(std::string_view dictionary, std::string_view key) {
    const ConfigValue* entry = app_.platform().oemConfig.find(dictionary);
    const std::string* text = entry != nullptr && entry->isDict() ? entry->getString(key) : nullptr;
    return text != nullptr ? *text : std::string();
}

bool AppMenuHost::appearanceOption(const char* key) {
    return app_.platform().appConfig && app_.platform().appConfig->isTrue("Default", key);
}

// The configuration offers traffic; no traffic service of its own exists
// beside it, so the feature and the offer are the same.
bool AppMenuHost::trafficFeature() {
    return app_.online().trafficAvailable;
}

bool AppMenuHost::trafficOffered() {
    return app_.online().trafficAvailable;
}

bool AppMenuHost::trafficOn() {
    return app_.online().trafficEnabled;
}

// A web-service base address is configured and usable.
bool AppMenuHost::onlineAvailable() {
    return app_.online().content && app_.online().content->online();
}

bool AppMenuHost::trafficJobRunning() {
    return app_.traffic().jobRunning();
}

void AppMenuHost::refreshTraffic(bool requestNow) {
    app_.traffic().refresh(app_.online().trafficEnabled, requestNow);
}

// Nothing is left to avoid when the route already honours the traffic
// shown, or when no traffic is shown and none is on its way.
bool AppMenuHost::trafficDisplayBlocksAvoiding() {
    if (!app_.navigation().routing) return true;
    const TrafficControl& traffic = app_.navigation().routing->traffic();
    const bool shown = app_.online().trafficEnabled && !traffic.trafficOnRoute().empty();
    const bool combined = traffic.trafficTable() != nullptr && traffic.honoured().traffic == traffic.trafficTable();
    return (shown && combined) || (!shown && !app_.traffic().jobRunning());
}

void AppMenuHost::quit() {
    app_.stackHost().leaveProgram();
}

std::string AppMenuHost::editionName() {
    return app_.info().editionName();
}

std::string AppMenuHost::menuTitle() {
    std::string title;
    if (app_.toolkit().titleOverride(title) && !title.empty()) return title;
    return app_.toolkit().customisationText(kMenuTitleEntry, title) ? title : std::string();
}

bool AppMenuHost::hasExternalPrograms() {
    return !app_.stackHost().externalPrograms().empty();
}

// The recording starts from the map: the event is taken up once the
// settings screens asking for it have closed.
void AppMenuHost::setMacroRecording(bool on) {
    app_.postAppEvent(on ? kEventMacroRecordStart : kEventMacroRecordEnd);
}

void AppMenuHost::returnToMap() {
    app_.stackHost().returnToMap();
}

void AppMenuHost::refreshMapScreen() {
    app_.stackHost().refreshMapScreen();
}

void AppMenuHost::showRestartMessage(const std::string& reason) {
    korvel::showRestartMessage({app_.screens(), app_.platform(), app_, app_}, reason);
}

RouteMenuState AppMenuHost::routeState() {
    RouteMenuState state;
    AppRouting* routing = app_.navigation().routing.get();
    if (routing == nullptr) return state;
    RouteFinder& finder = routing->finder();
    state.active = !finder.isIdle();
    state.routeExists = finder.currentRoute() != nullptr;
    state.directRoute = (routing->guidanceFlags() & MonitorState::Direct) != 0;
    state.itineraryNavigated = routing->itineraryNavigated();
    state.computing = routing->computing();
    state.roadBlockRoute = finder.reroutePending;
    state.destinationName = finder.destination().name;
    return state;
}

int AppMenuHost::itineraryState() {
    return app_.navigation().itinerary ? app_.navigation().itinerary->itinerary().state() : -1;
}

std::string AppMenuHost::itineraryName() {
    return app_.navigation().itinerary ? app_.navigation().itinerary->itinerary().name() : std::string();
}

void AppMenuHost::onResumeItineraryAnswer(int result) {
    if (result == ENKey_Yes && app_.navigation().itinerary) {
        app_.navigation().itinerary->showWaypoints();
    }
}

RouteFinder* AppMenuHost::routeFinder() {
    return app_.navigation().routing ? &app_.navigation().routing->finder() : nullptr;
}

TrafficControl* AppMenuHost::traffic() {
    return app_.navigation().routing ? &app_.navigation().routing->traffic() : nullptr;
}

void AppMenuHost::cancelRoute() {
    if (auto* map = dynamic_cast<MapDialog*>(app_.screens().mapScreen)) map->cancelRoute();
}

// The itinerary stays saved: the navigate menu can take it up again.
void AppMenuHost::stopItinerary() {
    if (app_.navigation().itinerary) app_.navigation().itinerary->stop();
}

// The map centres on the junction at the segment's end; the start entry
// (no segment) shows where the route begins.
void AppMenuHost::showManeuver(const RouteSegment* segment) {
    auto* map = dynamic_cast<MapDialog*>(app_.screens().mapScreen);
    RouteFinder* finder = routeFinder();
    if (map == nullptr || finder == nullptr) return;
    PointBuffer points;
    {
        std::lock_guard<std::recursive_mutex> hold(finder->routeLock());
        const std::shared_ptr<const Route> route = finder->currentRoute();
        const RouteSegment* shown = segment != nullptr ? segment : route != nullptr ? route->head() : nullptr;
        if (shown == nullptr || !appendSegmentGeometry(*shown, points, nullptr, nullptr) || points.empty()) return;
    }
    map->pane().showPlace(segment != nullptr ? points.back() : points.front());
}

UIDialog* AppMenuHost::createTrafficDetails(const TrafficEvent& event) {
    DialogStack* stack = app_.dialogStack();
    if (stack == nullptr) return nullptr;
    FeedTrafficEvent feed;
    feed.kind = event.kind;
    feed.x = event.position.x;
    feed.y = event.position.y;
    feed.title = event.title;
    feed.description = event.description;
    feed.startTime = event.startTime;
    feed.endTime = event.endTime;
    const PoiContext context{app_.poi(), app_.favourites(), *stack};
    return PickedObjectOpener(context, app_.stores().favourites.get(), nullptr).trafficEventScreen(feed, 0);
}

void AppMenuHost::setHome(UIPoint position) {
    if (app_.stores().favourites) app_.stores().favourites->setHome(position.x, position.y);
    if (app_.stores().settings) app_.stores().settings->flushSettings();
    app_.stackHost().refreshMapScreen();
}

void AppMenuHost::uploadTrackLogs() {
    app_.trackLogs().upload();
}

bool AppMenuHost::hasCommunityClient() {
    return app_.stores().community != nullptr;
}

bool AppMenuHost::communityHasCredentials() {
    return app_.stores().community != nullptr && app_.stores().community->account().hasCredentials();
}

bool AppMenuHost::hasSoundOutput() {
    return app_.platform().voices != nullptr;
}

std::vector<GpsPortChoice> AppMenuHost::gpsPorts() {
    std::vector<GpsPortChoice> ports;
    const platform::PlatformProfile* profile = app_.deviceProfile();
    if (profile == nullptr) return ports;
    const platform::GpsPortTable table = platform::GpsPortTable::scanDevice(*profile);
    for (const platform::GpsPortEntry& entry : table.entries()) {
        if (entry.port == platform::kEndOfGpsPorts) break;
        ports.push_back({entry.port, entry.path});
    }
    return ports;
}

std::vector<uint32_t> AppMenuHost::gpsBaudRates() {
    // The table runs from the fastest rate to its end marker; the list offers
    // them slowest first. 14400 baud has no terminal speed on Linux.
    std::vector<uint32_t> rates;
    const uint32_t* table = app_.gpsBaudRates();
    for (size_t i = 0; table != nullptr && table[i] != 0; ++i) {
        if (table[i] != 14400) rates.insert(rates.begin(), table[i]);
    }
    return rates;
}

bool AppMenuHost::gpsEnabled() {
    return app_.gps().isEnabled();
}

void AppMenuHost::setAdventureMode(bool on) {
    app_.navigation().adventureMode = on;
}

bool AppMenuHost::adventureMode() {
    return app_.navigation().adventureMode;
}

void AppMenuHost::setTraffic(bool on, int32_t periodSeconds) {
    app_.online().trafficEnabled = on;
    app_.online().trafficInterval = periodSeconds;
}

void AppMenuHost::reopenGps(int32_t port, uint32_t baud) {
    app_.openGpsPort(port, baud);
}

void AppMenuHost::setGpsEnabled(bool on) {
    app_.gps().setEnabled(on);
}

void AppMenuHost::resetSettings() {
    SettingsStore* settings = app_.stores().settings.get();
    // Pending changes are written first so that none lands over the
    // defaults when the program ends.
    if (settings == nullptr || !settings->flushSettings() || !settings->resetSettingsToDefaults()) {
        std::fprintf(stderr, "settings: the defaults could not be written; the settings are kept\n");
        return;
    }
    settings->clearSettings();
    settings->loadSettings();
    // The open screens hold the old values: the program ends after the
    // notice and starts again with the defaults.
    DialogStack* stack = app_.dialogStack();
    if (stack == nullptr) return;
    std::lock_guard<platform::RecursiveLock> guard(app_.applicationLock());
    stack->show(new OptionPane(*stack, 1, kSettingsResetText, [this](UIDialog*, int) { app_.destroyMainWindow(); },
                               {app_.environment().identity().applicationName}));
}

void AppMenuHost::resetStartupNotices(bool again) {
    SettingsStore* settings = app_.stores().settings.get();
    if (settings == nullptr) return;
    if (again) {
        for (const char* key : {kStartupWizardSetting, LegalInfoDialog::kSetting, PrivacyStatementDialog::kSetting,
                                LogRecordInfoDialog::kShowSetting}) {
            settings->setSetting(key, "true");
        }
    } else {
        settings->setSetting(kStartupWizardSetting, "false");
    }
    settings->flushSettings();
}

void AppMenuHost::suspendDevice() {
    std::string reason = "the device has no power manager";
    if (app_.platform().power == nullptr || !app_.platform().power->suspendDevice(reason)) {
        std::fprintf(stderr, "power off: %s\n", reason.c_str());
    }
}

// The installed voices with the store products they came from, then the
// voices the store installed whose files are gone, under their product's
// name: choosing one offers its product page.
std::vector<VoiceChoice> AppMenuHost::voices() {
    std::vector<VoiceChoice> choices;
    if (!app_.platform().voices) return choices;
    std::vector<VoiceProduct> products;
    if (app_.stores().mainDb) products = VoiceProducts(*app_.stores().mainDb).all();
    const auto productOf = [&](const std::string& fileName) {
        return std::find_if(products.begin(), products.end(),
                            [&](const VoiceProduct& product) { return product.fileName == fileName; });
    };
    for (const std::shared_ptr<VoiceEntry>& voice : app_.platform().voices->languages().scanVoices(false)) {
        VoiceChoice choice;
        choice.fileName = voice->fileName;
        choice.caption = voice->caption;
        choice.textToSpeech = voice->tts == 1;
        choice.present = voice->archive != nullptr;
        choice.needsUpdate = voice->damaged != 0;
        choice.archive = std::shared_ptr<ZbiArchive>(voice, voice->archive.get());
        if (const auto product = productOf(voice->fileName); product != products.end()) {
            choice.productId = product->productId;
            products.erase(product);
        }
        choices.push_back(std::move(choice));
    }
    for (const VoiceProduct& product : products) {
        VoiceChoice missing;
        missing.fileName = product.fileName;
        missing.caption = product.productName;
        missing.present = false;
        missing.productId = product.productId;
        choices.push_back(std::move(missing));
    }
    return choices;
}

std::string AppMenuHost::currentVoice() {
    const VoiceEntry* voice = app_.platform().voices ? app_.platform().voices->languages().currentVoice() : nullptr;
    return voice != nullptr ? voice->fileName : std::string();
}

bool AppMenuHost::selectVoiceFile(const std::string& fileName) {
    if (!app_.platform().voices) return false;
    LanguageManager& languages = app_.platform().voices->languages();
    const std::shared_ptr<VoiceEntry> voice = languages.voiceByFile(fileName);
    if (!voice || !voice->archive || voice->damaged != 0 || !languages.chooseVoice(fileName)) return false;
    // The next start speaks with it too.
    if (app_.stores().settings) app_.stores().settings->setSetting("VoiceFile", fileName);
    return true;
}

bool AppMenuHost::loadLanguageTables() {
    return app_.platform().voices && app_.platform().voices->selectVoice(currentVoice());
}

void AppMenuHost::playVoiceSample(const std::string& fileName) {
    if (!app_.platform().voices) return;
    VoiceSystem& voices = *app_.platform().voices;
    const std::shared_ptr<VoiceEntry> voice = voices.languages().voiceByFile(fileName);
    if (!voice || !voice->archive) return;
    SoundPlayer& player = voices.player();
    player.stopAndClear();
    // A recorded voice says its sample prompt; a speech voice the word itself.
    const bool queued =
        voice->tts == 1 ? player.enqueueText("sample") : player.enqueueEntry("06e", voice->archive.get(), 16000);
    if (queued) player.startAtSpeakerVolume();
}

void AppMenuHost::stopSound() {
    if (app_.platform().voices) app_.platform().voices->player().stopAndClear();
}

// The device follows the new light mode, then the map screen's automatic
// rule takes over or ends.
void AppMenuHost::applyLightMode() {
    if (app_.platform().power) app_.platform().power->applyLightMode();
    if (auto* map = dynamic_cast<MapDialog*>(app_.screens().mapScreen); map != nullptr) map->applyLightMode();
}

// The alert database is open, or can be made where the store keeps it.
bool AppMenuHost::alertStoreReady() {
    const AlertsDB* store = app_.stores().alerts.get();
    return store != nullptr && (store->dbOpen() || AlertsDB::createAlertsTable(store->mainPath()));
}

std::string AppMenuHost::speedcamsFolder() {
    return app_.environment().speedCamFolder;
}

// The KML and CSV files of the import folder and its subfolders.
bool AppMenuHost::chooseAlertFile(std::function<void(const std::string&)> onChosen) {
    DialogStack* stack = app_.dialogStack();
    if (stack == nullptr || app_.environment().speedCamFolder.empty()) return false;
    auto* chooser = new FileChooserDialog({app_.favourites(), *stack}, FileChooserDialog::kModeSettingsImport,
                                          app_.environment().speedCamFolder, "*.kml,*.csv");
    chooser->chosenCallback = [onChosen = std::move(onChosen)](UIDialog*, const std::string& path) { onChosen(path); };
    stack->show(chooser);
    return true;
}

void AppMenuHost::importAlertFile(const std::string& path) {
    AlertImportProgress request;
    request.path = path;
    startAlertImport(app_, std::move(request));
}

MapDialog* AppMenuHost::mapScreen() const {
    return dynamic_cast<MapDialog*>(app_.screens().mapScreen);
}

UIPoint AppMenuHost::mapCentre() {
    MapDialog* map = mapScreen();
    if (map == nullptr) return {0x7fffffff, 0x7fffffff};  // no map screen: no centre
    return {map->pane().centerX, map->pane().centerY};
}

void AppMenuHost::saveFavouriteAt(UIPoint position) {
    MapDialog* map = mapScreen();
    DialogStack* stack = app_.dialogStack();
    if (map == nullptr || stack == nullptr) return;
    auto* record = new FavouriteRecord(kFavouriteOrdinary);
    record->name = map->placeName({position.x, position.y});
    record->x = position.x;
    record->y = position.y;
    stack->show(new FavouriteEditorDialog({app_.favourites(), *stack}, record, true));
}

void AppMenuHost::navigateHome() {
    DialogStack* stack = app_.dialogStack();
    AppRouting* routing = app_.navigation().routing.get();
    if (stack == nullptr) return;
    const std::string homeName = getString(kHomeText, kMenuTexts);
    if (routing != nullptr && !routing->isIdle() && routing->finder().destination().name == homeName) {
        if (stack->top() != app_.screens().mapScreen) app_.stackHost().returnToMap();
        return;
    }
    const int32_t x = getSettingInt("HomeX"), y = getSettingInt("HomeY");
    if (x == 0 && y == 0) {
        std::lock_guard<platform::RecursiveLock> guard(app_.applicationLock());
        // Yes opens the location menu; the place chosen there becomes Home
        // in the screen that asked, which then routes there.
        stack->show(new OptionPane(*stack, kYesNo, kDefineHomeText, [this, stack](UIDialog*, int answer) {
            if (answer == ENKey_Yes) showDialog(*stack, createScreen(kFindLocationDialog, 0));
        }));
        return;
    }
    if (routing != nullptr) routing->navigateTo(MapPoint{x, y}, homeName);
}

uint32_t AppMenuHost::macroState() {
    return app_.demoControl().flags();
}

bool AppMenuHost::unattendedDemo() {
    return (app_.demoControl().flags() & AppDemoControl::kDemoInStore) != 0;
}

bool AppMenuHost::canSetBacklight() {
    return app_.platform().power != nullptr && app_.platform().power->hasBacklight();
}

int AppMenuHost::deviceClass() {
    const platform::PlatformProfile* profile = app_.deviceProfile();
    return profile != nullptr ? profile->modelCode() : 0;
}

void AppMenuHost::reloadKeyboardMode() {
    if (DialogStack* stack = app_.dialogStack(); stack != nullptr) stack->keyboard().loadMode();
}

// Distances and speeds in the new units: the heads-up fields, the signs
// and the scale bar.
void AppMenuHost::refreshGuidance() {
    MapDialog* map = mapScreen();
    DialogStack* stack = app_.dialogStack();
    if (map == nullptr || stack == nullptr) return;
    map->updateGuidanceInfo(map->guidanceCopy(), false, true);
    map->layout(map->bounds(), stack->canvas());
    map->pane().requestRedraw();
    map->invalidate();
}

void AppMenuHost::readLaneAssistant() {
    if (MapDialog* map = mapScreen(); map != nullptr) map->readLaneAssistantSetting();
}

void AppMenuHost::applyRouteSettings() {
    if (MapDialog* map = mapScreen(); map != nullptr) map->applyRouteSettings();
}

void AppMenuHost::loadCurrentCountryAlerts() {
    if (app_.stores().alerts && app_.maps().registry)
        app_.stores().alerts->loadCountry(app_.maps().registry->currentCountry);
}

void AppMenuHost::formatClock() {
    if (MapDialog* map = mapScreen(); map != nullptr) map->formatClock();
}

// The user's choice in the settings: on arms the idle timer anew (with
// the device's screensaver program, now chosen); off stops it and a blank
// display comes back.
void AppMenuHost::setScreensaver(bool on) {
    app_.screensaver().choose(on);
}

// A voice of no known product (one the store did not install) opens the
// store's list of voices instead.
void AppMenuHost::openStoreProduct(uint32_t productId) {
    DialogStack* stack = app_.dialogStack();
    if (stack == nullptr) return;
    if (productId == 0) {
        showDialog(*stack, createScreen(kNetVoiceListDialog, 0));
        return;
    }
    StoreProduct product;
    product.id = productId;
    showDialog(*stack, new StoreProductDialog({app_.store(), *stack}, app_.online().content.get(), product));
}

}  // namespace korvel
