/*
 * Writes a user session as text lines of delay, kind, two numbers and a remark. recordState() must
 * come first: it picks and empties the file, writes the header and starts the clock; until then,
 * and after recordEnd(), the other record calls return at once. A pen press or release goes
 * through recordPointer(), which passes it to recordKey() when the dialog knows a command or menu
 * index for the spot, and otherwise writes a relative position. Key and pen lines share one clock,
 * so each delay counts from the previous lap.
 */
#include "ui/input/MacroRecorder.h"

#include "core/events/DemoCommand.h"
#include "ui/PointerEvent.h"
#include "ui/UIDialog.h"
#include "ui/input/KeyNames.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korvel {
namespace {

// Fixed delays in milliseconds, for lines whose delay is not measured by the clock.
constexpr uint32_t kHeaderDelay = 50;
constexpr uint32_t kDialogDelay = 100;

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// Measures first, then prints into a string of that size. The first pass uses up its argument
// list, hence the copy. A formatting error or an empty result gives an empty string.
std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string text(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size() + 1, pattern, args);
    }
    va_end(args);
    return text;
}

// In these dialogs a tap is recorded as the index of the item hit instead of a pen position.
bool usesMenuIndexes(const UIDialog& dialog) {
    const char* base = dialog.getBaseClassName();
    return std::strcmp(base, "GridMenuDialog") == 0 || std::strcmp(base, "PaneMenu") == 0 ||
           std::strcmp(base, "OptionPane") == 0;
}

const char* stylusEventName(int kind) {
    switch (kind) {
        case kPointerPress:
            return "EEventStylusDown";
        case kPointerMove:
            return "EEventStylusMove";
        default:
            return "EEventStylusUp";
    }
}

}  // namespace

// Without a date and time the name is fixed, so a later recording in the same folder reuses that
// file. A stamp part such as "12:30" becomes "12_30".
std::string MacroRecorder::composeFileName(const std::string& folder, const std::optional<std::string>& dateTime) {
    if (!dateTime) {
        return folder + "/kdemo.txt";
    }
    std::string stamp = *dateTime;
    for (char& c : stamp) {
        // A "/" in the stamp would move the file out of the data folder.
        if (c == '-' || c == ':' || c == ' ' || c == '/') {
            c = '_';
        }
    }
    return folder + "/kdemo_" + stamp + ".txt";
}

void MacroRecorder::append(const std::string& line) const {
    if (fileName_.empty()) {
        return;
    }
    // Opened per line, so the file is complete whenever the program stops.
    std::FILE* file = std::fopen(fileName_.c_str(), "a+");
    if (file == nullptr) {
        return;
    }
    // The line goes in as an argument, not as the pattern: a "%" from a key or class name must not
    // be read as a format.
    std::fprintf(file, "%s", line.c_str());
    std::fclose(file);
}

// Numbers are padded to 14 places, the sign included: -1 becomes "-0000000000001". The text is
// right-aligned in 60 columns; a longer one widens the line and is not cut.
void MacroRecorder::writeOneText(uint32_t delay, int kind, int first, int second, const std::string& text) const {
    append(format("%014lu,%014d,%014d,%014d//%60s\n", (unsigned long)delay, kind, first, second, text.c_str()));
}

void MacroRecorder::writeTwoTexts(uint32_t delay, int kind, int first, int second, const std::string& a,
                                  const std::string& b) const {
    append(format("%014lu,%014d,%014d,%014d//%30s%30s\n", (unsigned long)delay, kind, first, second, a.c_str(),
                  b.c_str()));
}

uint32_t MacroRecorder::lapMs() {
    return uint32_t(clock_.lap() / 1000);
}

void MacroRecorder::recordState(MacroHost& host, const UIDialog* top) {
    host_ = &host;
    lastMovePoint_.reset();
    const std::string folder = host.dataFolder();
    fileName_ = folder.empty() ? std::string() : composeFileName(folder, host.currentDateTime());
    recording_ = !fileName_.empty();
    if (!recording_) {
        return;
    }
    // Empties a file left under the same name, since append() only adds to the end.
    if (std::FILE* file = std::fopen(fileName_.c_str(), "w")) {
        std::fclose(file);
    }
    // Bounds include their last pixel: left 0 and right 239 make a width of 240.
    const Rect bounds = top != nullptr ? top->bounds() : Rect{};
    const int width = top != nullptr ? bounds.right - bounds.left + 1 : 0;
    const int height = top != nullptr ? bounds.bottom - bounds.top + 1 : 0;
    writeOneText(0, 0, 0, 1, "[Demo File Version: 1]");
    writeOneText(0, 0, 0, 1, format("[Saved @ %4d x %4d]", width, height));
    writeTwoTexts(kHeaderDelay, kDemoCloseAllDialogs, kDemoCloseAllDialogs, 0, "EDemoCloseAllDialogs", "[Demo Start]");
    const MacroMapState map = host.mapState();
    const std::string initial = "[set initial values]";
    if (map.x != MacroMapState::kUnset && map.y != MacroMapState::kUnset) {
        writeTwoTexts(kHeaderDelay, kDemoSetMapStartPoint, map.x, map.y, "EDemoSetMapStartPoint", initial);
    }
    // The range is tested before the cast, because converting a float that does not fit an integer
    // is undefined. NaN fails the test too and gives 0; 2.7 gives 2.
    const int scale = map.scale > 0 && map.scale < 2147483647.0f ? int(uint32_t(map.scale)) : 0;
    writeTwoTexts(kHeaderDelay, kDemoSetMapScaleFactor, scale, 0, "EDemoSetMapScaleFactor", initial);
    writeTwoTexts(kHeaderDelay, kDemoSetMapAngle, map.angle, 0, "EDemoSetMapAngle", initial);
    writeTwoTexts(kHeaderDelay, kDemoSetMapElevation, map.elevation, 0, "EDemoSetMapElevation", initial);
    // Started last, so the first event's delay does not include writing the header.
    clock_.start();
}

void MacroRecorder::recordEnd() {
    if (!recording_) {
        return;
    }
    writeTwoTexts(0, kDemoCloseAllDialogs, 0, 0, "EDemoCloseAllDialogs", "[Demo End]");
    clock_.stop();
    recording_ = false;
}

// Takes no lap: the time before the dialog came up still counts in the next key or pen line.
void MacroRecorder::recordDialog(const UIDialog& dialog) {
    if (!recording_) {
        return;
    }
    const int id = dialog.getDialogId();
    append(format("%014d,%014d,%014d,%014d//%30s%30s\n", int(kDialogDelay), 0, id, 0, "Wait for dialog ",
                  format("'%s' [%2d]", dialog.getClassName(), id).c_str()));
}

void MacroRecorder::recordKey(int kind, int key, int extra) {
    if (!recording_) {
        return;
    }
    writeTwoTexts(lapMs(), kind, key, extra, kind == kEventKindKeyDown ? "EKorvelKeyDown" : "EKorvelKeyUp",
                  keyName(key));
}

void MacroRecorder::recordPointer(UIDialog& dialog, int kind, UIPoint point) {
    if (!recording_) {
        return;
    }
    const bool pressOrRelease = kind == kPointerPress || kind == kPointerRelease;
    const int keyKind = kind == kPointerPress ? kEventKindKeyDown : kEventKindKeyUp;
    if (pressOrRelease) {
        // Commands come before positions, as they do not depend on where the dialog lies. A press
        // left out here takes no lap, so its time passes to the next line.
        const int command = dialog.commandAt(point);
        if (command == kCommandNotRecorded) {
            return;
        }
        if (command != 0) {
            recordKey(keyKind, command, -1);
            return;
        }
        if (usesMenuIndexes(dialog)) {
            const int index = dialog.commandIndexAt(point);
            if (index != -1) {
                // Key 1 stands for the tap and the third number carries the item's index. An index
                // of -1 means no item was hit, and the pen position is written instead.
                recordKey(keyKind, 1, index);
                return;
            }
        }
    }
    const bool onMap = dialog.recordsPenAtMapCursor();
    if (kind == kPointerMove && onMap) {
        // An unset last point equals no point, so the first move of a recording gets through.
        // Repeats return before the lap, which leaves their time to the next line.
        if (lastMovePoint_ == point) {
            return;
        }
        lastMovePoint_ = point;
    }
    const uint32_t delay = lapMs();
    const Rect& b = dialog.bounds();
    const UIPoint centre{(b.left + b.right) >> 1, (b.top + b.bottom) >> 1};
    // The limit holds per axis and is measured from the centre, even when the map cursor is the
    // reference. With the centre at 119, x = 207 is 88 away and kept, 208 is dropped. Presses and
    // releases have no limit.
    if (kind == kPointerMove &&
        (std::abs(point.x - centre.x) > kMoveReach || std::abs(point.y - centre.y) > kMoveReach)) {
        return;
    }
    const UIPoint reference = onMap && host_ != nullptr ? host_->mapCursor() : centre;
    writeOneText(delay, kind, point.x - reference.x, point.y - reference.y, stylusEventName(kind));
}

}  // namespace korvel
