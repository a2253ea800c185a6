// The boot's creators of the services that live in other wings of the
// program (BootServices), each a closure over the few services it uses.
// The application fills them once where the program is put together
// (Application::assemble); the platform hands in only what it alone knows.
#pragma once

#include "app/BootServices.h"
#include "platform/AudioOutput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korvel {

class AppEnvironment;
class AppPlatform;
class AppUiThread;
class FavouritesHost;
class InfoHost;
class StackHost;
class TrafficEventTable;
struct MapsWing;
struct OnlineWing;
struct PlatformWing;
struct ScreensWing;
struct StoresWing;

namespace platform {
class MessageSink;
}

// What only the platform's program knows: the sound output the voices
// speak into (made when the boot asks for the voices) and the device's
// registry of numbers.
struct PlatformParts {
    std::function<std::unique_ptr<platform::AudioOutput>()> soundOutput;
    std::function<int(const std::string& key, const std::string& name, uint32_t value)> writeRegistryNumber;
};

// The stores of the user database and the speed cameras of a new country:
// the stores and maps they are made over, the feeds' services (the device
// profile's web-service address, the main window their HTTP client posts
// to, the boot thread that imports, the voice whose language the texts
// take, the map screen's traffic column) and the route finder's traffic
// events as the favourites store fills them.
struct StoreCreatorPorts {
    StoresWing& stores;
    MapsWing& maps;
    OnlineWing& online;
    const ScreensWing& screens;
    const PlatformWing& platform;
    const AppEnvironment& environment;
    const AppPlatform& program;
    // Read when the favourites store is made: the window exists by then.
    platform::MessageSink* const& mainWindow;
    std::function<std::unique_ptr<TrafficEventTable>()> trafficEvents;
};
void fillStoreCreators(BootServices& services, const StoreCreatorPorts& ports);

// The dialog of a received location or category message: the favourites it
// adds to, the queue its recent destination goes through, the navigation
// it starts and the stack it shows on.
struct MessageCreatorPorts {
    const StoresWing& stores;
    const ScreensWing& screens;
    AppUiThread& ui;
    StackHost& stackHost;
    FavouritesHost& favourites;
};
void fillMessageCreators(BootServices& services, const MessageCreatorPorts& ports);

// The notice of application events (screens/info/AppEventDialog) on the stack.
void fillEventNotice(BootServices& services, InfoHost& info, const ScreensWing& screens);

// The favourites list of the companions' launch action.
void fillFavouritesList(BootServices& services, FavouritesHost& favourites, const ScreensWing& screens);

// The language and voice manager over the installed data's "voices"
// folders (and the second data folder's), speaking into the platform's
// sound output; none without one.
void fillVoices(BootServices& services, const AppEnvironment& environment, const AppPlatform& program,
                std::function<std::unique_ptr<platform::AudioOutput>()> soundOutput);

}  // namespace korvel
