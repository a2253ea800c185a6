// The program's window over SDL2: a streaming RGB565 texture updated per
// copied rectangle and drawn turned by the display's orientation (or, on the
// bitmap path, the frame turned through a memory surface and blitted onto
// the window's own surface). SDL's own key repeat is dropped; the toolkit
// repeats keys itself. Touch arrives as SDL's mouse events.
#pragma once

#include "platform/ScreenOrientation.h"
#include "platform/ScreenWindow.h"

#include <SDL.h>

#include <vector>

namespace korvel::platform {

class SdlScreenWindow : public ScreenWindow {
public:
    SdlScreenWindow() = default;
    ~SdlScreenWindow() override;

    bool open(const std::string& title, int width, int height, std::string& error, bool bitmapPath);
    bool present(const uint16_t* frame, int frameWidth, int frameHeight, int x, int y, int w, int h) override;
    void pumpEvents(ScreenWindowListener& listener) override;
    int width() const override { return sidesSwapped(orientation_) ? height_ : width_; }
    int height() const override { return sidesSwapped(orientation_) ? width_ : height_; }
    void setOrientation(int orientation) override { orientation_ = orientation; }
    int orientation() const override { return orientation_; }
    // A point of the window as a point of the turned frame, packed.
    intptr_t framePoint(int x, int y) const;

    // The program's key code of an SDL key, 0 for keys it does not use.
    static int keyCode(SDL_Keycode key);

private:
    bool ensureTexture(int width, int height);
    bool presentOnRenderer(const uint16_t* frame, int frameWidth, int frameHeight, const SDL_Rect& area);
    bool presentOnSurface(const uint16_t* frame, int frameWidth, int frameHeight, const SDL_Rect& area);
    void onWindowEvent(const SDL_WindowEvent& event, ScreenWindowListener& listener);
    static void deliverText(const char* utf8, ScreenWindowListener& listener);

    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool pressed_ = false;
    int orientation_ = kUpright;
    bool bitmapPath_ = false;
    // The bitmap path's picture of the window, turned, in RGB565.
    std::vector<uint16_t> turnedPixels_;
};

}  // namespace korvel::platform
