// The demonstration of the application object: starting and stopping it,
// its flags, and the demo player's events on the user-interface thread.
#include "app/AppDemo.h"

#include "app/AppRouting.h"
#include "app/Application.h"
#include "core/events/DemoCommand.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapRegistry.h"
#include "screens/map/MapDialog.h"
#include "screens/maps/MapActivation.h"
#include "storage/DBManager.h"
#include "storage/DatabaseClock.h"
#include "storage/UserSchema.h"
#include "ui/DialogHelpers.h"
#include "ui/PointerEvent.h"
#include "ui/UiHost.h"
#include "ui/panes/OptionPane.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace korvel {

namespace {

constexpr uint32_t kDemoRunning = AppDemo::kDemoRunning;
constexpr uint32_t kDemoOther = AppDemo::kDemoOther;
constexpr uint32_t kDemoInStore = AppDemo::kDemoInStore;
constexpr uint32_t kMacroRecording = AppDemo::kMacroRecording;
constexpr int kInStoreMode = 1;
constexpr int kStopRequests = 4;
// Nothing to play: "no demo on this map".
constexpr int kNoDemoMessage = 250;
constexpr const char* kInStoreMarker = "instore.log";

// Replayed key kinds.
constexpr int32_t kKeyRelease = 1;
constexpr int32_t kKeyPress = 2;

}  // namespace

AppDemo::AppDemo(Application& app)
    : app_(app),
      poster_(app.mainWindow),
      player_(std::make_unique<DemoPlayer>(app.environment.dataFolder, &poster_, this)) {}

AppDemo::~AppDemo() {
    // The recorder keeps this as its host: a recording ends with it.
    if (DialogStack* stack = app_.dialogStack(); stack != nullptr) {
        stack->macroRecorder().recordEnd();
    }
    player_.reset();
}

void AppDemo::startRecording() {
    app_.screens.uiFlags |= kMacroRecording;
    DialogStack* stack = app_.dialogStack();
    if (stack == nullptr) {
        return;
    }
    stack->closeToRoot();
    auto* map = dynamic_cast<MapDialog*>(app_.screens.mapScreen);
    MapRegistry* registry = app_.maps.registry.get();
    const MapEntry* entry = registry != nullptr ? registry->findMapByCountry(registry->currentCountry) : nullptr;
    if (map != nullptr && entry != nullptr && entry->mapFile && entry->mapFile->overviewGrid().isValid()) {
        const MapPoint start = mapCentre(*entry->mapFile);
        MapPane& pane = map->pane();
        pane.setView(start.x, start.y, kMacroStartScale, 0, false);
        pane.setElevation(0);
        pane.startCentre = start;
        pane.requestRedraw();
    }
    if (playing()) {
        player_->stopPlaying();
    }
    stack->macroRecorder().recordState(*this, stack->top());
    std::fprintf(stderr, "macro: recording into %s\n", stack->macroRecorder().fileName().c_str());
}

void AppDemo::stopRecording() {
    app_.screens.uiFlags &= ~kMacroRecording;
    if (DialogStack* stack = app_.dialogStack(); stack != nullptr && stack->macroRecorder().isRecording()) {
        stack->macroRecorder().recordEnd();
        std::fprintf(stderr, "macro: %s recorded\n", stack->macroRecorder().fileName().c_str());
    }
}

std::string AppDemo::dataFolder() {
    return app_.environment.dataFolder;
}

std::optional<std::string> AppDemo::currentDateTime() {
    if (app_.stores.db() == nullptr) {
        return std::nullopt;
    }
    std::string now = DatabaseClock(*app_.stores.db()).nowDateTime();
    return now.empty() ? std::nullopt : std::optional<std::string>(std::move(now));
}

MacroMapState AppDemo::mapState() {
    MacroMapState state;
    if (auto* map = dynamic_cast<MapDialog*>(app_.screens.mapScreen); map != nullptr) {
        const MapPane& pane = map->pane();
        state.x = pane.startCentre.x;
        state.y = pane.startCentre.y;
        state.scale = pane.scale;
        state.angle = pane.angle;
        state.elevation = pane.elevation;
    }
    return state;
}

UIPoint AppDemo::mapCursor() {
    auto* map = dynamic_cast<MapDialog*>(app_.screens.mapScreen);
    if (map == nullptr) {
        return {};
    }
    const MapPane& pane = map->pane();
    return {pane.bounds().left + pane.cursorPoint().x, pane.bounds().top + pane.cursorPoint().y};
}

void AppDemo::noteScreen() {
    DialogStack* stack = app_.dialogStack();
    UIDialog* top = stack != nullptr ? stack->top() : nullptr;
    if (top == nullptr) {
        return;
    }
    topDialogId_ = top->getDialogId();
    if (top == app_.screens.mapScreen) {
        // Pointer values on the map count from the position cursor.
        MapPane& pane = static_cast<MapDialog*>(top)->pane();
        originX_ = pane.bounds().left + pane.cursorPoint().x;
        originY_ = pane.bounds().top + pane.cursorPoint().y;
        halve_ = pane.stretchMap();
        return;
    }
    const Rect& rect = top->bounds();
    originX_ = (rect.left + rect.right + 1) / 2;
    originY_ = (rect.top + rect.bottom + 1) / 2;
    halve_ = false;
}

DemoScreens::Origin AppDemo::pointerOrigin() {
    return Origin{originX_, originY_, halve_};
}

bool Application::demoRunning() const {
    return (screens.uiFlags & kDemoRunning) != 0;
}

bool Application::automaticDemoApplies() const {
    const uint32_t flags = screens.uiFlags;
    return (flags & kDemoRunning) != 0 && (flags & kMacroRecording) == 0 && (flags & kDemoInStore) != 0;
}

void Application::setDemoFlags(bool on, int mode) {
    if (on) {
        screens.uiFlags |= kDemoRunning | (mode != 0 ? kDemoInStore : kDemoOther);
    } else if (screens.uiFlags & kDemoOther) {
        screens.uiFlags &= ~kDemoRunning;
    }
}

bool Application::startDemo(int mode, const std::string& file) {
    AppDemo* demo = navigation.demo.get();
    const bool routing = navigation.routing && !navigation.routing->isIdle();
    if (demo == nullptr || routing || stores.db() == nullptr || stores.db()->path().empty()) {
        return false;
    }
    if (!stopDemo()) {
        return false;
    }
    const bool fromFile = !file.empty();
    MapEntry* map = nullptr;
    if (!fromFile) {
        map = maps.registry ? maps.registry->findMapByCountry(maps.registry->currentCountry) : nullptr;
        if (map == nullptr || !map->mapFile) {
            if (DialogStack* stack = dialogStack(); stack != nullptr) {
                showMessagePane(*stack, kNoDemoMessage);
            }
            return false;
        }
    }
    // The demonstration writes into a data set of its own; the in-store one
    // that restarts keeps the set it has.
    if (!(mode == kInStoreMode && stores.demoActive) && !useDemoData()) {
        std::fprintf(stderr, "demo: its data set cannot be made\n");
        return false;
    }
    if (mode == kInStoreMode) {
        markInStoreDemo(maps.registry ? maps.registry->currentCountry : 0);
        setGpsEnabled(false);
        navigation.gpsWasEnabled = false;
    } else if (isGpsEnabled()) {
        setGpsEnabled(false);
    }
    setDemoFlags(true, mode);
    demo->player().setDemoMode(true);
    const bool started = fromFile ? demo->player().playFile(file) : demo->player().playMapTrack(*map->mapFile);
    if (!started) {
        // Nothing plays: the program goes back to where it was.
        std::fprintf(stderr, "demo: %s cannot be played\n", fromFile ? file.c_str() : "the map's demo");
        stopDemo();
        screens.uiFlags &= ~(kDemoRunning | kDemoOther | kDemoInStore);
    }
    return started;
}

bool Application::stopDemo() {
    const uint32_t flags = screens.uiFlags;
    if ((flags & kDemoRunning) == 0) {
        return true;
    }
    if (AppDemo* demo = navigation.demo.get(); demo != nullptr && demo->playing()) {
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
        screens.uiFlags &= ~kDemoRunning;
    }
    if (navigation.gpsWasEnabled && (flags & kDemoInStore) == 0) {
        setGpsEnabled(true);
    }
    if (DialogStack* stack = dialogStack(); stack != nullptr && stack->top() != nullptr) {
        if (stack->top() != screens.mapScreen) {
            stack->closeToRoot();
        }
        if (auto* map = dynamic_cast<MapDialog*>(screens.mapScreen); map != nullptr) {
            map->pane().requestRedraw();
        }
    }
    return true;
}

bool Application::useDemoData() {
    if (!stores.mainDb || stores.mainDb->path().empty() || environment.demoDatabasePath.empty() ||
        !bootServices.favourites || !bootServices.recents) {
        return false;
    }
    if (!useMainData()) {
        return false;
    }
    // Every demonstration starts from a new, empty database.
    stores.demoFavourites.reset();
    stores.demoRecents.reset();
    stores.demoDb.reset();
    std::error_code ignored;
    std::filesystem::remove(environment.demoDatabasePath, ignored);
    auto demoDb = std::make_unique<DBManager>();
    bool created = false;
    if (UserSchema(*demoDb).open(environment.demoDatabasePath, created) != 0) {
        return false;
    }
    stores.demoDb = std::move(demoDb);
    stores.demoActive = true;
    // The creators make their stores over the database in use.
    std::unique_ptr<FavouritesDB> favourites = bootServices.favourites(*this);
    std::unique_ptr<RecentsDB> recents = favourites ? bootServices.recents(*this) : nullptr;
    if (!favourites || !recents) {
        stores.demoActive = false;
        stores.demoDb->close();
        stores.demoDb.reset();
        std::filesystem::remove(environment.demoDatabasePath, ignored);
        return false;
    }
    stores.mainFavourites = std::exchange(stores.favourites, std::move(favourites));
    stores.mainRecents = std::exchange(stores.recents, std::move(recents));
    ++stores.dataSetSwitches;
    std::fprintf(stderr, "demo: playing on its own data set\n");
    return true;
}

bool Application::useMainData() {
    if (!stores.demoActive) {
        return true;
    }
    if (!stores.mainFavourites || !stores.mainRecents) {
        return false;
    }
    stores.demoFavourites = std::exchange(stores.favourites, std::move(stores.mainFavourites));
    stores.demoRecents = std::exchange(stores.recents, std::move(stores.mainRecents));
    stores.demoActive = false;
    ++stores.dataSetSwitches;
    const std::string path = stores.demoDb ? stores.demoDb->path() : environment.demoDatabasePath;
    if (stores.demoDb) {
        stores.demoDb->close();
    }
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::remove(path + suffix, ignored);
    }
    std::fprintf(stderr, "demo: the user's data set is back\n");
    return true;
}

void Application::markInStoreDemo(int country) {
    const std::filesystem::path marker = std::filesystem::path(environment.dataFolder) / kInStoreMarker;
    std::error_code error;
    if (std::filesystem::exists(marker, error)) {
        return;
    }
    int64_t now = 0;
    if (stores.db() == nullptr || DatabaseClock(*stores.db()).nowSeconds(now) == 0) {
        now = 0;
    }
    if (std::FILE* file = std::fopen(marker.c_str(), "w"); file != nullptr) {
        std::fprintf(file, "%d,%lld\n", country, static_cast<long long>(now));
        std::fclose(file);
    }
}

void Application::startInStoreDemo() {
    startDemo(kInStoreMode, {});
}

void Application::onReplayKey(const ReplayKeyRecord& record) {
    if (dialogStack() == nullptr) {
        return;
    }
    if (record.type == kKeyPress) {
        dialogStack()->onKeyDown(record.keyCode, false, record.value);
    } else if (record.type == kKeyRelease) {
        dialogStack()->onKeyUp(record.keyCode, false, record.value);
    }
}

void Application::onReplayPointer(const ReplayPointerRecord& record) {
    if (dialogStack() == nullptr) {
        return;
    }
    const UIPoint point{record.x, record.y};
    if (record.type == kPointerPress) {
        dialogStack()->onPointerDown(point, false);
    } else if (record.type == kPointerRelease) {
        dialogStack()->onPointerRelease(point, false);
    } else if (record.type == kPointerMove) {
        dialogStack()->onPointerMove(point, false);
    }
}

void Application::runDemoCommand(const DemoCommandRecord& command) {
    auto* map = dynamic_cast<MapDialog*>(screens.mapScreen);
    DialogStack* stack = dialogStack();
    // Only a running demonstration moves the map; closing the top dialog
    // is allowed always.
    if (map == nullptr || stack == nullptr || (!demoRunning() && command.type != kDemoCloseTopDialog)) {
        return;
    }
    MapPane& pane = map->pane();
    switch (command.type) {
        case kDemoSetMapAngle:
            pane.setView(pane.centerX, pane.centerY, pane.scale, static_cast<uint16_t>(command.first), true);
            break;
        case kDemoSetMapScaleFactor:
            if (!pane.locked) {
                pane.setView(pane.centerX, pane.centerY, static_cast<float>(static_cast<uint32_t>(command.first)),
                             pane.angle, true);
            }
            break;
        case kDemoSetMapElevation:
            if (!pane.locked) {
                pane.setElevation(static_cast<int>(static_cast<uint16_t>(static_cast<uint32_t>(command.first))));
            }
            break;
        case kDemoSetMapStartPoint: {
            const auto x = static_cast<int32_t>(command.first);
            const auto y = static_cast<int32_t>(command.second);
            if (pane.setView(x, y, pane.scale, pane.angle, true)) {
                pane.startCentre = MapPoint{x, y};
            }
            break;
        }
        case kDemoShowMessage:
            // The pen waits until the macro closes its message again.
            uiHost().setPenInputHold(true);
            stack->show(new MessagePane(*stack, static_cast<int>(command.first)));
            break;
        case kDemoCloseTopDialog:
            if (stack->top() != nullptr && stack->top() != screens.mapScreen) {
                stack->close(stack->top(), false);
            }
            break;
        case kDemoCloseAllDialogs:
            stack->closeToRoot();
            break;
        default:
            // Resetting the user data is left out: without a data set of
            // its own the demonstration would wipe the user's places.
            break;
    }
}

}  // namespace korvel
