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

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace korvel {

// The player gets pointers to poster_ and to this object; poster_ is declared before player_ so
// that it is built first.
AppDemo::AppDemo(const DemoPorts& ports)
    : ports_(ports),
      poster_(ports.mainWindow),
      player_(std::make_unique<DemoPlayer>(ports.environment.dataFolder, &poster_, this)) {}

AppDemo::~AppDemo() {
    // The recorder keeps this as its host: a recording ends with it.
    if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) {
        stack->macroRecorder().recordEnd();
    }
    // The player goes before the loop, because its looks at the screen change aside_ through
    // handBack, while the loop walks that list without asideMutex_.
    player_.reset();
    for (const AsideEvent& event : aside_) {
        // An event still set aside has not been posted again, so its parameter has to be freed
        // here.
        ports_.discard(event.code, event.param);
    }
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
    // Without a loaded map that has a valid overview grid, the recording starts from whatever view
    // the pane shows.
    if (map != nullptr && entry != nullptr && entry->mapFile && entry->mapFile->overviewGrid().isValid()) {
        const MapPoint start = mapCentre(*entry->mapFile);
        MapPane& pane = map->pane();
        pane.setView(start.x, start.y, kMacroStartScale, 0, false);
        pane.setElevation(0);
        // mapState reports startCentre as the position, so it is set here to match the new view.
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
    // The cursor point counts from the pane's corner, so the pane's own offset is added: a pane at
    // left 10 with the cursor at 200 gives 210.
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
    // The middle of the dialog; Rect edges are inclusive, hence the added one: left 100 and right
    // 299 give 400 / 2 = 200.
    originX_ = (rect.left + rect.right + 1) / 2;
    originY_ = (rect.top + rect.bottom + 1) / 2;
    halve_ = false;
}

namespace {

bool isPlayerEvent(int code) {
    return code == kEventDemoCommand || code == kEventReplayKey || code == kEventReplayPointer;
}

}  // namespace

void AppDemo::noteTaken(int code) {
    if (isPlayerEvent(code)) {
        ++eventsTaken_;
    }
}

void AppDemo::holdEvents(bool held) {
    {
        // The lock ends with this block, because handBack takes asideMutex_ itself and a
        // std::mutex must not be locked twice by the same thread.
        std::lock_guard guard(asideMutex_);
        held_ = held;
    }
    if (!held) {
        handBack();
    }
}

// Under a hold, events A and B go into aside_. A look by the player posts both and lists their
// parameters in handedBack_; when A comes round again it is found there, struck off and handled,
// while a later event C is set aside in its turn.
bool AppDemo::setsAside(int code, intptr_t param) {
    if (!isPlayerEvent(code)) {
        return false;
    }
    std::lock_guard guard(asideMutex_);
    // Checked ahead of held_, or a returning event would be set aside again under the same hold.
    // One entry is erased for each event that returns.
    if (auto back = std::find(handedBack_.begin(), handedBack_.end(), param); back != handedBack_.end()) {
        handedBack_.erase(back);
        return false;
    }
    if (!held_) {
        return false;
    }
    aside_.push_back({code, param});
    return true;
}

// Events the player posted after those set aside may already wait in the
// queue: the ones handed back are known by their parameter, so that those
// later ones are set aside in turn and the order holds.
void AppDemo::handBack() {
    // Held while posting too, so that setsAside cannot look at a posted event before its parameter
    // stands in handedBack_.
    std::lock_guard guard(asideMutex_);
    size_t posted = 0;
    while (posted < aside_.size() && poster_.notify(aside_[posted].code, aside_[posted].param) != 0) {
        handedBack_.push_back(aside_[posted].param);
        ++posted;
    }
    // Posting stops at the first refusal, and just the posted front part is dropped: with three
    // events and the third refused, that one stays first in line for the next call.
    aside_.erase(aside_.begin(), aside_.begin() + static_cast<std::ptrdiff_t>(posted));
}

// Each look reads the screen first and hands the events set aside back
// after it: under a hold the answer is the screen before them.
int32_t AppDemo::topDialogId() {
    const int32_t id = topDialogId_;
    handBack();
    return id;
}

DemoScreens::Origin AppDemo::pointerOrigin() {
    const Origin origin{originX_, originY_, halve_, screenWidth_, screenHeight_};
    handBack();
    return origin;
}

uint32_t AppDemo::eventsTaken() {
    const uint32_t taken = eventsTaken_;
    handBack();
    return taken;
}

}  // namespace korvel
