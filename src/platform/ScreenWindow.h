// The program's window on the device: shows the RGB565 frame and turns pen
// and key input into the application events 1 to 5 (key down, key up,
// pointer down, pointer up, pointer move). Keys arrive as the program's key
// codes, typed text as key down/up pairs of its characters, and points
// packed as x in the low and y in the high 16 bits.
#pragma once

#include "platform/WindowEvents.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvel::platform {

// Told about input and about the window being hidden or shown again.
class ScreenWindowListener {
public:
    virtual ~ScreenWindowListener() = default;
    virtual void onWindowEvent(int event, intptr_t param) = 0;
    // The window was hidden or minimised: nothing is shown until it returns.
    virtual void onWindowHidden() = 0;
    // The window is shown again (or resized) at this size.
    virtual void onWindowShown(int width, int height) = 0;
    virtual void onWindowClosed() = 0;
};

class ScreenWindow {
public:
    virtual ~ScreenWindow() = default;

    // Opens the window; null with the reason in error when it cannot. The
    // bitmap path copies frames onto the window's own surface instead of
    // through a renderer.
    static std::unique_ptr<ScreenWindow> open(const std::string& title, int width, int height, std::string& error,
                                              bool bitmapPath = false);

    // Copies the rectangle [x, y, x + w) x [y, y + h) of a frame of
    // frameWidth x frameHeight pixels to the display.
    virtual bool present(const uint16_t* frame, int frameWidth, int frameHeight, int x, int y, int w, int h) = 0;
    // Hands every waiting window event to the listener.
    virtual void pumpEvents(ScreenWindowListener& listener) = 0;
    // The size the program draws at: the window's, with the sides traded
    // while the display is turned a quarter or three quarters.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The display's turn (platform/ScreenOrientation.h); frames are shown
    // turned by it and pointer positions are turned back.
    virtual void setOrientation(int orientation) = 0;
    virtual int orientation() const = 0;
};

}  // namespace korvel::platform
