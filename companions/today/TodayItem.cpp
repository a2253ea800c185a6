/*
 * Lays out the five icons, tracks which one is selected and carries out its action, all over the
 * one state that todayState() holds. querySize has to run first: iconRect builds its rectangles
 * from the icon size, margin and gap set there, and pressAt tests against those rectangles. A
 * press or navigation key sets the selection, release passes it to runAction, and runAction
 * reaches the program through a ProgramShell.
 */
#include "today/TodayItem.h"

#include "platform/DeviceLocations.h"
#include "platform/ProcessSpawn.h"
#include "platform/linux/ShellSocket.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace korvel::companions {

namespace {

bool smallScreenSide(int side) {
    return side == 240 || side == 320;
}

class DeviceShell : public ProgramShell {
public:
    bool activate() override { return send({platform::ShellFrameType::Activate, 0, {}, {}}); }
    std::string findProgram() override {
        const std::string path = platform::programFolder() + "/korvel";
        return access(path.c_str(), X_OK) == 0 ? path : std::string();
    }
    // True means only that the process was spawned; it may not answer yet, which is why runAction
    // repeats its post.
    bool startProgram(const std::string& path) override {
        const pid_t child = platform::spawnProgram(path, {}, false);
        if (child < 0) return false;
        platform::reapInBackground(child);
        return true;
    }
    bool postAction(uint32_t action) override { return send({platform::ShellFrameType::KorvelMsg, action, {}, {}}); }
    void sleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

private:
    static bool send(const platform::ShellFrame& frame) {
        return platform::sendShellFrame(platform::runFolder(), frame);
    }
};

// Brings the program forward, or starts it when it does not answer.
bool activateProgram(ProgramShell& shell) {
    if (shell.activate()) return true;
    const std::string path = shell.findProgram();
    if (path.empty()) return false;
    todayState().programPath = path;
    return shell.startProgram(path);
}

}  // namespace

TodayState& todayState() {
    static TodayState state;
    return state;
}

bool querySize(TodayListItem& item, int w, int h, int t) {
    TodayState& state = todayState();
    if (state.iconSize != 0 && item.height != 0) return false;
    const bool small = smallScreenSide(w) && smallScreenSide(h);
    state.margin = small ? 3 : 6;
    state.iconSize = small ? 32 : 64;
    item.height = small ? 38 : 76;
    // The shorter side gives both orientations the same gap; ten is a gap on either side of five
    // icons. For 240x320 with t = 13: (240 - 5 * 32 - 13) / 10 = 6.
    state.gap = (std::min(w, h) - kIconCount * state.iconSize - t) / 10;
    return true;
}

IconRect iconRect(int i) {
    if (i < 0 || i >= kIconCount) return {};
    const TodayState& state = todayState();
    IconRect rect;
    // With icon size 32 and gap 6 each cell is 44 wide: icon 1 covers x 44 to 87, and 88 already
    // belongs to icon 2.
    rect.left = i * (state.iconSize + 2 * state.gap);
    rect.right = rect.left + 2 * state.gap + state.iconSize;
    rect.bottom = state.iconSize + 2 * state.margin;
    return rect;
}

void pressAt(int x, int y) {
    TodayState& state = todayState();
    // Cleared first, so a press beside the icons leaves -1 and the release after it does nothing.
    state.selected = -1;
    for (int i = 0; i < kIconCount; ++i) {
        if (iconRect(i).contains(x, y)) {
            state.selected = i;
            return;
        }
    }
}

void release() {
    if (todayState().selected >= 0) runAction(todayState().selected, deviceShell());
}

bool navigate(int key) {
    TodayState& state = todayState();
    if (key == kVkLeft) {
        // From no selection (-1), left goes to icon 4 and right to icon 0.
        state.selected = state.selected <= 0 ? kIconCount - 1 : state.selected - 1;
    } else if (key == kVkRight) {
        state.selected = state.selected >= kIconCount - 1 ? 0 : state.selected + 1;
    } else {
        return false;
    }
    return true;
}

ProgramShell& deviceShell() {
    static DeviceShell shell;
    return shell;
}

bool runAction(int icon, ProgramShell& shell) {
    if (icon < 0 || icon >= kIconCount || !activateProgram(shell)) return false;
    if (icon == 0) return true;
    // The started program answers once its start is done; each try is a post.
    for (int wait = 0; wait <= kStartWaits; ++wait) {
        if (shell.postAction(kIconActions[icon])) return true;
        // No sleep follows the last try: at most 11 posts and ten seconds of waiting, which block
        // the caller.
        if (wait < kStartWaits) shell.sleepMs(kStartWaitMs);
    }
    return false;
}

}  // namespace korvel::companions
