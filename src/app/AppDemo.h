// The program's demonstration: the demo player that replays a demo script
// (a macro file of the data folder, or the demo section of the current
// country's map) as user-interface events, and what it asks of the screens.
// The player reads the top dialog and where pointer values count from on
// its own thread; the user-interface thread notes both after every event,
// so the player reads a copy instead of the live dialog stack.
#pragma once

#include "core/events/AppEvents.h"
#include "navigation/gpslog/DemoPlayer.h"
#include "ui/input/MacroRecorder.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace korvel {

class AppEnvironment;
struct MapsWing;
struct ScreensWing;
struct StoresWing;

// The main window the player posts to (made before the demo), the data
// folder, the dialog stack and the map screen, the registry, the database's
// clock, what notes that a recording starts (true) or ends, and what frees
// an event's parameter that is never handled.
struct DemoPorts {
    platform::MessageSink* mainWindow;
    const AppEnvironment& environment;
    const ScreensWing& screens;
    const MapsWing& maps;
    const StoresWing& stores;
    std::function<void(bool recording)> noteRecording;
    std::function<void(int code, intptr_t param)> discard;
};

// It also records UI macros, which the player replays later: the settings
// start and stop a recording with events 53 and 54.
class AppDemo : public DemoScreens, public MacroHost {
public:
    // The map a recording starts on: the middle of the country's map at
    // this scale, north up and flat.
    static constexpr float kMacroStartScale = 16.0f;

    explicit AppDemo(const DemoPorts& ports);
    ~AppDemo() override;

    // Event 53: the screens close to the map, which shows the current
    // country's map; a playing demo stops and the recording starts there.
    void startRecording();
    // Event 54: the recording ends with its end line.
    void stopRecording();

    // MacroHost.
    std::string dataFolder() override;
    std::optional<std::string> currentDateTime() override;
    MacroMapState mapState() override;
    UIPoint mapCursor() override;

    DemoPlayer& player() { return *player_; }
    bool playing() const { return player_->state() != DemoPlayer::kIdle; }
    // Notes the top dialog and the pointer origin (user-interface thread).
    void noteScreen();
    // Counts the player's events once handled, after the screen they left
    // was noted.
    void noteTaken(int code);

    // A hold on the handling of the player's events, for the program's
    // scripted runs: while held, each event the player posts is set aside
    // until the player next looks at the screen (its top dialog, a tap's
    // origin or the count of events taken), and that look answers the
    // screen as it was before them, as a busy user-interface thread would.
    // Let go, the events set aside are handled in their order.
    void holdEvents(bool held);
    // Whether the user-interface thread sets this event aside instead of
    // handling it now (it comes back through the queue).
    bool setsAside(int code, intptr_t param);

    // DemoScreens, read on the player's thread.
    int32_t topDialogId() override;
    Origin pointerOrigin() override;
    uint32_t eventsTaken() override;

private:
    DemoPorts ports_;
    AppEventPoster poster_;
    std::unique_ptr<DemoPlayer> player_;
    std::atomic<int32_t> topDialogId_{0};
    std::atomic<int32_t> originX_{0};
    std::atomic<int32_t> originY_{0};
    std::atomic<bool> halve_{false};
    std::atomic<int32_t> screenWidth_{0};
    std::atomic<int32_t> screenHeight_{0};
    std::atomic<uint32_t> eventsTaken_{0};

    struct AsideEvent {
        int code;
        intptr_t param;
    };
    // Posts the events set aside again, in their order.
    void handBack();
    std::mutex asideMutex_;
    bool held_ = false;
    std::vector<AsideEvent> aside_;
    // The parameters of events handed back and not yet seen again.
    std::vector<intptr_t> handedBack_;
};

}  // namespace korvel
