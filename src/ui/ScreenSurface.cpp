#include "ui/ScreenSurface.h"

#include "platform/ScreenOrientation.h"
#include "ui/UIDialog.h"

namespace korvel {

ScreenSurface::ScreenSurface(std::unique_ptr<platform::ScreenWindow> window, std::string_view fontFolder)
    : DialogStack(fontFolder), window_(std::move(window)) {}

void ScreenSurface::recreateFrame() {
    releaseFrame();
    allocateFrame();
}

void ScreenSurface::allocateFrame() {
    pixels_.assign(size_t(screenWidth()) * screenHeight(), 0);
    frame = pixels_.data();
}

void ScreenSurface::releaseFrame() {
    std::vector<uint16_t>().swap(pixels_);
    frame = nullptr;
}

void ScreenSurface::copyToScreen(const Rect* rect, bool whole) {
    if (suspended != 0 || frame == nullptr) {
        return;
    }
    const Rect area = (rect == nullptr || whole) ? screenRect() : *rect;
    window_->present(frame, screenWidth(), screenHeight(), area.left, area.top, area.right - area.left + 1,
                     area.bottom - area.top + 1);
}

void ScreenSurface::rotateDisplay() {
    window_->setOrientation(platform::nextQuarterTurn(window_->orientation()));
    onWindowShown(window_->width(), window_->height());
    flush();
}

void ScreenSurface::onWindowEvent(int event, intptr_t param) {
    const UIPoint point{platform::unpackX(param), platform::unpackY(param)};
    switch (event) {
        case platform::kWindowKeyDown:
            onKeyDown(int(param), true, -1);
            break;
        case platform::kWindowKeyUp:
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
    if (top() != nullptr) {
        top()->invalidate();
    }
}

}  // namespace korvel
