// What the menus and the settings pages ask of the program, and the
// factory of the screens the toolkit's global commands and the menus open.
// One object answers every menu area; each screen sees only the area hosts
// it is built with.
#pragma once

#include "app/AppMapListHost.h"
#include "app/AppMapTemplatesHost.h"
#include "screens/menus/CommunityMenuHost.h"
#include "screens/menus/ItineraryMenuHost.h"
#include "screens/menus/MenuHost.h"
#include "screens/menus/PlacesMenuHost.h"
#include "screens/menus/RouteMenuHost.h"
#include "screens/settings/DeviceSettingsHost.h"
#include "screens/settings/SettingsHost.h"
#include "screens/settings/VoiceMenuHost.h"

namespace korvel {

class AppDemoControl;
class AppEnvironment;
class AppGps;
class AppMapScreen;
class AppPlatform;
class AppScreensaver;
class AppToolkitEnvironment;
class AppTrackLogs;
class AppTrafficRefresh;
class AppUiThread;
class CommunityHost;
class FavouritesHost;
class InfoHost;
class MapDialog;
class PoiHost;
class SearchHost;
class StackHost;
class StoreHost;
struct MapsWing;
struct NavigationWing;
struct OnlineWing;
struct PlatformWing;
struct ScreensWing;
struct StoresWing;

// What the menus are answered with: the wings and the data folders, the
// user-interface thread and the platform (device profile, GPS ports, the
// end of the program), and the owners and hosts whose screens and actions
// the menus reach.
struct MenuHostPorts {
    MapsWing& maps;
    NavigationWing& navigation;
    StoresWing& stores;
    ScreensWing& screens;
    PlatformWing& platform;
    OnlineWing& online;
    const AppEnvironment& environment;
    AppUiThread& ui;
    AppPlatform& program;
    AppToolkitEnvironment& toolkit;
    StackHost& stackHost;
    InfoHost& info;
    StoreHost& store;
    SearchHost& search;
    CommunityHost& community;
    FavouritesHost& favourites;
    PoiHost& poi;
    AppMapScreen& mapScreen;
    AppGps& gps;
    AppScreensaver& screensaver;
    const AppDemoControl& demoControl;
    AppTrafficRefresh& traffic;
    AppTrackLogs& trackLogs;
};

class AppMenuHost : public MenuHost,
                    public RouteMenuHost,
                    public PlacesMenuHost,
                    public ItineraryMenuHost,
                    public CommunityMenuHost,
                    public SettingsHost,
                    public DeviceSettingsHost,
                    public VoiceMenuHost {
public:
    explicit AppMenuHost(const MenuHostPorts& ports);

    UIDialog* createScreen(int dialogId, int mode) override;
    MapTemplatesHost& mapTemplates() override { return mapTemplates_; }
    // What the map list and the map activation ask of the program, for the
    // boot and the data update as well.
    AppMapListHost& mapList() { return mapList_; }
    int availableMapCount() override;
    bool hasMapOfCountry(int countryCode) override;
    bool profileOption(std::string_view key) override;
    std::string configText(std::string_view dictionary, std::string_view key) override;
    bool appearanceOption(const char* key) override;
    bool trafficFeature() override;
    bool trafficOffered() override;
    bool trafficOn() override;
    bool onlineAvailable() override;
    bool trafficJobRunning() override;
    void refreshTraffic(bool requestNow) override;
    bool trafficDisplayBlocksAvoiding() override;
    bool hasCommunityClient() override;
    bool communityHasCredentials() override;
    void uploadTrackLogs() override;
    void quit() override;
    std::string editionName() override;
    std::string menuTitle() override;
    bool hasExternalPrograms() override;
    void setMacroRecording(bool on) override;
    void returnToMap() override;
    void refreshMapScreen() override;
    void showRestartMessage(const std::string& reason) override;
    RouteMenuState routeState() override;
    RouteFinder* routeFinder() override;
    RoadBlockPort* roadBlocks() override;
    void cancelRoute() override;
    void stopItinerary() override;
    int itineraryState() override;
    std::string itineraryName() override;
    void onResumeItineraryAnswer(int result) override;
    void showManeuver(const RouteSegment* segment) override;
    UIDialog* createTrafficDetails(const TrafficEvent& event) override;
    void setHome(UIPoint position) override;
    bool hasSoundOutput() override;
    std::vector<GpsPortChoice> gpsPorts() override;
    std::vector<uint32_t> gpsBaudRates() override;
    bool gpsEnabled() override;
    void setAdventureMode(bool on) override;
    bool adventureMode() override;
    void setTraffic(bool on, int32_t periodSeconds) override;
    void reopenGps(int32_t port, uint32_t baud) override;
    void setGpsEnabled(bool on) override;
    void resetSettings() override;
    void resetStartupNotices(bool again) override;
    void suspendDevice() override;
    std::vector<VoiceChoice> voices() override;
    std::string currentVoice() override;
    bool selectVoiceFile(const std::string& fileName) override;
    bool loadLanguageTables() override;
    void playVoiceSample(const std::string& fileName) override;
    void stopSound() override;
    void applyLightMode() override;
    bool alertStoreReady() override;
    std::string speedcamsFolder() override;
    bool chooseAlertFile(std::function<void(const std::string&)> onChosen) override;
    void importAlertFile(const std::string& path) override;

    // The map pane's centre; a new favourite there in its editor.
    UIPoint mapCentre() override;
    void saveFavouriteAt(UIPoint position) override;
    // A route to Home; with Home already the destination only the map
    // comes back; without Home the question that offers to define it.
    void navigateHome() override;
    uint32_t macroState() override;
    bool unattendedDemo() override;
    // The program blanks the display itself when the device names no
    // screensaver program, so its idle timer is always there.
    bool hasScreensaver() override { return true; }
    bool canSetBacklight() override;
    int deviceClass() override;
    // Effects of confirmed settings on the running program.
    void reloadKeyboardMode() override;
    void refreshGuidance() override;
    void readLaneAssistant() override;
    void applyRouteSettings() override;
    void loadCurrentCountryAlerts() override;
    void formatClock() override;
    void setScreensaver(bool on) override;
    void openStoreProduct(uint32_t productId) override;

private:
    MapDialog* mapScreen() const;

    MenuHostPorts ports_;
    AppMapListHost mapList_;
    AppMapTemplatesHost mapTemplates_;
};

}  // namespace korvel
