/*
 * Starts and stops a demonstration and swaps favourites, recents and database between the user's
 * set and the demo's. A start first runs stop, then moves onto the demo data through useDemoData,
 * turns the GPS off and only then plays; stop halts the player, brings the user's set back through
 * useMainData and returns to the map. flags_ carries the state from call to call, while demoActive
 * in the stores says which data set is in use.
 */
#include "app/AppDemoControl.h"

#include "app/AppDemo.h"
#include "app/AppGps.h"
#include "app/AppRouting.h"
#include "app/AppWings.h"
#include "app/BootServices.h"
#include "core/config/AppEnvironment.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapview/MapView.h"
#include "screens/map/MapDialog.h"
#include "storage/DBManager.h"
#include "storage/DatabaseClock.h"
#include "storage/UserSchema.h"
#include "ui/DialogHelpers.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace korvel {
namespace {

constexpr int kStopRequests = 4;
// Nothing to play: "no demo on this map".
constexpr int kNoDemoMessage = 250;
constexpr const char* kInStoreMarker = "instore.log";

}  // namespace

// With the flags at 0x14 (running, in-store) this holds; a macro recording makes them 0x15 and it
// does not.
bool AppDemoControl::automaticApplies() const {
    return (flags_ & kDemoRunning) != 0 && (flags_ & kMacroRecording) == 0 && (flags_ & kDemoInStore) != 0;
}

void AppDemoControl::setRecording(bool on) {
    flags_ = on ? flags_ | kMacroRecording : flags_ & ~kMacroRecording;
}

void AppDemoControl::setRunning(int mode) {
    flags_ |= kDemoRunning | (mode != 0 ? kDemoInStore : kDemoOther);
}

bool AppDemoControl::start(int mode, const std::string& file) {
    AppDemo* demo = ports_.navigation.demo.get();
    const bool routing = ports_.navigation.routing && !ports_.navigation.routing->isIdle();
    if (demo == nullptr || routing || ports_.stores.db() == nullptr || ports_.stores.db()->path().empty()) {
        return false;
    }
    if (!stop()) {
        return false;
    }
    const bool fromFile = !file.empty();
    const MapFile* map = nullptr;
    if (!fromFile) {
        // Looked up before this start touches the data set or the GPS, so a country without a map
        // ends here with just a message.
        map = demoMap();
        if (map == nullptr) {
            if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) {
                showMessagePane(*stack, kNoDemoMessage);
            }
            return false;
        }
    }
    // The demonstration writes into a data set of its own; the in-store one
    // that restarts keeps the set it has.
    if (!(mode == kInStoreMode && ports_.stores.demoActive) && !useDemoData()) {
        std::fprintf(stderr, "demo: its data set cannot be made\n");
        return false;
    }
    if (mode == kInStoreMode) {
        markInStore(ports_.maps.registry ? ports_.maps.registry->currentCountry : 0);
        ports_.gps.setEnabled(false);
        // stop reads gpsWasEnabled to decide whether the GPS comes back on; the in-store kind
        // clears it, the other kind leaves it as it stands.
        ports_.navigation.gpsWasEnabled = false;
    } else if (ports_.gps.isEnabled()) {
        ports_.gps.setEnabled(false);
    }
    // Set before playing starts, because stop returns at once when kDemoRunning is clear, and the
    // failure path below needs it to bring the user's data back.
    setRunning(mode);
    demo->player().setDemoMode(true);
    const bool started = fromFile ? demo->player().playFile(file) : demo->player().playMapTrack(*map);
    if (!started) {
        // Nothing plays: the program goes back to where it was.
        std::fprintf(stderr, "demo: %s cannot be played\n", fromFile ? file.c_str() : "the map's demo");
        stop();
        // stop keeps the kind flags, and for the in-store kind kDemoRunning as well, so a failed
        // start clears all three here.
        flags_ &= ~(kDemoRunning | kDemoOther | kDemoInStore);
    }
    return started;
}

const MapFile* AppDemoControl::demoMap() const {
    const MapRegistry* registry = ports_.maps.registry.get();
    if (registry == nullptr) {
        return nullptr;
    }
    if (const MapEntry* entry = registry->findMapByCountry(registry->currentCountry); entry != nullptr) {
        return entry->mapFile.get();
    }
    // No fix has made a country current yet (the in-store demonstration
    // starts with the program): the map under the map screen's centre.
    auto* screen = dynamic_cast<MapDialog*>(ports_.screens.mapScreen);
    return screen != nullptr ? registry->mapAt(screen->mapView().requestedCentre(), MapDialog::kCountryRadius)
                             : nullptr;
}

bool AppDemoControl::stop() {
    const uint32_t flags = flags_;
    if ((flags & kDemoRunning) == 0) {
        return true;
    }
    if (AppDemo* demo = ports_.navigation.demo.get(); demo != nullptr && demo->playing()) {
        bool stopped = false;
        for (int i = 0; i < kStopRequests; ++i) {
            // stopPlaying stands left of the ||, so it is called on all four rounds even after one
            // has succeeded; a single success is enough.
            stopped = demo->player().stopPlaying() || stopped;
        }
        if (!stopped) {
            // Leaving before useMainData keeps a player that still runs from writing into the
            // user's stores.
            return false;
        }
    }
    // Whether the player was stopped or ended on its own, the user's data
    // comes back.
    if (!useMainData()) {
        return false;
    }
    // The in-store kind keeps kDemoRunning after a stop, so automaticApplies can still hold and
    // the idle time can start it again.
    if ((flags & kDemoInStore) == 0 && (flags & kDemoOther) != 0) {
        flags_ &= ~kDemoRunning;
    }
    if (ports_.navigation.gpsWasEnabled && (flags & kDemoInStore) == 0) {
        ports_.gps.setEnabled(true);
    }
    if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr && stack->top() != nullptr) {
        if (stack->top() != ports_.screens.mapScreen) {
            stack->closeToRoot();
        }
        if (auto* map = dynamic_cast<MapDialog*>(ports_.screens.mapScreen); map != nullptr) {
            map->pane().requestRedraw();
        }
    }
    return true;
}

bool AppDemoControl::useDemoData() {
    if (!ports_.stores.mainDb || ports_.stores.mainDb->path().empty() || ports_.environment.demoDatabasePath.empty() ||
        !ports_.services.favourites || !ports_.services.recents) {
        return false;
    }
    // A demo set still in use is given back first; otherwise the exchange below would park the
    // demo's stores as the user's and destroy the real ones.
    if (!useMainData()) {
        return false;
    }
    // Every demonstration starts from a new, empty database.
    ports_.stores.demoFavourites.reset();
    ports_.stores.demoRecents.reset();
    ports_.stores.demoDb.reset();
    std::error_code ignored;
    std::filesystem::remove(ports_.environment.demoDatabasePath, ignored);
    auto demoDb = std::make_unique<DBManager>();
    bool created = false;
    if (UserSchema(*demoDb).open(ports_.environment.demoDatabasePath, created) != 0) {
        return false;
    }
    ports_.stores.demoDb = std::move(demoDb);
    // Raised before the creators run, or they would build the demo's stores over the user's
    // database.
    ports_.stores.demoActive = true;
    // The creators make their stores over the database in use.
    std::unique_ptr<FavouritesDB> favourites = ports_.services.favourites();
    std::unique_ptr<RecentsDB> recents = favourites ? ports_.services.recents() : nullptr;
    if (!favourites || !recents) {
        ports_.stores.demoActive = false;
        ports_.stores.demoDb->close();
        ports_.stores.demoDb.reset();
        std::filesystem::remove(ports_.environment.demoDatabasePath, ignored);
        return false;
    }
    ports_.stores.mainFavourites = std::exchange(ports_.stores.favourites, std::move(favourites));
    ports_.stores.mainRecents = std::exchange(ports_.stores.recents, std::move(recents));
    ++ports_.stores.dataSetSwitches;
    std::fprintf(stderr, "demo: playing on its own data set\n");
    return true;
}

bool AppDemoControl::useMainData() {
    if (!ports_.stores.demoActive) {
        return true;
    }
    // Without both parked stores the swap would put null in use, so the demo set stays active and
    // the caller gets false.
    if (!ports_.stores.mainFavourites || !ports_.stores.mainRecents) {
        return false;
    }
    ports_.stores.demoFavourites = std::exchange(ports_.stores.favourites, std::move(ports_.stores.mainFavourites));
    ports_.stores.demoRecents = std::exchange(ports_.stores.recents, std::move(ports_.stores.mainRecents));
    ports_.stores.demoActive = false;
    ++ports_.stores.dataSetSwitches;
    const std::string path = ports_.stores.demoDb ? ports_.stores.demoDb->path() : ports_.environment.demoDatabasePath;
    if (ports_.stores.demoDb) {
        ports_.stores.demoDb->close();
    }
    std::error_code ignored;
    // SQLite's side files go along with the database, as one left behind could be taken for part
    // of the next database at that path. A failed removal is ignored.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::remove(path + suffix, ignored);
    }
    std::fprintf(stderr, "demo: the user's data set is back\n");
    return true;
}

void AppDemoControl::markInStore(int country) {
    const std::filesystem::path marker = std::filesystem::path(ports_.environment.dataFolder) / kInStoreMarker;
    std::error_code error;
    // An existing marker is kept, so the country and time first written to it stay.
    if (std::filesystem::exists(marker, error)) {
        return;
    }
    int64_t now = 0;
    if (ports_.stores.db() == nullptr || DatabaseClock(*ports_.stores.db()).nowSeconds(now) == 0) {
        now = 0;
    }
    if (std::FILE* file = std::fopen(marker.c_str(), "w"); file != nullptr) {
        std::fprintf(file, "%d,%lld\n", country, static_cast<long long>(now));
        std::fclose(file);
    }
}

}  // namespace korvel
