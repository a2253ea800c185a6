// Writes what the user does into a UI macro file of the data folder, which
// the demo player replays later: one line per key, pen or dialog change,
// with commands and menu indexes in place of taps where the dialog offers
// them, and pen positions relative to the dialog's centre or the map cursor.
#pragma once

#include "core/threading/Stopwatch.h"
#include "ui/Rect.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class UIDialog;

// The map as the recording starts.
struct MacroMapState {
    static constexpr int32_t kUnset = 0x7FFFFFFF;
    int32_t x = kUnset;  // world units
    int32_t y = kUnset;
    float scale = 0;
    int32_t angle = 0;
    int32_t elevation = 0;
};

// What the recorder asks of the application.
class MacroHost {
public:
    virtual ~MacroHost() = default;
    virtual std::string dataFolder() = 0;
    // The database's current date and time, none when it cannot answer.
    virtual std::optional<std::string> currentDateTime() = 0;
    virtual MacroMapState mapState() = 0;
    // The map view's cursor, the reference of pen positions on the map screen.
    virtual UIPoint mapCursor() = 0;
};

class MacroRecorder {
public:
    // Moves farther than this from the dialog's centre are not recorded.
    static constexpr int kMoveReach = 88;
    static constexpr int kCommandNotRecorded = 27;

    // Starts a recording: composes the file name, writes the header with
    // the top dialog's size and the map state, and starts the clock. An
    // empty data folder records nothing.
    void recordState(MacroHost& host, const UIDialog* top);
    // Appends the end line; the recording is over.
    void recordEnd();
    void recordDialog(const UIDialog& dialog);
    // kind 2 press, 1 release; extra -1 for a real key, else a menu index.
    void recordKey(int kind, int key, int extra);
    // kind 4 down, 5 move, 3 up.
    void recordPointer(UIDialog& dialog, int kind, UIPoint point);
    void restartClock() { clock_.lap(); }

    bool isRecording() const { return recording_; }
    const std::string& fileName() const { return fileName_; }

    // "kdemo.txt", or "kdemo_<date and time>.txt" with "-", ":", " " and
    // "/" as "_", in the folder.
    static std::string composeFileName(const std::string& folder, const std::optional<std::string>& dateTime);

private:
    void append(const std::string& line) const;
    void writeOneText(uint32_t delay, int kind, int first, int second, const std::string& text) const;
    void writeTwoTexts(uint32_t delay, int kind, int first, int second, const std::string& a,
                       const std::string& b) const;
    uint32_t lapMs();

    bool recording_ = false;
    std::string fileName_;
    MacroHost* host_ = nullptr;
    Stopwatch clock_;
    std::optional<UIPoint> lastMovePoint_;
};

}  // namespace korvel
