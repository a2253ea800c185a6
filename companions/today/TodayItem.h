// The launcher tile: one row of five icons (the program, home, favourites,
// the newest recent destination, the GPS status) that start the program or
// bring it to the front and ask it for a start action. Layout, hit test, key
// moves and actions are plain functions over one process-wide state, so the
// host that draws the tile and the tests drive the same code.
#pragma once

#include <cstdint>
#include <string>

namespace korvel::companions {

// The host's record of the item.
struct TodayListItem {
    bool enabled = true;
    uint32_t flags = 0;
    int32_t height = 0;
};

struct IconRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct TodayState {
    int selected = -1;
    bool hasSelection = false;
    int iconSize = 0;
    int gap = 0;
    int margin = 0;
    std::string programPath;
};

inline constexpr int kIconCount = 5;
inline constexpr int kVkLeft = 0x25, kVkRight = 0x27;
// The start actions posted to the program for icons 1 to 4.
inline constexpr uint32_t kIconActions[kIconCount] = {0, 1, 2, 3, 256};
// How often and how long a start waits for the program to answer.
inline constexpr int kStartWaits = 10;
inline constexpr int kStartWaitMs = 1000;

TodayState& todayState();

// The size query: fixes icon size, margin and gap for a screen of w x h with
// a scroll bar of thickness t and writes the item height into the record;
// false (nothing changed) when the size is known and the record has a height.
bool querySize(TodayListItem& item, int w, int h, int t);
// The rectangle of icon i; an empty one outside 0 to 4.
IconRect iconRect(int i);
// A press: selects the first icon under (x, y), or none.
void pressAt(int x, int y);
// A release: runs the selected icon's action, if any.
void release();
// A navigation key: true for left and right, which move the selection
// (wrapping), false for every other key.
bool navigate(int key);

// What an action needs of the device; the real one works on the shell socket
// and starts processes, tests give their own.
class ProgramShell {
public:
    virtual ~ProgramShell() = default;
    // Brings a running program to the front; false when none answers.
    virtual bool activate() = 0;
    // The program's executable, empty when it is not installed.
    virtual std::string findProgram() = 0;
    // Starts it with no arguments, without waiting.
    virtual bool startProgram(const std::string& path) = 0;
    // Hands the program a start action; false when none answers.
    virtual bool postAction(uint32_t action) = 0;
    virtual void sleepMs(int ms) = 0;
};

ProgramShell& deviceShell();
// Runs icon i's action: activates or starts the program, then (icons 1 to 4)
// waits for it and posts the start action. False when nothing could be done.
bool runAction(int icon, ProgramShell& shell);

}  // namespace korvel::companions
