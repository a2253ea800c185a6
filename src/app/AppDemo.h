// The program's demonstration: the demo player that replays a demo script
// (a macro file of the data folder, or the demo section of the current
// country's map) as user-interface events, and what it asks of the screens.
// The player reads the top dialog and where pointer values count from on
// its own thread; the user-interface thread notes both after every event,
// so the player reads a copy instead of the live dialog stack.
#pragma once

#include "core/events/AppEvents.h"
#include "navigation/gpslog/DemoPlayer.h"

#include <atomic>
#include <memory>

namespace korvel {

class Application;

class AppDemo : public DemoScreens {
public:
    explicit AppDemo(Application& app);
    ~AppDemo() override;

    DemoPlayer& player() { return *player_; }
    bool playing() const { return player_->state() != DemoPlayer::kIdle; }
    // Notes the top dialog and the pointer origin (user-interface thread).
    void noteScreen();

    // DemoScreens, read on the player's thread.
    int32_t topDialogId() override { return topDialogId_; }
    Origin pointerOrigin() override;

private:
    Application& app_;
    AppEventPoster poster_;
    std::unique_ptr<DemoPlayer> player_;
    std::atomic<int32_t> topDialogId_{0};
    std::atomic<int32_t> originX_{0};
    std::atomic<int32_t> originY_{0};
    std::atomic<bool> halve_{false};
};

}  // namespace korvel
