#include "app/AppDemoControl.h"

#include "app/AppDemo.h"
#include "app/AppGps.h"
#include "app/AppRouting.h"
#include "app/Application.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapRegistry.h"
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
    AppDemo* demo = app_.navigation().demo.get();
    const bool routing = app_.navigation().routing && !app_.navigation().routing->isIdle();
    if (demo == nullptr || routing || app_.stores().db() == nullptr || app_.stores().db()->path().empty()) {
        return false;
    }
    if (!stop()) {
        return false;
    }
    const bool fromFile = !file.empty();
    MapEntry* map = nullptr;
    if (!fromFile) {
        map = app_.maps().registry ? app_.maps().registry->findMapByCountry(app_.maps().registry->currentCountry)
                                   : nullptr;
        if (map == nullptr || !map->mapFile) {
            if (DialogStack* stack = app_.dialogStack(); stack != nullptr) {
                showMessagePane(*stack, kNoDemoMessage);
            }
            return false;
        }
    }
    // The demonstration writes into a data set of its own; the in-store one
    // that restarts keeps the set it has.
    if (!(mode == kInStoreMode && app_.stores().demoActive) && !useDemoData()) {
        std::fprintf(stderr, "demo: its data set cannot be made\n");
        return false;
    }
    if (mode == kInStoreMode) {
        markInStore(app_.maps().registry ? app_.maps().registry->currentCountry : 0);
        app_.gps().setEnabled(false);
        app_.navigation().gpsWasEnabled = false;
    } else if (app_.gps().isEnabled()) {
        app_.gps().setEnabled(false);
    }
    setRunning(mode);
    demo->player().setDemoMode(true);
    const bool started = fromFile ? demo->player().playFile(file) : demo->player().playMapTrack(*map->mapFile);
    if (!started) {
        // Nothing plays: the program goes back to where it was.
        std::fprintf(stderr, "demo: %s cannot be played\n", fromFile ? file.c_str() : "the map's demo");
        stop();
        flags_ &= ~(kDemoRunning | kDemoOther | kDemoInStore);
    }
    return started;
}

bool AppDemoControl::stop() {
    const uint32_t flags = flags_;
    if ((flags & kDemoRunning) == 0) {
        return true;
    }
    if (AppDemo* demo = app_.navigation().demo.get(); demo != nullptr && demo->playing()) {
        bool stopped = false;
        for (int i = 0; i < kStopRequests; ++i) {
            stopped = demo->player().stopPlaying() || stopped;
        }
        if (!stopped) {
            return false;
        }
    }
    // Whether the player was stopped or ended on its own, the user's data
    // comes back.
    if (!useMainData()) {
        return false;
    }
    if ((flags & kDemoInStore) == 0 && (flags & kDemoOther) != 0) {
        flags_ &= ~kDemoRunning;
    }
    if (app_.navigation().gpsWasEnabled && (flags & kDemoInStore) == 0) {
        app_.gps().setEnabled(true);
    }
    if (DialogStack* stack = app_.dialogStack(); stack != nullptr && stack->top() != nullptr) {
        if (stack->top() != app_.screens().mapScreen) {
            stack->closeToRoot();
        }
        if (auto* map = dynamic_cast<MapDialog*>(app_.screens().mapScreen); map != nullptr) {
            map->pane().requestRedraw();
        }
    }
    return true;
}

bool AppDemoControl::useDemoData() {
    if (!app_.stores().mainDb || app_.stores().mainDb->path().empty() || app_.environment().demoDatabasePath.empty() ||
        !app_.bootServices().favourites || !app_.bootServices().recents) {
        return false;
    }
    if (!useMainData()) {
        return false;
    }
    // Every demonstration starts from a new, empty database.
    app_.stores().demoFavourites.reset();
    app_.stores().demoRecents.reset();
    app_.stores().demoDb.reset();
    std::error_code ignored;
    std::filesystem::remove(app_.environment().demoDatabasePath, ignored);
    auto demoDb = std::make_unique<DBManager>();
    bool created = false;
    if (UserSchema(*demoDb).open(app_.environment().demoDatabasePath, created) != 0) {
        return false;
    }
    app_.stores().demoDb = std::move(demoDb);
    app_.stores().demoActive = true;
    // The creators make their stores over the database in use.
    std::unique_ptr<FavouritesDB> favourites = app_.bootServices().favourites(app_);
    std::unique_ptr<RecentsDB> recents = favourites ? app_.bootServices().recents(app_) : nullptr;
    if (!favourites || !recents) {
        app_.stores().demoActive = false;
        app_.stores().demoDb->close();
        app_.stores().demoDb.reset();
        std::filesystem::remove(app_.environment().demoDatabasePath, ignored);
        return false;
    }
    app_.stores().mainFavourites = std::exchange(app_.stores().favourites, std::move(favourites));
    app_.stores().mainRecents = std::exchange(app_.stores().recents, std::move(recents));
    ++app_.stores().dataSetSwitches;
    std::fprintf(stderr, "demo: playing on its own data set\n");
    return true;
}

bool AppDemoControl::useMainData() {
    if (!app_.stores().demoActive) {
        return true;
    }
    if (!app_.stores().mainFavourites || !app_.stores().mainRecents) {
        return false;
    }
    app_.stores().demoFavourites = std::exchange(app_.stores().favourites, std::move(app_.stores().mainFavourites));
    app_.stores().demoRecents = std::exchange(app_.stores().recents, std::move(app_.stores().mainRecents));
    app_.stores().demoActive = false;
    ++app_.stores().dataSetSwitches;
    const std::string path = app_.stores().demoDb ? app_.stores().demoDb->path() : app_.environment().demoDatabasePath;
    if (app_.stores().demoDb) {
        app_.stores().demoDb->close();
    }
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::remove(path + suffix, ignored);
    }
    std::fprintf(stderr, "demo: the user's data set is back\n");
    return true;
}

void AppDemoControl::markInStore(int country) {
    const std::filesystem::path marker = std::filesystem::path(app_.environment().dataFolder) / kInStoreMarker;
    std::error_code error;
    if (std::filesystem::exists(marker, error)) {
        return;
    }
    int64_t now = 0;
    if (app_.stores().db() == nullptr || DatabaseClock(*app_.stores().db()).nowSeconds(now) == 0) {
        now = 0;
    }
    if (std::FILE* file = std::fopen(marker.c_str(), "w"); file != nullptr) {
        std::fprintf(file, "%d,%lld\n", country, static_cast<long long>(now));
        std::fclose(file);
    }
}

}  // namespace korvel
