/*
 * Answers what menus and settings screens ask of the running program, mostly by forwarding to the
 * parts held in ports_. createScreen turns a dialog number into a screen and hands this object to
 * many of them as their host, so their later questions come back through the other methods.
 * Routing, itinerary, voices, stores and the map screen may be absent, so they are tested at the
 * time of the call and their absence gives a neutral answer or no action. Screens from
 * createScreen are shown by the caller, while notices and choosers opened here go onto the stack
 * directly.
 */
#include "app/AppMenuHost.h"

#include "app/AppDemo.h"
#include "app/AppDemoControl.h"
#include "app/AppGps.h"
#include "app/AppItinerary.h"
#include "app/AppMapScreen.h"
#include "app/AppPlatform.h"
#include "app/AppRestartMessage.h"
#include "app/AppRouting.h"
#include "app/AppScreensaver.h"
#include "app/AppToolkitEnvironment.h"
#include "app/AppTrackLogs.h"
#include "app/AppTrafficRefresh.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "content/VoiceProducts.h"
#include "core/config/AppEnvironment.h"
#include "core/events/AppEvents.h"
#include "core/text/LanguageTable.h"
#include "favourites/FavouritesDB.h"
#include "mapdata/PointListGeometry.h"
#include "navigation/itinerary/Itinerary.h"
#include "navigation/positioning/GpsFix.h"
#include "navigation/traffic/TrafficEvent.h"
#include "platform/GpsPortTable.h"
#include "platform/PlatformProfile.h"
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
// The kind of option pane whose answer can be ENKey_Yes; the reset notice, which asks nothing,
// passes 1 instead.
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
    // The top is read now, so the asking menu must still be uppermost when this runs. With a menu
    // over the map, asking is the menu and the lists return to the map.
    UIDialog* asking = context.stack.top();
    return FavouritesCategoriesDialog::createForHandOver(context, asking, context.stack.previousOf(asking));
}

}  // namespace

// The template host receives a callback instead of a path, so the start template is worked out
// when it is needed, not at construction. The callback refers to the map screen's owner, which
// therefore has to outlive this host.
AppMenuHost::AppMenuHost(const MenuHostPorts& ports)
    : ports_(ports),
      mapList_({ports.maps, ports.navigation, ports.screens, ports.environment, ports.ui, ports.search}),
      mapTemplates_(ports.stores, ports.screens, ports.environment,
                    [&mapScreen = ports.mapScreen] { return mapScreen.startTemplatePath(); }) {}

// Makes the screen but does not show it; the caller passes the result on to the stack. Null is a
// normal answer, for instance without a stack, a GPS fix object or an itinerary. The mode matters
// only to the POI group list, the favourites categories, the itinerary list and the search
// screens; the other cases ignore it.
UIDialog* AppMenuHost::createScreen(int dialogId, int mode) {
    // Screens are made to be shown: without a stack there is nowhere to.
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) return nullptr;
    const MenuContext context{*this, *stack};
    // This object fills three host roles of the settings screens at once, hence the repeated
    // argument.
    const SettingsContext settings{*this, *this, *this, *stack};
    const PoiContext poiContext{ports_.poi, ports_.favourites, *stack};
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
            return new VersionInfoDialog(ports_.info);
        case kGpsViewDialog:
            return ports_.navigation.gpsFix ? showGpsViewDialog(*ports_.navigation.gpsFix) : nullptr;
        case kAlternativeRouteMenuDialog:
            return new AlternativeRouteMenuDialog(context, *this);
        case kRoadBlockMenuDialog:
            return new RoadBlockMenuDialog(context, *this);
        case kRoadBookDialog:
            // routeFinder() is null without routing; the road book is made all the same and
            // receives that null.
            return new RoadBookDialog(context, *this, routeFinder());
        case kRouteRoadsDialog:
            // Both the finder and the road blocks come from the routing, so they are either both
            // present or both null.
            return new RouteRoadsDialog(context, *this, routeFinder(), roadBlocks());
        case kStoreListDialog:
            // The content pointer is borrowed from the online wing and is null when no online
            // content was set up.
            return new StoreListDialog({ports_.store, *stack}, ports_.online.content.get(), 0,
                                       StoreListDialog::kModeCatalogue);
        case kNetVoiceListDialog:
            return new NetVoiceListDialog({ports_.store, *stack}, ports_.online.content.get());
        case kCommunityDialog:
            return new CommunityDialog({ports_.community, *stack});
        case kCommunityRegistrationInfoDialog:
            return CommunityRegistrationInfoDialog::create({ports_.community, *stack});
        case kFavouritesCategoriesDialog:
            return favouriteCategories({ports_.favourites, *stack}, mode);
        case kItineraryListDialog:
            return ports_.navigation.itinerary ? ports_.navigation.itinerary->waypointList(mode) : nullptr;
        default:
            // Every number without a case of its own ends here. navigateHome relies on this for
            // kFindLocationDialog, so a new case above must not take over a search screen's number
            // by mistake.
            return createSearchScreen(context, ports_.search, *this, dialogId, mode);
    }
}

int AppMenuHost::availableMapCount() {
    return ports_.maps.registry ? ports_.maps.registry->countAvailableMaps() : 0;
}

bool AppMenuHost::hasMapOfCountry(int countryCode) {
    // The code is cut to 16 bits for the lookup, so it has to lie between 0 and 65535. Without a
    // registry no country has a map.
    return ports_.maps.registry && ports_.maps.registry->findMapByCountry(uint16_t(countryCode)) != nullptr;
}

bool AppMenuHost::profileOption(std::string_view key) {
    const platform::PlatformProfile* profile = ports_.program.deviceProfile();
    // Without a device profile each option counts as off.
    return profile != nullptr && profile->isTrue(key);
}

std::string AppMenuHost::configText(std::string_view dictionary, std::string_view key) {
    const ConfigValue* entry = ports_.platform.oemConfig.find(dictionary);
    // A missing dictionary, an entry that is not a dictionary and a missing key all end in the
    // same empty text, so the caller cannot tell them apart.
    const std::string* text = entry != nullptr && entry->isDict() ? entry->getString(key) : nullptr;
    return text != nullptr ? *text : std::string();
}

bool AppMenuHost::appearanceOption(const char* key) {
    // Options are looked up in the "Default" section only, and without a configuration they are
    // off.
    return ports_.platform.appConfig && ports_.platform.appConfig->isTrue("Default", key);
}

// The configuration offers traffic; no traffic service of its own exists
// beside it, so the feature and the offer are the same.
bool AppMenuHost::trafficFeature() {
    return ports_.online.trafficAvailable;
}

bool AppMenuHost::trafficOffered() {
    return ports_.online.trafficAvailable;
}

bool AppMenuHost::trafficOn() {
    return ports_.online.trafficEnabled;
}

// A web-service base address is configured and usable.
bool AppMenuHost::onlineAvailable() {
    return ports_.online.content && ports_.online.content->online();
}

bool AppMenuHost::trafficJobRunning() {
    return ports_.traffic.jobRunning();
}

void AppMenuHost::refreshTraffic(bool requestNow) {
    // Passes on the switch as setTraffic last left it, so a new choice has to be set before this
    // call.
    ports_.traffic.refresh(ports_.online.trafficEnabled, requestNow);
}

// Nothing is left to avoid when the route already honours the traffic
// shown, or when no traffic is shown and none is on its way.
bool AppMenuHost::trafficDisplayBlocksAvoiding() {
    // Without routing there is no route to change, so avoiding counts as blocked.
    if (!ports_.navigation.routing) return true;
    const TrafficControl& traffic = ports_.navigation.routing->traffic();
    const bool shown = ports_.online.trafficEnabled && !traffic.trafficOnRoute().empty();
    // The tables are compared by address, not by content: the route honours the traffic only if it
    // was given this very table. The null test comes first because two absent tables would
    // otherwise count as a match.
    const bool combined = traffic.trafficTable() != nullptr && traffic.honoured().traffic == traffic.trafficTable();
    // Traffic on the route that is not yet honoured gives false, so avoiding can be offered. No
    // traffic shown while a job runs also gives false, as the job may still bring some.
    return (shown && combined) || (!shown && !ports_.traffic.jobRunning());
}

void AppMenuHost::quit() {
    ports_.stackHost.leaveProgram();
}

std::string AppMenuHost::editionName() {
    return ports_.info.editionName();
}

std::string AppMenuHost::menuTitle() {
    std::string title;
    // An override counts only if it holds text; an empty one falls through to the customisation
    // table, and if that has no entry either the title is empty.
    if (ports_.toolkit.titleOverride(title) && !title.empty()) return title;
    return ports_.toolkit.customisationText(kMenuTitleEntry, title) ? title : std::string();
}

bool AppMenuHost::hasExternalPrograms() {
    return !ports_.stackHost.externalPrograms().empty();
}

// The recording starts from the map: the event is taken up once the
// settings screens asking for it have closed.
void AppMenuHost::setMacroRecording(bool on) {
    ports_.ui.postAppEvent(on ? kEventMacroRecordStart : kEventMacroRecordEnd);
}

void AppMenuHost::returnToMap() {
    ports_.stackHost.returnToMap();
}

void AppMenuHost::refreshMapScreen() {
    ports_.stackHost.refreshMapScreen();
}

void AppMenuHost::showRestartMessage(const std::string& reason) {
    // The namespace is written out because the bare name would find this method itself.
    korvel::showRestartMessage({ports_.screens, ports_.platform, ports_.ui, ports_.program}, reason);
}

RouteMenuState AppMenuHost::routeState() {
    RouteMenuState state;
    AppRouting* routing = ports_.navigation.routing.get();
    // Without routing the state keeps its defaults.
    if (routing == nullptr) return state;
    RouteFinder& finder = routing->finder();
    state.active = !finder.isIdle();
    state.routeExists = finder.currentRoute() != nullptr;
    // Direct is one bit among the guidance flags, so it is masked out before the test.
    state.directRoute = (routing->guidanceFlags() & MonitorState::Direct) != 0;
    state.itineraryNavigated = routing->itineraryNavigated();
    state.computing = routing->computing();
    state.roadBlockRoute = finder.reroutePending;
    state.destinationName = finder.destination().name;
    return state;
}

int AppMenuHost::itineraryState() {
    // -1 reports that there is no itinerary part to ask.
    return ports_.navigation.itinerary ? ports_.navigation.itinerary->itinerary().state() : -1;
}

std::string AppMenuHost::itineraryName() {
    return ports_.navigation.itinerary ? ports_.navigation.itinerary->itinerary().name() : std::string();
}

void AppMenuHost::onResumeItineraryAnswer(int result) {
    // Any answer other than Yes leaves the itinerary as it is.
    if (result == ENKey_Yes && ports_.navigation.itinerary) {
        ports_.navigation.itinerary->showWaypoints();
    }
}

RouteFinder* AppMenuHost::routeFinder() {
    // The finder belongs to the routing; callers borrow the pointer, must test it for null and
    // must not delete it.
    return ports_.navigation.routing ? &ports_.navigation.routing->finder() : nullptr;
}

RoadBlockPort* AppMenuHost::roadBlocks() {
    return ports_.navigation.routing ? &ports_.navigation.routing->traffic() : nullptr;
}

void AppMenuHost::cancelRoute() {
    // Cancelling goes through the map screen and not straight to the routing, so nothing is
    // cancelled while there is no map screen.
    if (auto* map = dynamic_cast<MapDialog*>(ports_.screens.mapScreen)) map->cancelRoute();
}

// The itinerary stays saved: the navigate menu can take it up again.
void AppMenuHost::stopItinerary() {
    if (ports_.navigation.itinerary) ports_.navigation.itinerary->stop();
}

// The map centres on the junction at the segment's end; the start entry
// (no segment) shows where the route begins.
void AppMenuHost::showManeuver(const RouteSegment* segment) {
    auto* map = dynamic_cast<MapDialog*>(ports_.screens.mapScreen);
    RouteFinder* finder = routeFinder();
    if (map == nullptr || finder == nullptr) return;
    PointBuffer points;
    {
        // The route lock covers the search for the segment and the reading of its geometry. The
        // points are gathered in a local buffer, so the lock can be released before the map is
        // moved.
        std::lock_guard<std::recursive_mutex> hold(finder->routeLock());
        // The shared pointer keeps the route, and with it the head segment, alive while its
        // geometry is read.
        const std::shared_ptr<const Route> route = finder->currentRoute();
        const RouteSegment* shown = segment != nullptr ? segment : route != nullptr ? route->head() : nullptr;
        // Leaves on a missing route, on failed geometry and on an empty buffer; the last test
        // matters because front() and back() below need at least one point.
        if (shown == nullptr || !appendSegmentGeometry(*shown, points, nullptr, nullptr) || points.empty()) return;
    }
    // A segment running from A to B shows B, its last point. For the start entry the head segment
    // was read, and its first point is shown.
    map->pane().showPlace(segment != nullptr ? points.back() : points.front());
}

UIDialog* AppMenuHost::createTrafficDetails(const TrafficEvent& event) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) return nullptr;
    // The opener takes the feed's form of an event, so the fields are copied across one by one.
    FeedTrafficEvent feed;
    feed.kind = event.kind;
    feed.x = event.position.x;
    feed.y = event.position.y;
    feed.title = event.title;
    feed.description = event.description;
    feed.startTime = event.startTime;
    feed.endTime = event.endTime;
    const PoiContext context{ports_.poi, ports_.favourites, *stack};
    // The opener is a temporary that ends with this statement; the screen it returns is left to
    // the caller to show.
    return PickedObjectOpener(context, ports_.stores.favourites.get(), nullptr).trafficEventScreen(feed, 0);
}

void AppMenuHost::setHome(UIPoint position) {
    if (ports_.stores.favourites) ports_.stores.favourites->setHome(position.x, position.y);
    // Flushed at once, so that the new Home does not wait for some later write, and before the map
    // screen is refreshed.
    if (ports_.stores.settings) ports_.stores.settings->flushSettings();
    ports_.stackHost.refreshMapScreen();
}

void AppMenuHost::uploadTrackLogs() {
    ports_.trackLogs.upload();
}

bool AppMenuHost::hasCommunityClient() {
    return ports_.stores.community != nullptr;
}

bool AppMenuHost::communityHasCredentials() {
    // The null test has to stand first: the account is reached through the community store.
    return ports_.stores.community != nullptr && ports_.stores.community->account().hasCredentials();
}

bool AppMenuHost::hasSoundOutput() {
    // The voice system stands for sound output here: without it there is nothing to play a prompt
    // with.
    return ports_.platform.voices != nullptr;
}

std::vector<GpsPortChoice> AppMenuHost::gpsPorts() {
    std::vector<GpsPortChoice> ports;
    const platform::PlatformProfile* profile = ports_.program.deviceProfile();
    if (profile == nullptr) return ports;
    // The device is scanned anew on each call, so the list can change between two openings of the
    // settings.
    const platform::GpsPortTable table = platform::GpsPortTable::scanDevice(*profile);
    for (const platform::GpsPortEntry& entry : table.entries()) {
        // The table carries its own end marker; entries from there on are not offered.
        if (entry.port == platform::kEndOfGpsPorts) break;
        ports.push_back({entry.port, entry.path});
    }
    return ports;
}

std::vector<uint32_t> AppMenuHost::gpsBaudRates() {
    // The table runs from the fastest rate to its end marker; the list offers
    // them slowest first. 14400 baud has no terminal speed on Linux.
    std::vector<uint32_t> rates;
    const uint32_t* table = ports_.program.gpsBaudRates();
    for (size_t i = 0; table != nullptr && table[i] != 0; ++i) {
        // Inserting at the front turns the order round: a table of 57600, 14400, 9600, 0 gives
        // 9600, 57600. A null table gives an empty list.
        if (table[i] != 14400) rates.insert(rates.begin(), table[i]);
    }
    return rates;
}

bool AppMenuHost::gpsEnabled() {
    return ports_.gps.isEnabled();
}

void AppMenuHost::setAdventureMode(bool on) {
    ports_.navigation.adventureMode = on;
}

bool AppMenuHost::adventureMode() {
    return ports_.navigation.adventureMode;
}

void AppMenuHost::setTraffic(bool on, int32_t periodSeconds) {
    // Only records the choice and the period; refreshTraffic is the call that hands the switch to
    // the traffic refresh.
    ports_.online.trafficEnabled = on;
    ports_.online.trafficInterval = periodSeconds;
}

void AppMenuHost::reopenGps(int32_t port, uint32_t baud) {
    ports_.program.openGpsPort(port, baud);
}

void AppMenuHost::setGpsEnabled(bool on) {
    ports_.gps.setEnabled(on);
}

void AppMenuHost::resetSettings() {
    SettingsStore* settings = ports_.stores.settings.get();
    // Nothing else happens unless the table was really dropped: on failure the program keeps
    // running with its settings and no notice appears.
    if (settings == nullptr || !settings->dropSettingsTable()) {
        std::fprintf(stderr, "settings: the settings table could not be dropped; the settings are kept\n");
        return;
    }
    // The open screens hold the old values: the program ends after the
    // notice, and its next start makes the settings again as a first start
    // does, with the edition's and the device's defaults.
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) return;
    // The application lock is held while the pane is put on the stack.
    std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
    // The callback ignores the answer: however the notice is closed, the main window goes. The
    // application name is passed along to fill in the text.
    stack->show(new OptionPane(*stack, 1, kSettingsResetText,
                               [this](UIDialog*, int) { ports_.program.destroyMainWindow(); },
                               {ports_.environment.identity().applicationName}));
}

void AppMenuHost::resetStartupNotices(bool again) {
    SettingsStore* settings = ports_.stores.settings.get();
    if (settings == nullptr) return;
    // Asking again switches on four notices. Declining switches off the startup wizard alone and
    // leaves the legal, privacy and log recording notices as they were.
    if (again) {
        for (const char* key : {kStartupWizardSetting, LegalInfoDialog::kSetting, PrivacyStatementDialog::kSetting,
                                LogRecordInfoDialog::kShowSetting}) {
            settings->setSetting(key, "true");
        }
    } else {
        settings->setSetting(kStartupWizardSetting, "false");
    }
    // Written out now, since the next start is what reads these switches.
    settings->flushSettings();
}

void AppMenuHost::suspendDevice() {
    // This text covers the case without a power manager, where the test below stops before any
    // call.
    std::string reason = "the device has no power manager";
    if (ports_.platform.power == nullptr || !ports_.platform.power->suspendDevice(reason)) {
        std::fprintf(stderr, "power off: %s\n", reason.c_str());
    }
}

// The installed voices with the store products they came from, then the
// voices the store installed whose files are gone, under their product's
// name: choosing one offers its product page.
std::vector<VoiceChoice> AppMenuHost::voices() {
    std::vector<VoiceChoice> choices;
    if (!ports_.platform.voices) return choices;
    std::vector<VoiceProduct> products;
    // Without the main database the product list stays empty: installed voices are still listed,
    // only without a product, and no missing ones can be added.
    if (ports_.stores.mainDb) products = VoiceProducts(*ports_.stores.mainDb).all();
    // Searches the list as it stands at each call, so products already matched and removed below
    // are not found again.
    const auto productOf = [&](const std::string& fileName) {
        return std::find_if(products.begin(), products.end(),
                            [&](const VoiceProduct& product) { return product.fileName == fileName; });
    };
    for (const std::shared_ptr<VoiceEntry>& voice : ports_.platform.voices->languages().scanVoices(false)) {
        VoiceChoice choice;
        choice.fileName = voice->fileName;
        choice.caption = voice->caption;
        choice.textToSpeech = voice->tts == 1;
        choice.present = voice->archive != nullptr;
        choice.needsUpdate = voice->damaged != 0;
        // This shared pointer points at the archive but shares ownership of the whole voice entry,
        // so the entry lives as long as the choice does. The archive itself may be null, which
        // choice.present tells.
        choice.archive = std::shared_ptr<ZbiArchive>(voice, voice->archive.get());
        if (const auto product = productOf(voice->fileName); product != products.end()) {
            choice.productId = product->productId;
            // What is left in the list afterwards are the products without a file. With products
            // A, B and C and installed voices A and X, the result is A, X, then B and C as
            // missing. The id is read first because erasing invalidates the iterator.
            products.erase(product);
        }
        choices.push_back(std::move(choice));
    }
    for (const VoiceProduct& product : products) {
        VoiceChoice missing;
        missing.fileName = product.fileName;
        missing.caption = product.productName;
        // No archive is set for such a voice, so there is nothing to play or select until it is
        // installed again.
        missing.present = false;
        missing.productId = product.productId;
        choices.push_back(std::move(missing));
    }
    return choices;
}

std::string AppMenuHost::currentVoice() {
    const VoiceEntry* voice = ports_.platform.voices ? ports_.platform.voices->languages().currentVoice() : nullptr;
    // An empty name means that no voice is chosen or that there is no voice system.
    return voice != nullptr ? voice->fileName : std::string();
}

bool AppMenuHost::selectVoiceFile(const std::string& fileName) {
    if (!ports_.platform.voices) return false;
    LanguageManager& languages = ports_.platform.voices->languages();
    const std::shared_ptr<VoiceEntry> voice = languages.voiceByFile(fileName);
    // chooseVoice comes last in the chain, so an unknown, missing or damaged voice is turned down
    // before the current one is changed. The setting is written only after the choice has
    // succeeded.
    if (!voice || !voice->archive || voice->damaged != 0 || !languages.chooseVoice(fileName)) return false;
    // The next start speaks with it too.
    if (ports_.stores.settings) ports_.stores.settings->setSetting("VoiceFile", fileName);
    return true;
}

bool AppMenuHost::loadLanguageTables() {
    // Works on the voice that is current now; to load another voice's tables, selectVoiceFile has
    // to succeed first.
    return ports_.platform.voices && ports_.platform.voices->selectVoice(currentVoice());
}

void AppMenuHost::playVoiceSample(const std::string& fileName) {
    if (!ports_.platform.voices) return;
    VoiceSystem& voices = *ports_.platform.voices;
    const std::shared_ptr<VoiceEntry> voice = voices.languages().voiceByFile(fileName);
    // A voice whose files are gone has no archive, and leaving here keeps whatever is playing
    // undisturbed.
    if (!voice || !voice->archive) return;
    SoundPlayer& player = voices.player();
    // The queue is emptied first so the sample is heard at once and not after waiting prompts.
    player.stopAndClear();
    // A recorded voice says its sample prompt; a speech voice the word itself.
    const bool queued =
        voice->tts == 1 ? player.enqueueText("sample") : player.enqueueEntry("06e", voice->archive.get(), 16000);
    // Playback starts only if the player accepted the sample; otherwise the queue is still empty.
    if (queued) player.startAtSpeakerVolume();
}

void AppMenuHost::stopSound() {
    if (ports_.platform.voices) ports_.platform.voices->player().stopAndClear();
}

// The device follows the new light mode, then the map screen's automatic
// rule takes over or ends.
void AppMenuHost::applyLightMode() {
    if (ports_.platform.power) ports_.platform.power->applyLightMode();
    if (auto* map = dynamic_cast<MapDialog*>(ports_.screens.mapScreen); map != nullptr) map->applyLightMode();
}

// The alert database is open, or can be made where the store keeps it.
bool AppMenuHost::alertStoreReady() {
    const AlertsDB* store = ports_.stores.alerts.get();
    // The question can have an effect: if the database is not open, the table is created at the
    // store's path. A store that is already open skips that step.
    return store != nullptr && (store->dbOpen() || AlertsDB::createAlertsTable(store->mainPath()));
}

std::string AppMenuHost::speedcamsFolder() {
    return ports_.environment.speedCamFolder;
}

// The KML and CSV files of the import folder and its subfolders.
bool AppMenuHost::chooseAlertFile(std::function<void(const std::string&)> onChosen) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    // False tells the caller that no chooser opened, so its callback will not be called.
    if (stack == nullptr || ports_.environment.speedCamFolder.empty()) return false;
    auto* chooser = new FileChooserDialog({ports_.favourites, *stack}, FileChooserDialog::kModeSettingsImport,
                                          ports_.environment.speedCamFolder, "*.kml,*.csv");
    // The callback is moved into the chooser because this method returns long before a file is
    // picked. The wrapper drops the dialog argument, which the caller has no use for.
    chooser->chosenCallback = [onChosen = std::move(onChosen)](UIDialog*, const std::string& path) { onChosen(path); };
    stack->show(chooser);
    return true;
}

void AppMenuHost::importAlertFile(const std::string& path) {
    // The request carries a single path. The import runs on the map view's drawing thread behind a
    // progress pane, so no result comes back from here.
    AlertImportProgress request;
    request.path = path;
    ports_.mapScreen.startAlertImport(std::move(request));
}

MapDialog* AppMenuHost::mapScreen() const {
    // Null covers both no map screen and a screen of another type, so callers need just one test.
    return dynamic_cast<MapDialog*>(ports_.screens.mapScreen);
}

UIPoint AppMenuHost::mapCentre() {
    MapDialog* map = mapScreen();
    if (map == nullptr) return {0x7fffffff, 0x7fffffff};  // no map screen: no centre
    return {map->pane().centerX, map->pane().centerY};
}

void AppMenuHost::saveFavouriteAt(UIPoint position) {
    MapDialog* map = mapScreen();
    DialogStack* stack = ports_.screens.dialogStack.get();
    // Tested before the record is allocated, so nothing is left behind when there is no place to
    // show the editor.
    if (map == nullptr || stack == nullptr) return;
    auto* record = new FavouriteRecord(kFavouriteOrdinary);
    // The map's own name for the place is only a proposal; the editor opens with it for the user
    // to change.
    record->name = map->placeName({position.x, position.y});
    record->x = position.x;
    record->y = position.y;
    stack->show(new FavouriteEditorDialog({ports_.favourites, *stack}, record, true));
}

// Ends in one of three ways: back to the map if the route already leads Home, a question if no
// Home is set, or a new route to the stored place.
void AppMenuHost::navigateHome() {
    DialogStack* stack = ports_.screens.dialogStack.get();
    AppRouting* routing = ports_.navigation.routing.get();
    if (stack == nullptr) return;
    const std::string homeName = getString(kHomeText, kMenuTexts);
    // A running route Home is recognised by its destination's name. That works because the same
    // text is handed to navigateTo below, so the two must stay equal.
    if (routing != nullptr && !routing->isIdle() && routing->finder().destination().name == homeName) {
        // Nothing is closed when the map is already on top.
        if (stack->top() != ports_.screens.mapScreen) ports_.stackHost.returnToMap();
        return;
    }
    const int32_t x = getSettingInt("HomeX"), y = getSettingInt("HomeY");
    // Only both coordinates at 0 mean that Home is undefined; a missing setting is expected to
    // read as 0. A place such as 0, 5 counts as defined.
    if (x == 0 && y == 0) {
        // The lock covers showing the question only; the answer arrives later through the
        // callback, after this method has returned.
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        // Yes opens the location menu; the place chosen there becomes Home
        // in the screen that asked, which then routes there.
        stack->show(new OptionPane(*stack, kYesNo, kDefineHomeText, [this, stack](UIDialog*, int answer) {
            // Any answer but Yes just closes the question, and Home stays undefined.
            if (answer == ENKey_Yes) showDialog(*stack, createScreen(kFindLocationDialog, 0));
        }));
        return;
    }
    // With a Home but without routing, the request ends here without effect.
    if (routing != nullptr) routing->navigateTo(MapPoint{x, y}, homeName);
}

uint32_t AppMenuHost::macroState() {
    return ports_.demoControl.flags();
}

bool AppMenuHost::unattendedDemo() {
    // Tests a single bit, so other states the demo control reports at the same time do not matter.
    return (ports_.demoControl.flags() & AppDemoControl::kDemoInStore) != 0;
}

bool AppMenuHost::canSetBacklight() {
    // Needs a power manager as well as a backlight it can control.
    return ports_.platform.power != nullptr && ports_.platform.power->hasBacklight();
}

int AppMenuHost::deviceClass() {
    const platform::PlatformProfile* profile = ports_.program.deviceProfile();
    // 0 stands for a device without a profile.
    return profile != nullptr ? profile->modelCode() : 0;
}

void AppMenuHost::reloadKeyboardMode() {
    // The keyboard belongs to the stack, so without a stack there is none to reload.
    if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) stack->keyboard().loadMode();
}

// Distances and speeds in the new units: the heads-up fields, the signs
// and the scale bar.
void AppMenuHost::refreshGuidance() {
    MapDialog* map = mapScreen();
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (map == nullptr || stack == nullptr) return;
    // The map screen gets a copy of its own present guidance back: the values stay the same, but
    // their texts are made again in the new units. This comes before the layout, which then works
    // with the new texts.
    map->updateGuidanceInfo(map->guidanceCopy(), false, true);
    map->layout(map->bounds(), stack->canvas());
    // The redraw request is for the map picture, the invalidation after it for the screen around
    // it; both are asked for because both show units.
    map->pane().requestRedraw();
    map->invalidate();
}

void AppMenuHost::readLaneAssistant() {
    // No value is handed over, so the new setting must be stored before this call.
    if (MapDialog* map = mapScreen(); map != nullptr) map->readLaneAssistantSetting();
}

void AppMenuHost::applyRouteSettings() {
    // As with the lane assistant, the changed settings have to be in the store first.
    if (MapDialog* map = mapScreen(); map != nullptr) map->applyRouteSettings();
}

void AppMenuHost::loadCurrentCountryAlerts() {
    // Both parts are needed: the registry names the current country and the alert store loads that
    // country's alerts.
    if (ports_.stores.alerts && ports_.maps.registry)
        ports_.stores.alerts->loadCountry(ports_.maps.registry->currentCountry);
}

void AppMenuHost::formatClock() {
    // The clock's text is formed by the map screen, so without one there is nothing to update.
    if (MapDialog* map = mapScreen(); map != nullptr) map->formatClock();
}

// The user's choice in the settings: on arms the idle timer anew (with
// the device's screensaver program, now chosen); off stops it and a blank
// display comes back.
void AppMenuHost::setScreensaver(bool on) {
    ports_.screensaver.choose(on);
}

// A voice of no known product (one the store did not install) opens the
// store's list of voices instead.
void AppMenuHost::openStoreProduct(uint32_t productId) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) return;
    // 0 is the id of a voice without a product, as voices() leaves it when no product matches the
    // file.
    if (productId == 0) {
        showDialog(*stack, createScreen(kNetVoiceListDialog, 0));
        return;
    }
    StoreProduct product;
    // Only the id is filled in; the other fields keep their defaults when the product page opens.
    product.id = productId;
    showDialog(*stack, new StoreProductDialog({ports_.store, *stack}, ports_.online.content.get(), product));
}

}  // namespace korvel
