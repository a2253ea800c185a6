// The program's window over SDL2: a streaming RGB565 texture updated per
// copied rectangle. SDL's own key repeat is dropped; the toolkit repeats
// keys itself. Touch arrives as SDL's mouse events.
#pragma once

#include "platform/ScreenWindow.h"

#include <SDL.h>

namespace korvel::platform {

class SdlScreenWindow : public ScreenWindow {
public:
    SdlScreenWindow() = default;
    ~SdlScreenWindow() override;

    bool open(const std::string& title, int width, int height, std::string& error);
    bool present(const uint16_t* frame, int frameWidth, int frameHeight, int x, int y, int w, int h) override;
    void pumpEvents(ScreenWindowListener& listener) override;
    int width() const override { return width_; }
    int height() const override { return height_; }

    // The program's key code of an SDL key, 0 for keys it does not use.
    static int keyCode(SDL_Keycode key);

private:
    bool ensureTexture(int width, int height);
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
};

}  // namespace korvel::platform
