// Replays a demo script: a timed sequence of user-interface events (keys,
// pointer presses and moves, demo commands for the map, waits for a given
// screen), from a text file of the data folder or from the demo section of a
// map. The player sleeps each event's delay on its own thread and hands the
// event to the user-interface thread as an application event.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/io/File.h"
#include "core/threading/Thread.h"

namespace korvel {

class AppEventPoster;
class MapFile;

// Records posted with the events; the receiver deletes them.
struct DemoCommandRecord {
    int32_t type;
    float first;
    float second;
};
struct ReplayKeyRecord {
    int32_t type;
    int32_t keyCode;
    int32_t value;
};
struct ReplayPointerRecord {
    int32_t type;
    int32_t x;
    int32_t y;
};

// What the player asks of the screens while it plays (read from its thread).
class DemoScreens {
public:
    virtual ~DemoScreens() = default;
    virtual int32_t topDialogId() = 0;
    // Where replayed pointer values count from: the map view's anchor on the
    // map screen (halve: the map pane halves pointer values), else the centre
    // of the top dialog's rectangle; and the screen's size, which holds every
    // replayed position (none known yet: 0, which holds them at 0, 0).
    struct Origin {
        int32_t x = 0;
        int32_t y = 0;
        bool halve = false;
        int32_t width = 0;
        int32_t height = 0;
    };
    virtual Origin pointerOrigin() = 0;
    // How many of the player's events the user-interface thread has handled:
    // what the two calls above answer is the screen those events left.
    virtual uint32_t eventsTaken() = 0;
};

struct DemoEvent {
    uint32_t delay = 0;
    int32_t type = 0;
    int32_t first = 0;
    int32_t second = 0;
};

class DemoPlayer : public Thread {
public:
    static constexpr size_t kStackSize = 8192;
    static constexpr int kPriorityCode = 4;
    static constexpr uint32_t kDemoSection = 0x500A;
    static constexpr uint32_t kDialogPollMs = 250;
    // How long the player waits for its events to be handled before it reads
    // the screen anyway: far above what a loaded machine needs, so that a
    // program that dropped them (it is ending) does not hold the player.
    static constexpr uint32_t kTakenBoundMs = 60000;
    static constexpr uint32_t kTakenPollMs = 10;
    enum State : int32_t { kIdle = 1, kReady = 2, kPlaying = 3, kStopRequested = 4 };

    DemoPlayer(std::string dataFolder, AppEventPoster* poster, DemoScreens* screens);
    ~DemoPlayer() override;

    // Plays a script file of the data folder; false when not idle or the
    // file cannot be opened.
    bool playFile(const std::string& name);
    // A map's demo section is replayed as real input, so it plays only while
    // the application is in its explicit demo mode.
    void setDemoMode(bool on) { demoMode_ = on; }
    bool playMapTrack(const MapFile& map);
    // Asks a playing script to end and waits at most 750 ms; true when the
    // player was idle.
    bool stopPlaying();
    State state() const { return state_; }

    void run() override;

    // One line of a text script: "delay,type,first,second//comment", each
    // number of at most 14 characters that fits 32 bits; false otherwise.
    static bool parseLine(std::string_view line, DemoEvent& event);
    // The screen position of a pointer event from the origin, held to the
    // screen: a script may name any value, and a position far off the
    // screen would overflow the map's projection.
    static ReplayPointerRecord replayedPointer(const DemoEvent& event, const DemoScreens::Origin& origin);

private:
    bool nextEvent(DemoEvent& event);
    bool nextTextEvent(DemoEvent& event);
    bool nextMapEvent(DemoEvent& event);
    void dispatch(const DemoEvent& event);
    void waitUntilTaken();
    void waitForDialog(int32_t id);
    bool sleepUnlessStopped(uint32_t milliseconds);
    void clearScript();
    template <typename Record>
    void post(int code, const Record& record);

    std::string dataFolder_;
    AppEventPoster* poster_;
    DemoScreens* screens_;
    std::unique_ptr<File> file_;
    std::vector<uint8_t> section_;
    bool fromMap_ = false;
    std::string lines_;
    size_t readPosition_ = 0;
    bool fileEnded_ = false;
    uint32_t length_ = 0;
    uint32_t position_ = 0;
    std::atomic<bool> demoMode_{false};
    uint32_t eventsPosted_ = 0;  // on the player's thread
    std::atomic<bool> stopAsked_{false};
    std::atomic<State> state_{kIdle};
};

}  // namespace korvel
