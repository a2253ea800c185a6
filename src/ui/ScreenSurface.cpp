/*
 * Joins a dialog stack to a window in both directions. The stack draws into a 16-bit frame held in
 * memory, and copyToScreen hands areas of it to the window. Window events come back the other way:
 * keys are first mapped to commands, while characters and pointer events go straight to the
 * stack's handlers. The suspended state gates the outgoing path, so whatever shows the screen
 * again has to clear it before copying.
 */
#include "ui/ScreenSurface.h"

#include <vector>

#include "platform/KeyBindings.h"
#include "platform/ScreenOrientation.h"
#include "ui/UIDialog.h"

namespace korvel {

ScreenSurface::ScreenSurface(std::unique_ptr<platform::ScreenWindow> window, std::string_view fontFolder,
                             StackHost& host)
    : DialogStack(fontFolder, host), window_(std::move(window)) {}

void ScreenSurface::recreateFrame() {
    releaseFrame();
    allocateFrame();
}

void ScreenSurface::allocateFrame() {
    pixels_.assign(size_t(screenWidth()) * screenHeight(), 0);
    // The stack draws through this raw pointer, so it must be set again whenever the vector's
    // storage changes.
    frame = pixels_.data();
}

void ScreenSurface::releaseFrame() {
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
    std::vector<uint16_t>().swap(pixels_);
    frame = nullptr;
}

void ScreenSurface::copyToScreen(const Rect* rect, bool whole) {
    if (suspended != 0 || frame == nullptr) {
        return;
    }
    // Bounds are inclusive, hence the + 1 below: left 10 and right 19 present 10 columns.
    const Rect area = (rect == nullptr || whole) ? screenRect() : *rect;
    if (window_->present(frame, screenWidth(), screenHeight(), area.left, area.top, area.right - area.left + 1,
                         area.bottom - area.top + 1)) {
        ++framesPresented_;
    }
}

void ScreenSurface::blank() {
    if (suspended != 0 || frame == nullptr) {
        return;
    }
    // Black comes from a separate buffer, so the frame keeps its pixels for unblank to copy back.
    const std::vector<uint16_t> black(size_t(screenWidth()) * size_t(screenHeight()), 0);
    window_->present(black.data(), screenWidth(), screenHeight(), 0, 0, screenWidth(), screenHeight());
    // Set last, so that later paints cannot cover the black.
    suspended = 1;
}

void ScreenSurface::unblank() {
    // Must come first, as copyToScreen returns at once while suspended.
    suspended = 0;
    copyToScreen(nullptr, true);
}

void ScreenSurface::rotateDisplay() {
    window_->setOrientation(platform::nextQuarterTurn(window_->orientation()));
    // The size is read after the turn, so the layout gets the turned width and height.
    onWindowShown(window_->width(), window_->height());
    flush();
}

int32_t ScreenSurface::mapKey(int32_t rawKey) {
    if (keyMapper_) {
        return keyMapper_(rawKey);
    }
    return rawKey == platform::KeyBindings::kFlushKey ? 0 : platform::KeyBindings::defaultCommand(rawKey);
}

void ScreenSurface::runKeyCommand(int32_t command) {
    constexpr int32_t kPickCall = 22;
    constexpr int32_t kRotateScreen = 24;
    constexpr int32_t kEndCall = 23;
    constexpr int32_t kSystemMenu = 25;
    constexpr int32_t kFirstNonKey = 32;
    if (command == kRotateScreen) {
        rotateDisplay();
    } else if (command == kEndCall || command == kSystemMenu) {
        window_->lower();
    } else if (command != 0 && command != kPickCall && command < kFirstNonKey) {
        // No telephone here: the call key starts nothing.
        onKeyDown(command, true, -1);
    }
}

void ScreenSurface::reacquireScreen() {
    if (suspended == 0) {
        return;
    }
    onWindowShown(window_->width(), window_->height());
    flush();
}

void ScreenSurface::onWindowEvent(int event, intptr_t param) {
    const UIPoint point{platform::unpackX(param), platform::unpackY(param)};
    switch (event) {
        case platform::kWindowKeyDown:
            if (const int32_t command = mapKey(int32_t(param)); command != 0) {
                lastKeyCommand_ = command;
                runKeyCommand(command);
            }
            break;
        case platform::kWindowKeyUp:
            // A key release first ends any sequence the mapper is holding, which may yield a
            // command of its own. Only when it yields 0, as the default mapping does, is the
            // remembered key released.
            if (const int32_t command = mapKey(platform::KeyBindings::kFlushKey); command != 0) {
                lastKeyCommand_ = command;
                runKeyCommand(command);
            } else if (lastKeyCommand_ != 0) {
                onKeyUp(lastKeyCommand_, true, -1);
                lastKeyCommand_ = 0;
            }
            break;
        case platform::kWindowCharacter:
            // One character event stands for a whole key press, so down and up are sent together.
            onKeyDown(int(param), true, -1);
            onKeyUp(int(param), true, -1);
            break;
        case platform::kWindowPointerDown:
            onPointerDown(point, true);
            break;
        case platform::kWindowPointerUp:
            onPointerRelease(point, true);
            break;
        case platform::kWindowPointerMove:
            onPointerMove(point, true);
            break;
        default:
            break;
    }
}

void ScreenSurface::onWindowShown(int width, int height) {
    onScreenResized(width, height);
    suspended = 0;
    // The stack may hold no dialog yet.
    if (top() != nullptr) {
        top()->invalidate();
    }
}

}  // namespace korvel
