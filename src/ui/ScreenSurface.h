// The dialog stack shown in the program's window: the frame lives here,
// copies go to the window, and the window's input reaches the stack's
// entry points as live events. While the window is hidden nothing is
// painted; shown again, the top dialog is repainted at the window's size.
#pragma once

#include "platform/ScreenWindow.h"
#include "ui/DialogStack.h"

#include <functional>
#include <memory>
#include <vector>

namespace korvel {

class ScreenSurface : public DialogStack, public platform::ScreenWindowListener {
public:
    ScreenSurface(std::unique_ptr<platform::ScreenWindow> window, std::string_view fontFolder, StackHost& host);

    void recreateFrame() override;
    void allocateFrame() override;
    void releaseFrame() override;
    void copyToScreen(const Rect* rect, bool whole) override;

    // Turns the display a quarter turn further (0, 90, 180, 270 degrees,
    // then upright again) and lays the screen out at the turned size.
    void rotateDisplay();
    int orientation() const { return window_->orientation(); }
    // Gives the screen up (hold state 1: nothing is copied) and takes it
    // back (repainted whole), as when another program comes to the front.
    void releaseScreen() { suspended = 1; }
    // The screensaver: a black window until unblank copies the frame again.
    void blank();
    void unblank();
    void reacquireScreen();
    void raiseWindow() { window_->raise(); }

    // Turns the window's virtual keys into key commands (the device's key
    // bindings; the raw key -1 ends a pending sequence). Without one, the
    // default commands of the keys.
    void setKeyMapper(std::function<int32_t(int32_t)> mapper) { keyMapper_ = std::move(mapper); }
    // Runs a key command: 24 turns the display, 23 and 25 give the display
    // to the other windows, 22 (the telephone) does nothing, other commands
    // below 32 are key presses.
    void runKeyCommand(int32_t command);

    // Hands the window's waiting input to the stack.
    void pumpInput() { window_->pumpEvents(*this); }
    bool closeRequested() const { return closeRequested_; }
    // How many copies reached the window so far.
    uint64_t framesPresented() const { return framesPresented_; }

    void onWindowEvent(int event, intptr_t param) override;
    void onWindowHidden() override { suspended = 1; }
    void onWindowShown(int width, int height) override;
    void onWindowClosed() override { closeRequested_ = true; }

private:
    std::unique_ptr<platform::ScreenWindow> window_;
    int32_t mapKey(int32_t rawKey);

    std::vector<uint16_t> pixels_;
    std::function<int32_t(int32_t)> keyMapper_;
    // The command of the key held down, released with it.
    int32_t lastKeyCommand_ = 0;
    bool closeRequested_ = false;
    uint64_t framesPresented_ = 0;
};

}  // namespace korvel
