// What the menus and the settings pages ask of the running program: the
// maps, the device profile, the configuration, traffic, the route and the
// effects of confirmed settings. The application installs its own host at
// start; until then the defaults below answer as a bare device with no
// maps, no route and no services would.
#pragma once

#include "ui/Rect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class RouteFinder;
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

// An installed voice as the language list shows it.
struct VoiceChoice {
    std::string fileName;
    std::string caption;
    bool textToSpeech = false;
    // The archive can be used; false for a missing or damaged one.
    bool present = true;
    bool needsUpdate = false;
    std::string productId;
    // The voice's archive (its flag pictures); held, it stays open even
    // when the voices are scanned again.
    std::shared_ptr<ZbiArchive> archive;
};

class MenuHost {
public:
    virtual ~MenuHost() = default;

    // A screen of another area by dialog id and the mode it opens in, owned
    // by the caller; null when the program has no such screen. By default
    // the toolkit's host makes it (without a mode). The favourite categories
    // screen lists the saved itineraries when its mode carries
    // kItinerariesScreen.
    virtual UIDialog* createScreen(int dialogId, int mode);
    static constexpr int kItinerariesScreen = 0x100;

    virtual int availableMapCount() { return 0; }
    virtual bool hasMapOfCountry(int /*countryCode*/) { return false; }
    // A device-profile option reads "true".
    virtual bool profileOption(std::string_view /*key*/) { return false; }
    // A demo runs unattended: the program may not be left.
    virtual bool unattendedDemo() { return false; }
    // The text of a key of a top-level dictionary of the configuration; ""
    // when either is missing.
    virtual std::string configText(std::string_view /*dictionary*/, std::string_view /*key*/) { return {}; }
    // The configuration's "AppAppearance" value of the "Default" profile
    // under the key reads "true".
    virtual bool appearanceOption(const char* /*key*/) { return false; }

    // Traffic: the feature exists, the service is offered (feature and
    // configuration), the user switched it on, the program may go online,
    // and the map screen's traffic job runs.
    virtual bool trafficFeature() { return false; }
    virtual bool trafficOffered() { return false; }
    virtual bool trafficOn() { return false; }
    virtual bool onlineAvailable() { return false; }
    virtual bool trafficJobRunning() { return false; }
    // The traffic refresh follows the traffic setting again; with
    // `requestNow` the feed is asked for at once.
    virtual void refreshTraffic(bool /*requestNow*/) {}

    virtual RouteMenuState routeState() { return {}; }
    // The program's route finder; null while there is none.
    virtual RouteFinder* routeFinder() { return nullptr; }
    // The map shows the maneuver at the end of the segment (none: the start).
    virtual void showManeuver(const RouteSegment* /*segment*/) {}
    // The details screen of a traffic event on the route, owned by the
    // caller; null when the program has none.
    virtual UIDialog* createTrafficDetails(const TrafficEvent& /*event*/) { return nullptr; }
    // The map screen shows traffic in a way that leaves nothing to avoid
    // (shown and combined, or neither shown nor pending).
    virtual bool trafficDisplayBlocksAvoiding() { return false; }
    // The map pane's centre in world units.
    virtual UIPoint mapCentre() { return {0x7fffffff, 0x7fffffff}; }
    virtual void cancelRoute() {}
    // Opens the favourite editor for a new favourite at the position, named
    // after the nearest road or the date.
    virtual void saveFavouriteAt(UIPoint /*position*/) {}
    // The route finder's itinerary state (0 idle, 1 saved, 2 navigated,
    // 3 empty; -1 without a route finder) and the itinerary's name.
    virtual int itineraryState() { return -1; }
    virtual std::string itineraryName() { return {}; }
    // The answer to resuming the itinerary (Yes lists its points).
    virtual void onResumeItineraryAnswer(int /*result*/) {}
    virtual void stopItinerary() {}
    virtual void navigateHome() {}
    // Stores Home and flushes the settings.
    virtual void setHome(UIPoint /*position*/) {}
    // The application's UI macro state bits (1 recording, 4 paused, 16 playing).
    virtual uint32_t macroState() { return 0; }
    // The community client exists, and its account holds credentials.
    virtual bool hasCommunityClient() { return false; }
    virtual bool communityHasCredentials() { return false; }
    // Sends what the track logs recorded since the last upload to the log
    // service, showing the progress; a bare device has no logs to send.
    virtual void uploadTrackLogs() {}
    // Leaves the program (the exit question's Yes).
    virtual void quit() {}

    // The program has a sound output, a screensaver timer, a backlight it
    // can set, and the device class (for the light modes).
    virtual bool hasSoundOutput() { return false; }
    virtual bool hasScreensaver() { return false; }
    virtual bool canSetBacklight() { return false; }
    virtual int deviceClass() { return 0; }
    // The GPS ports in the order offered, and the serial speeds.
    virtual std::vector<GpsPortChoice> gpsPorts() { return {}; }
    virtual std::vector<uint32_t> gpsBaudRates() { return {}; }
    virtual bool gpsEnabled() { return false; }

    // Effects of confirmed settings, each after its key was written.
    virtual void applyLightMode() {}
    virtual void reloadKeyboardMode() {}
    virtual void refreshGuidance() {}
    virtual void readLaneAssistant() {}
    // Routing options: fastest, shortest, pedestrian, adventure, and whether
    // the map screen's route settings must be applied.
    virtual void setRouteOptions(bool /*fastest*/, bool /*shortest*/, bool /*pedestrian*/, bool /*adventure*/) {}
    virtual bool adventureMode() { return false; }
    virtual void applyRouteSettings() {}
    virtual void setAvoidTolls(bool /*on*/) {}
    virtual void setBlockUnsafeRoads(bool /*on*/) {}
    virtual void loadCurrentCountryAlerts() {}
    virtual void setTraffic(bool /*on*/, int32_t /*periodSeconds*/) {}
    virtual void reopenGps(int32_t /*port*/, uint32_t /*baud*/) {}
    virtual void setGpsEnabled(bool /*on*/) {}
    virtual void formatClock() {}
    virtual void setScreensaver(bool /*on*/) {}
    // The speed-camera store: whether it is open (or could be created), the
    // folder of import files, the file chooser of an import (false when
    // there is none) and the import of one file.
    virtual bool alertStoreReady() { return false; }
    virtual std::string speedcamsFolder() { return {}; }
    virtual bool chooseAlertFile(std::function<void(const std::string&)> /*onChosen*/) { return false; }
    virtual void importAlertFile(const std::string& /*path*/) {}
    // The voices: the installed ones, the one in use, switching to another
    // (false when it was not switched), loading the texts of the voice in
    // use, a sample of a voice, stopping the sound, and the store page of a
    // voice to download.
    virtual std::vector<VoiceChoice> voices() { return {}; }
    virtual std::string currentVoice() { return {}; }
    virtual bool selectVoiceFile(const std::string& /*fileName*/) { return false; }
    virtual bool loadLanguageTables() { return false; }
    virtual void playVoiceSample(const std::string& /*fileName*/) {}
    virtual void stopSound() {}
    virtual void openStoreProduct(const std::string& /*productId*/) {}
    // Every setting back to its default.
    virtual void resetSettings() {}
};

// The installed host; a default one until the application sets its own.
MenuHost& menuHost();
// Installs a host (not owned); null restores the default.
void setMenuHost(MenuHost* host);

// The dialog factory of a menu item that opens another area's screen.
template <int DialogId, int Mode = 0>
UIDialog* hostScreen() {
    return menuHost().createScreen(DialogId, Mode);
}

}  // namespace korvel
