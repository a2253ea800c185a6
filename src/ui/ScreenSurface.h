// The dialog stack shown in the program's window: the frame lives here,
// copies go to the window, and the window's input reaches the stack's
// entry points as live events. While the window is hidden nothing is
// painted; shown again, the top dialog is repainted at the window's size.
#pragma once

#include "platform/ScreenWindow.h"
#include "ui/DialogStack.h"

#include <memory>
#include <vector>

namespace korvel {

class ScreenSurface : public DialogStack, public platform::ScreenWindowListener {
public:
    ScreenSurface(std::unique_ptr<platform::ScreenWindow> window, std::string_view fontFolder);

    void recreateFrame() override;
    void allocateFrame() override;
    void releaseFrame() override;
    void copyToScreen(const Rect* rect, bool whole) override;

    // Turns the display a quarter turn further (0, 90, 180, 270 degrees,
    // then upright again) and lays the screen out at the turned size.
    void rotateDisplay();
    int orientation() const { return window_->orientation(); }

    // Hands the window's waiting input to the stack.
    void pumpInput() { window_->pumpEvents(*this); }
    bool closeRequested() const { return closeRequested_; }

    void onWindowEvent(int event, intptr_t param) override;
    void onWindowHidden() override { suspended = 1; }
    void onWindowShown(int width, int height) override;
    void onWindowClosed() override { closeRequested_ = true; }

private:
    std::unique_ptr<platform::ScreenWindow> window_;
    std::vector<uint16_t> pixels_;
    bool closeRequested_ = false;
};

}  // namespace korvel
