// The demo player of the program and its events on the user-interface
// thread.
#include "app/AppDemo.h"

#include "app/AppRouting.h"
#include "app/AppWings.h"
#include "core/config/AppEnvironment.h"
#include "core/events/DemoCommand.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "screens/map/MapDialog.h"
#include "screens/maps/MapActivation.h"
#include "storage/DatabaseClock.h"
#include "ui/DialogHelpers.h"
#include "ui/PointerEvent.h"
#include "ui/panes/OptionPane.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace korvel {

AppDemo::AppDemo(const DemoPorts& ports)
    : ports_(ports),
      poster_(ports.mainWindow),
      player_(std::make_unique<DemoPlayer>(ports.environment.dataFolder, &poster_, this)) {}

AppDemo::~AppDemo() {
    // The recorder keeps this as its host: a recording ends with it.
    if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) {
        stack->macroRecorder().recordEnd();
    }
    player_.reset();
}

void AppDemo::startRecording() {
    ports_.noteRecording(true);
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) {
        return;
    }
    stack->closeToRoot();
    auto* map = dynamic_cast<MapDialog*>(ports_.screens.mapScreen);
    MapRegistry* registry = ports_.maps.registry.get();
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
    ports_.noteRecording(false);
    if (DialogStack* stack = ports_.screens.dialogStack.get();
        stack != nullptr && stack->macroRecorder().isRecording()) {
        stack->macroRecorder().recordEnd();
        std::fprintf(stderr, "macro: %s recorded\n", stack->macroRecorder().fileName().c_str());
    }
}

std::string AppDemo::dataFolder() {
    return ports_.environment.dataFolder;
}

std::optional<std::string> AppDemo::currentDateTime() {
    if (ports_.stores.db() == nullptr) {
        return std::nullopt;
    }
    std::string now = DatabaseClock(*ports_.stores.db()).nowDateTime();
    return now.empty() ? std::nullopt : std::optional<std::string>(std::move(now));
}

MacroMapState AppDemo::mapState() {
    MacroMapState state;
    if (auto* map = dynamic_cast<MapDialog*>(ports_.screens.mapScreen); map != nullptr) {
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
    auto* map = dynamic_cast<MapDialog*>(ports_.screens.mapScreen);
    if (map == nullptr) {
        return {};
    }
    const MapPane& pane = map->pane();
    return {pane.bounds().left + pane.cursorPoint().x, pane.bounds().top + pane.cursorPoint().y};
}

void AppDemo::noteScreen() {
    DialogStack* stack = ports_.screens.dialogStack.get();
    UIDialog* top = stack != nullptr ? stack->top() : nullptr;
    if (top == nullptr) {
        return;
    }
    topDialogId_ = top->getDialogId();
    const Rect& screen = stack->screenRect();
    screenWidth_ = screen.right - screen.left + 1;
    screenHeight_ = screen.bottom - screen.top + 1;
    if (top == ports_.screens.mapScreen) {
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

void AppDemo::noteTaken(int code) {
    if (code == kEventDemoCommand || code == kEventReplayKey || code == kEventReplayPointer) {
        ++eventsTaken_;
    }
}

DemoScreens::Origin AppDemo::pointerOrigin() {
    return Origin{originX_, originY_, halve_, screenWidth_, screenHeight_};
}

}  // namespace korvel
