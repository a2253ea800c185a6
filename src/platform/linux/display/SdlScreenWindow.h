// The program's window over SDL2: a streaming RGB565 texture updated per
// copied rectangle and drawn turned by the display's orientation (or, on the
// bitmap path, the frame turned through a memory surface and blitted onto
// the window's own surface). The accelerated renderer is used only where a
// GPU draws it: headless (SDL's offscreen or dummy driver) or on a machine
// whose GL would run on the CPU, the bitmap path shows the frame without
// any GL context. SDL's own key repeat is dropped; the toolkit
// repeats keys itself; keys arrive as the device's virtual key codes and
// typed text as characters. Touch arrives as SDL's mouse events.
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

    // How frames reach the window: the renderer where a GPU draws it, else
    // the bitmap path (Chosen); or one of the two whatever the machine.
    enum class Path { Chosen, Renderer, Bitmap };

    bool open(const std::string& title, int width, int height, std::string& error, Path path);
    // Whether the frames go through SDL's renderer (a GL context) rather
    // than onto the window's own surface.
    bool usesRenderer() const { return renderer_ != nullptr; }
    // Whether SDL's video driver videoDriver would draw a renderer on a real
    // GPU: not headless, and only with a DRM render node and no GL forced
    // onto the CPU.
    static bool gpuDisplay(const char* videoDriver);
    bool present(const uint16_t* frame, int frameWidth, int frameHeight, int x, int y, int w, int h) override;
    void pumpEvents(ScreenWindowListener& listener) override;
    int width() const override { return sidesSwapped(orientation_) ? height_ : width_; }
    int height() const override { return sidesSwapped(orientation_) ? width_ : height_; }
    void setOrientation(int orientation) override { orientation_ = orientation; }
    int orientation() const override { return orientation_; }
    void raise() override { SDL_RaiseWindow(window_); }
    void lower() override { SDL_MinimizeWindow(window_); }
    // A point of the window as a point of the turned frame, packed.
    intptr_t framePoint(int x, int y) const;

    // The virtual key code of an SDL key (as the device profile's key
    // bindings write them), 0 for keys without one.
    static int virtualKey(SDL_Keycode key);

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
