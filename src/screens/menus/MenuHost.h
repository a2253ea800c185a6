// What every menu asks of the running program: the screens of the other
// areas, the maps, the device profile, the configuration, the traffic
// offer, and the way back to the map. The hosts beside it (RouteMenuHost,
// PlacesMenuHost, ItineraryMenuHost, CommunityMenuHost, SettingsHost,
// DeviceSettingsHost, VoiceMenuHost) answer what only some screens ask.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

class DialogStack;
class MapTemplatesHost;
class UIDialog;

class MenuHost {
public:
    virtual ~MenuHost() = default;

    // A screen of another area by dialog id and the mode it opens in, owned
    // by the caller; null when the program has no such screen. The favourite
    // categories screen lists the saved itineraries when its mode carries
    // kItinerariesScreen.
    virtual UIDialog* createScreen(int dialogId, int mode) = 0;
    static constexpr int kItinerariesScreen = 0x100;
    // What the map template page and the map screen ask of the program.
    virtual MapTemplatesHost& mapTemplates() = 0;

    virtual int availableMapCount() = 0;
    virtual bool hasMapOfCountry(int countryCode) = 0;
    // A device-profile option reads "true".
    virtual bool profileOption(std::string_view key) = 0;
    // The device class (store offer, light modes).
    virtual int deviceClass() = 0;
    // A demo runs unattended: the program may not be left.
    virtual bool unattendedDemo() = 0;
    // The text of a key of a top-level dictionary of the configuration; ""
    // when either is missing.
    virtual std::string configText(std::string_view dictionary, std::string_view key) = 0;
    // The configuration's "AppAppearance" value of the "Default" profile
    // under the key reads "true".
    virtual bool appearanceOption(const char* key) = 0;

    // Traffic: the feature exists, the service is offered (feature and
    // configuration), the user switched it on, and the program may go
    // online.
    virtual bool trafficFeature() = 0;
    virtual bool trafficOffered() = 0;
    virtual bool trafficOn() = 0;
    virtual bool onlineAvailable() = 0;
    // The traffic refresh follows the traffic setting again; with
    // `requestNow` the feed is asked for at once.
    virtual void refreshTraffic(bool requestNow) = 0;

    // The edition's name from the customisation table ("" for none), the
    // title the grid menus show (the configured header text, else the
    // customisation table's title; "" for none), and whether the edition
    // lists external programs.
    virtual std::string editionName() = 0;
    virtual std::string menuTitle() = 0;
    virtual bool hasExternalPrograms() = 0;
    // Leaves the program (the exit question's Yes).
    virtual void quit() = 0;
    // Closes every screen above the map and redraws it; the redraw alone.
    virtual void returnToMap() = 0;
    virtual void refreshMapScreen() = 0;
    // Tells the user the program must restart, with the reason.
    virtual void showRestartMessage(const std::string& reason) = 0;
};

// What a menu or another screen that asks the menu host is built with: the
// program's answers, and the stack the screen is shown on.
struct MenuContext {
    MenuHost& host;
    DialogStack& stack;
};

}  // namespace korvel
