// The menu area hosts of a program without maps, route, screens or
// services: every hook answers neutrally and does nothing. A test derives
// from it and overrides the hooks whose behaviour it stubs.
#pragma once

#include "fakes/FakeMapTemplatesHost.h"
#include "screens/menus/CommunityMenuHost.h"
#include "screens/menus/ItineraryMenuHost.h"
#include "screens/menus/MenuHost.h"
#include "screens/menus/PlacesMenuHost.h"
#include "screens/menus/RouteMenuHost.h"
#include "screens/settings/DeviceSettingsHost.h"
#include "screens/settings/SettingsHost.h"
#include "screens/settings/VoiceMenuHost.h"

namespace korvel::test {

// Implements eight host interfaces in one object, so a test can pass the same instance wherever
// one of them is expected. Where two of the bases declare a function with the same signature, the
// single override here serves both. The hooks are independent: apart from templates the class has
// no fields, so a value handed to a setter is not remembered for the matching getter. A test that
// needs such a pair to agree overrides both and keeps the state in its own class. The override
// keyword turns a changed signature in a base into a compile error here.
class FakeMenuHost : public MenuHost,
                     public RouteMenuHost,
                     public PlacesMenuHost,
                     public ItineraryMenuHost,
                     public CommunityMenuHost,
                     public SettingsHost,
                     public DeviceSettingsHost,
                     public VoiceMenuHost {
public:
    UIDialog* createScreen(int dialogId, int mode) override;
    // The template page's host: templates.
    MapTemplatesHost& mapTemplates() override;
    int availableMapCount() override;
    bool hasMapOfCountry(int countryCode) override;
    // The key is a view: it is valid only as long as the caller's text and need not be
    // null-terminated, so a stub that keeps it copies it into a std::string.
    bool profileOption(std::string_view key) override;
    bool unattendedDemo() override;
    std::string configText(std::string_view dictionary, std::string_view key) override;
    bool appearanceOption(const char* key) override;
    // Overriding trafficOn alone leaves trafficFeature and trafficOffered at their neutral
    // answers, so a test that simulates traffic overrides each one that the code under test asks
    // for.
    bool trafficFeature() override;
    bool trafficOffered() override;
    bool trafficOn() override;
    bool onlineAvailable() override;
    bool trafficJobRunning() override;
    void refreshTraffic(bool requestNow) override;
    RouteMenuState routeState() override;
    RouteFinder* routeFinder() override;
    RoadBlockPort* roadBlocks() override;
    void showManeuver(const RouteSegment* segment) override;
    UIDialog* createTrafficDetails(const TrafficEvent& event) override;
    bool trafficDisplayBlocksAvoiding() override;
    UIPoint mapCentre() override;
    void cancelRoute() override;
    void saveFavouriteAt(UIPoint position) override;
    int itineraryState() override;
    std::string itineraryName() override;
    void onResumeItineraryAnswer(int result) override;
    void stopItinerary() override;
    void navigateHome() override;
    void setHome(UIPoint position) override;
    uint32_t macroState() override;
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
    bool hasSoundOutput() override;
    bool hasScreensaver() override;
    bool canSetBacklight() override;
    int deviceClass() override;
    std::vector<GpsPortChoice> gpsPorts() override;
    std::vector<uint32_t> gpsBaudRates() override;
    bool gpsEnabled() override;
    void applyLightMode() override;
    void reloadKeyboardMode() override;
    void refreshGuidance() override;
    void readLaneAssistant() override;
    void setAdventureMode(bool on) override;
    bool adventureMode() override;
    void applyRouteSettings() override;
    void loadCurrentCountryAlerts() override;
    void setTraffic(bool on, int32_t periodSeconds) override;
    void reopenGps(int32_t port, uint32_t baud) override;
    void setGpsEnabled(bool on) override;
    void formatClock() override;
    void setScreensaver(bool on) override;
    bool alertStoreReady() override;
    std::string speedcamsFolder() override;
    // The chosen path travels through onChosen, separately from the bool result, so a stub that
    // simulates a choice has to call the function itself.
    bool chooseAlertFile(std::function<void(const std::string&)> onChosen) override;
    void importAlertFile(const std::string& path) override;
    std::vector<VoiceChoice> voices() override;
    std::string currentVoice() override;
    bool selectVoiceFile(const std::string& fileName) override;
    bool loadLanguageTables() override;
    void playVoiceSample(const std::string& fileName) override;
    void stopSound() override;
    void openStoreProduct(uint32_t productId) override;
    void resetSettings() override;
    void resetStartupNotices(bool again) override;
    void suspendDevice() override;

    // mapTemplates answers with a reference, so it needs a real object even when there are no
    // templates. That reference is valid only while this host lives.
    FakeMapTemplatesHost templates;
};

}  // namespace korvel::test
