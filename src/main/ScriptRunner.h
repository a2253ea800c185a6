// Runs a script of screen commands against the program, one command a
// line, once the start has completed:
//   wait MS | tap X Y | drag X1 Y1 X2 Y2 | key NAME | type "TEXT" |
//   command ID | row "TEXT" | expect-dialog NAME | expect-title "TEXT" |
//   expect-keyboard LAYOUT | print-dialog | pixel X Y |
//   shot FILE.png | gps FILE [TIMES] | wait-fix MS | wait-follow MS |
//   wait-frame MS | wait-landmarks MS | wait-settled MS | wait-search MS |
//   wait-traffic MS |
//   speak NAME | card away |
//   card back | search hold | search release | connection hold |
//   connection release | answer hold | answer release | network hold |
//   network release | replay hold | replay release | wait-answered MS | wait-heard MS | open NAME |
//   wait-dialog NAME MS | wait-rows MS | wait-row "TEXT" ["SECOND"] MS | demo FILE |
//   wait-demo MS | wait-list MS | wait-prompts N MS | wait-front MS |
//   drive hold SECONDS | expect-idle MS |
//   quit | stay
// `drag X1 Y1 X2 Y2` presses at the first point and moves the pen to the
// second in 8 steps over 240 ms before it releases it there, as a hand
// draws a stroke: a stroke that takes no time is no swipe, and a fast
// build would draw one otherwise (the script goes on after the release).
// `wait-fix MS` waits until the position source has a fix, at most MS
// milliseconds (a fed recording's first fix comes late on a busy machine);
// `wait-follow MS` until the map's last frame, begun after the fix was seen,
// shows the car, so that a tap on the followed map lands near the car; `wait-frame MS` until the map
// screen has drawn its first frame (a shot of the start shows the map);
// `wait-landmarks MS` until it has drawn a frame with 3D landmarks over the
// map (the first frames go without them while the GL context is made).
// `wait-settled MS` until the map screen shows the view last asked for at
// full quality: no frame is queued or drawn, none is still to come, and the
// pane took the last one (a shot after a key shows what the key did).
// `wait-search MS` until the search screen on top has ended its last search
// and shows its results. `wait-traffic MS` until the route finder's traffic
// table holds the events a feed handed over.
// `expect-title "TEXT"` fails unless the top screen's header shows TEXT.
// `pixel X Y` prints `pixel X Y VALUE`, the RGB565 value (four hex digits)
// of that pixel of the screen as a shot would show it.
// `expect-keyboard LAYOUT` fails unless the on-screen keyboard shows that
// key set ("letters", "digits", ...; "closed" when it is not open).
// `wait-dialog NAME MS` waits until the screen of that class name is on top,
// at most MS milliseconds (the answer of a web service, an import);
// `wait-row "TEXT" ["SECOND"] MS` until a visible row starts with TEXT (and
// its second line with SECOND); `wait-list MS` until the community browser
// shows the service's answer to its last filter, country or tab;
// `wait-prompts N MS` until the program has said or played N prompts since
// it started and its voice is silent; `wait-front MS` until another start
// of the program asked this one to come to the front.
// `speak NAME` says the instruction NAME ("turn_left") in the current voice
// as guidance does and waits until it has been played. `card away` renames
// the installed data's folder as a pulled card would take it, `card back`
// renames it back. `search hold` keeps the map search from starting its
// next searches until `search release` (a screen's state before its first
// result can be checked); `connection hold` keeps the data connection's
// attempts waiting behind their "Connecting..." notice until
// `connection release` (the notice can be cancelled however slow the
// machine is); `answer hold` keeps an attempt that met its answer from
// telling it until `answer release`, and `wait-answered MS` waits until one
// does so (the notice still shows: a cancel comes after the answer),
// `wait-heard MS` until the program has heard the answer of every attempt;
// `network hold` takes the device's network (its default route) away until
// `network release`. `replay hold` sets each event the demo player posts
// aside until the player next looks at the screen, which it then sees as
// it was before them (the program's busiest case), until `replay release`.
// `open NAME` shows the screen of that class name as the
// program's menus open it (the favourites screens: see ProgramFavourites).
// `demo FILE` plays the demo script FILE of the data folder as the program's
// demonstration (its events replayed as input), `wait-demo MS` waits until
// the demonstration has ended, at most MS milliseconds.
// `expect-idle MS` waits MS milliseconds and fails when the window was
// given a frame meanwhile (a screen with nothing changing draws nothing).
// `drive hold SECONDS` stops the fed recording once SECONDS of it are
// driven (at once when they are): no reading comes after that until a
// later `drive hold` moves the stop, so that a tap lands where the car
// stands at that moment however busy the machine is (`wait-drive SECONDS
// MS` waits until it stands there).
// `stay` ends the script and leaves the program to its user (in a window,
// until it is closed). `gps FILE TIMES` plays an NMEA recording TIMES (1 to 50) times faster
// than it was recorded. Blank lines and lines starting with '#' are skipped. A failing line
// prints "script: line N: REASON" and ends the run with exit code 1.
// When the program starts itself again (after a program update), the script
// goes on in the new program at the line it had reached, a wait that was
// running taken up anew.
#pragma once

#include "main/ScreenDriver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class ScriptRunner {
public:
    using Clock = std::chrono::steady_clock;
    // Feeds a GPS recording as the position source, `speed` times faster
    // than recorded; false with a reason.
    using GpsFeeder = std::function<bool(const std::string& path, uint32_t speed, std::string& reason)>;

    // Reads the script; false with the reason when it cannot be read.
    bool load(const std::string& path, std::string& error);
    void setGpsFeeder(GpsFeeder feeder) { gpsFeeder_ = std::move(feeder); }
    // Says an instruction in the current voice; false with a reason.
    using Speaker = std::function<bool(const std::string& name, std::string& reason)>;
    void setSpeaker(Speaker speaker) { speaker_ = std::move(speaker); }
    // Takes the card away (true) or brings it back; false with a reason.
    using CardMover = std::function<bool(bool away, std::string& reason)>;
    void setCardMover(CardMover mover) { cardMover_ = std::move(mover); }
    // Holds a worker before its next job (true) or lets it go; false with
    // a reason. "search" is the map search, "route" the route finder,
    // "jobs" the boot thread's jobs (a feed's import), "connection" the data
    // connection's attempts, "replay" the handling of the demo player's
    // events: `NAME hold` and `NAME release` in a script.
    using Holder = std::function<bool(bool held, std::string& reason)>;
    void setHolder(const std::string& worker, Holder holder) { holders_[worker] = std::move(holder); }
    // Shows a screen by its class name; false with a reason.
    using Opener = std::function<bool(const std::string& name, std::string& reason)>;
    void setOpener(Opener opener) { opener_ = std::move(opener); }
    // Starts the demonstration with a demo script; false with a reason.
    using DemoStarter = std::function<bool(const std::string& file, std::string& reason)>;
    void setDemoStarter(DemoStarter starter) { demoStarter_ = std::move(starter); }
    // What the program has stored, as one text that changes with it (the
    // walk through a menu compares it).
    using StoredState = std::function<std::string()>;
    void setStoredState(StoredState state) { storedState_ = std::move(state); }
    // Waits, before the walk chooses its next item, until what the last
    // choice started has ended (a route menu declines while a route is
    // computed), so that the walk tells the same on a fast or a busy machine.
    void setWalkSettle(std::function<void()> settle) { walkSettle_ = std::move(settle); }
    // The user database's answer to a query (its first cell), for a wait
    // until something is stored.
    using StoredAnswer = std::function<std::string(const std::string& query)>;
    void setStoredAnswer(StoredAnswer answer) { storedAnswer_ = std::move(answer); }
    // A state the script can wait for: "fix" (the position source has a
    // fix), "follow" (the map shows the car), "away" (it does not: the user
    // moved it off the car), "front" (another start asked for the
    // front), "frame" (the map has drawn a
    // frame), "settled" (the map shows the view asked for, at full
    // quality), "search" (the search screen shows its results), "route" (a route is computed and followed), "routing"
    // (the route finder computes), "demo" (no demonstration runs) or "list" (the community browser's list answers its
    // last request).
    using Condition = std::function<bool()>;
    // The number of frames the window was given so far.
    using FrameCounter = std::function<uint64_t()>;
    void setFrameCounter(FrameCounter counter) { frameCounter_ = std::move(counter); }
    // The seconds driven of the recording fed last (a reading a second):
    // the drive's own clock, which stands still while the program is busy.
    using DriveClock = std::function<uint32_t()>;
    void setDriveClock(DriveClock clock) { driveClock_ = std::move(clock); }
    // Stops the fed recording once the seconds are driven; false with a
    // reason.
    using DriveStopper = std::function<bool(uint32_t seconds, std::string& reason)>;
    void setDriveStopper(DriveStopper stopper) { driveStopper_ = std::move(stopper); }
    // The number of prompts said or played so far.
    using PromptCounter = std::function<uint64_t()>;
    void setPromptCounter(PromptCounter counter) { promptCounter_ = std::move(counter); }
    void setCondition(const std::string& name, Condition check) { conditions_[name] = std::move(check); }

    // Runs the commands due now. Answers the exit code once the script has
    // ended (quit, a failure, or its last line), nothing while it goes on.
    std::optional<int> step(ScreenDriver& driver, std::FILE* out);
    // How long the script waits before its next command.
    std::chrono::milliseconds pause() const;
    // The program ended before the script did: a failure, unless the script
    // ran its last line and waits for nothing else than that end
    // (`wait-end MS`, or a plain wait).
    std::optional<int> programEnded(std::FILE* out);
    // The line a restarted program goes on at (0 is the first), and where
    // this run starts.
    size_t resumeLine() const { return awaited_.empty() ? next_ : next_ - 1; }
    void startAt(size_t line) { next_ = std::min(line, lines_.size()); }

private:
    std::optional<int> runLine(ScreenDriver& driver, const std::string& line, std::FILE* out);
    std::optional<int> fail(const std::string& reason, std::FILE* out);
    // While a wait for a condition runs: nothing, or the failure once its
    // time is up.
    std::optional<int> awaitCondition(ScreenDriver& driver, std::FILE* out);
    // An awaited condition of this prefix is the top dialog's class name.
    static constexpr std::string_view kDialogPrefix = "dialog ";

    std::vector<std::string> lines_;
    size_t next_ = 0;
    bool stayed_ = false;
    Clock::time_point resumeAt_{};
    GpsFeeder gpsFeeder_;
    Speaker speaker_;
    CardMover cardMover_;
    std::map<std::string, Holder> holders_;
    Opener opener_;
    DemoStarter demoStarter_;
    StoredState storedState_ = [] { return std::string(); };
    std::function<void()> walkSettle_ = [] {};
    StoredAnswer storedAnswer_;
    std::map<std::string, Condition> conditions_;
    FrameCounter frameCounter_;
    DriveClock driveClock_;
    DriveStopper driveStopper_;
    PromptCounter promptCounter_;
    // A drag under way: its ends and the moves made so far.
    struct Drag {
        int fromX = 0, fromY = 0, toX = 0, toY = 0;
        int moves = 0;
    };
    static constexpr int kDragMoves = 8;
    static constexpr std::chrono::milliseconds kDragMoveTime{30};
    // Makes the next move of the drag under way, and at its end the release.
    void moveDrag(ScreenDriver& driver);
    std::optional<Drag> drag_;
    // The frame count when an expect-idle began; empty when none runs.
    std::optional<uint64_t> idleFrom_;
    // The condition a wait-fix, wait-follow, wait-route, wait-rows or wait-demo waits
    // for; empty when none.
    std::string awaited_;
};

// Splits a script line into words; a word in double quotes may hold spaces
// (\" and \\ stand for themselves). False for an unterminated quote.
bool splitScriptLine(const std::string& line, std::vector<std::string>& words);

}  // namespace korvel
