// What the menus and the settings pages ask of the running program: the
// maps, the device profile, the configuration, traffic, the route and the
// effects of confirmed settings. The application implements every hook and
// hands its host to the screens it builds (MenuContext).
#pragma once

#include "ui/Rect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class DialogStack;
class MapTemplatesHost;
class RouteFinder;
class TrafficControl;
struct RouteSegment;
struct TrafficEvent;
class UIDialog;
class ZbiArchive;

// What the navigation menu needs to know of the route being followed.
struct RouteMenuState {
    // The route finder exists and is not idle.
    bool active = false;
    bool routeExists = false;
    // Guidance follows a straight line rather than roads.
    bool directRoute = false;
    // The itinerary is being navigated.
    bool itineraryNavigated = false;
    // A computation runs, or the route is a road-block detour.
    bool computing = false;
    bool roadBlockRoute = false;
    std::string destinationName;
};

// A GPS port as the settings list offers it.
struct GpsPortChoice {
    int32_t port = -1;
    // The device path, "" for the automatic entries.
    std::string devicePath;
};

// A voice as the language list shows it: an installed one, or one the
// store installed whose file is gone.
struct VoiceChoice {
    std::string fileName;
    std::string caption;
    bool textToSpeech = false;
    // The archive is on the card; false for a missing one.
    bool present = true;
    // The archive is there but cannot be used: it has to be fetched again.
    bool needsUpdate = false;
    // The store's product that installs the voice; 0 when unknown.
    uint32_t productId = 0;
    // The voice's archive (its flag pictures); held, it stays open even
    // when the voices are scanned again.
    std::shared_ptr<ZbiArchive> archive;
};

class MenuHost {
public:
    virtual ~MenuHost() = default;

    // A screen of another area by dialog id and the mode it opens in, owned
    // by the caller; null when the program has no such screen. The favourite
    // categories screen lists the saved itineraries when its mode carries
    // kItinerariesScreen.
    virtual UIDialog* createScreen(int dialogId, int mode) = 0;
    static constexpr int kItinerariesScreen = 0x100;
    // What the map template page asks of the program.
    virtual MapTemplatesHost& mapTemplates() = 0;

    virtual int availableMapCount() = 0;
    virtual bool hasMapOfCountry(int countryCode) = 0;
    // A device-profile option reads "true".
    virtual bool profileOption(std::string_view key) = 0;
    // A demo runs unattended: the program may not be left.
    virtual bool unattendedDemo() = 0;
    // The text of a key of a top-level dictionary of the configuration; ""
    // when either is missing.
    virtual std::string configText(std::string_view dictionary, std::string_view key) = 0;
    // The configuration's "AppAppearance" value of the "Default" profile
    // under the key reads "true".
    virtual bool appearanceOption(const char* key) = 0;

    // Traffic: the feature exists, the service is offered (feature and
    // configuration), the user switched it on, the program may go online,
    // and the map screen's traffic job runs.
    virtual bool trafficFeature() = 0;
    virtual bool trafficOffered() = 0;
    virtual bool trafficOn() = 0;
    virtual bool onlineAvailable() = 0;
    virtual bool trafficJobRunning() = 0;
    // The traffic refresh follows the traffic setting again; with
    // `requestNow` the feed is asked for at once.
    virtual void refreshTraffic(bool requestNow) = 0;

    virtual RouteMenuState routeState() = 0;
    // The program's route finder; null while there is none.
    virtual RouteFinder* routeFinder() = 0;
    // The traffic and road blocks on the finder's routes; null while there
    // is no route finder.
    virtual TrafficControl* traffic() = 0;
    // The map shows the maneuver at the end of the segment (none: the start).
    virtual void showManeuver(const RouteSegment* segment) = 0;
    // The details screen of a traffic event on the route, owned by the
    // caller; null when the program has none.
    virtual UIDialog* createTrafficDetails(const TrafficEvent& event) = 0;
    // The map screen shows traffic in a way that leaves nothing to avoid
    // (shown and combined, or neither shown nor pending).
    virtual bool trafficDisplayBlocksAvoiding() = 0;
    // The map pane's centre in world units.
    virtual UIPoint mapCentre() = 0;
    virtual void cancelRoute() = 0;
    // Opens the favourite editor for a new favourite at the position, named
    // after the nearest road or the date.
    virtual void saveFavouriteAt(UIPoint position) = 0;
    // The route finder's itinerary state (0 idle, 1 saved, 2 navigated,
    // 3 empty; -1 without a route finder) and the itinerary's name.
    virtual int itineraryState() = 0;
    virtual std::string itineraryName() = 0;
    // The answer to resuming the itinerary (Yes lists its points).
    virtual void onResumeItineraryAnswer(int result) = 0;
    virtual void stopItinerary() = 0;
    virtual void navigateHome() = 0;
    // Stores Home and flushes the settings.
    virtual void setHome(UIPoint position) = 0;
    // The application's UI macro state bits (1 recording, 4 paused, 16 playing).
    virtual uint32_t macroState() = 0;
    // The community client exists, and its account holds credentials.
    virtual bool hasCommunityClient() = 0;
    virtual bool communityHasCredentials() = 0;
    // Sends what the track logs recorded since the last upload to the log
    // service, showing the progress.
    virtual void uploadTrackLogs() = 0;
    // Leaves the program (the exit question's Yes).
    virtual void quit() = 0;
    // The edition's name from the customisation table ("" for none), the
    // title the grid menus show (the configured header text, else the
    // customisation table's title; "" for none), and whether the edition
    // lists external programs.
    virtual std::string editionName() = 0;
    virtual std::string menuTitle() = 0;
    virtual bool hasExternalPrograms() = 0;
    // Starts or ends the recording of a UI macro; it starts once the stack
    // is back at the map.
    virtual void setMacroRecording(bool on) = 0;
    // Closes every screen above the map and redraws it; the redraw alone.
    virtual void returnToMap() = 0;
    virtual void refreshMapScreen() = 0;
    // Tells the user the program must restart, with the reason.
    virtual void showRestartMessage(const std::string& reason) = 0;

    // The program has a sound output, a screensaver timer, a backlight it
    // can set, and the device class (for the light modes).
    virtual bool hasSoundOutput() = 0;
    virtual bool hasScreensaver() = 0;
    virtual bool canSetBacklight() = 0;
    virtual int deviceClass() = 0;
    // The GPS ports in the order offered, and the serial speeds.
    virtual std::vector<GpsPortChoice> gpsPorts() = 0;
    virtual std::vector<uint32_t> gpsBaudRates() = 0;
    virtual bool gpsEnabled() = 0;

    // Effects of confirmed settings, each after its key was written.
    virtual void applyLightMode() = 0;
    virtual void reloadKeyboardMode() = 0;
    virtual void refreshGuidance() = 0;
    virtual void readLaneAssistant() = 0;
    // The adventure mode (no roads: straight lines) is on or off; the other
    // routing options the route finder reads from the settings when it
    // routes. applyRouteSettings: the map screen's route settings apply.
    virtual void setAdventureMode(bool on) = 0;
    virtual bool adventureMode() = 0;
    virtual void applyRouteSettings() = 0;
    virtual void loadCurrentCountryAlerts() = 0;
    virtual void setTraffic(bool on, int32_t periodSeconds) = 0;
    virtual void reopenGps(int32_t port, uint32_t baud) = 0;
    virtual void setGpsEnabled(bool on) = 0;
    virtual void formatClock() = 0;
    virtual void setScreensaver(bool on) = 0;
    // The speed-camera store: whether it is open (or could be created), the
    // folder of import files, the file chooser of an import (false when
    // there is none) and the import of one file.
    virtual bool alertStoreReady() = 0;
    virtual std::string speedcamsFolder() = 0;
    virtual bool chooseAlertFile(std::function<void(const std::string&)> onChosen) = 0;
    virtual void importAlertFile(const std::string& path) = 0;
    // The voices: the installed ones, the one in use, switching to another
    // (false when it was not switched), loading the texts of the voice in
    // use, a sample of a voice, stopping the sound, and the store page of a
    // voice to download (the store's voices for product 0).
    virtual std::vector<VoiceChoice> voices() = 0;
    virtual std::string currentVoice() = 0;
    virtual bool selectVoiceFile(const std::string& fileName) = 0;
    virtual bool loadLanguageTables() = 0;
    virtual void playVoiceSample(const std::string& fileName) = 0;
    virtual void stopSound() = 0;
    virtual void openStoreProduct(uint32_t productId) = 0;
    // Every setting back to its default.
    virtual void resetSettings() = 0;
    // Every start-up notice comes again at the next start (`again`), or
    // only the start-up wizard stays away; stored at once.
    virtual void resetStartupNotices(bool again) = 0;
    // Powers the device off (the system suspends it); where it cannot, the
    // reason is logged and the program goes on.
    virtual void suspendDevice() = 0;
};

// What a menu, a settings page or another screen that asks the menu host is
// built with: the program's answers, and the stack the screen is shown on.
struct MenuContext {
    MenuHost& host;
    DialogStack& stack;
};

}  // namespace korvel
