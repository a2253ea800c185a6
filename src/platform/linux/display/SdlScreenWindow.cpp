/*
 * Shows RGB565 frames in an SDL window and turns SDL's input and window events into calls on a
 * listener. open settles how frames are drawn: through a renderer and a streaming texture, or by
 * blitting to the window's own surface, the choice where no GPU is found. present clips the
 * changed rectangle and hands it to that path, while pumpEvents maps pointer positions back
 * through the orientation that drawing applies. open has to succeed before either is called; after
 * a failure the destructor frees what was already created.
 */
#include "platform/linux/display/SdlScreenWindow.h"

#include "platform/linux/MemorySurface.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>

namespace korvel::platform {

namespace {

// The drivers that draw into memory alone, with no display.
bool showsNothing(const char* videoDriver) {
    // SDL gives a null name while no video driver is running; it is treated as a driver that does
    // show something.
    const std::string_view driver = videoDriver != nullptr ? videoDriver : "";
    return driver == "offscreen" || driver == "dummy";
}

}  // namespace

// On failure the half-opened window is destroyed here and the caller gets null, with the reason in
// error.
std::unique_ptr<ScreenWindow> ScreenWindow::open(const std::string& title, int width, int height, std::string& error,
                                                 bool bitmapPath) {
    auto window = std::make_unique<SdlScreenWindow>();
    if (!window->open(title, width, height, error,
                      bitmapPath ? SdlScreenWindow::Path::Bitmap : SdlScreenWindow::Path::Chosen)) {
        return nullptr;
    }
    return window;
}

// Goes backwards through what open created, since the texture belongs to the renderer and the
// renderer to the window. The checks let it run after an open that failed halfway, and
// videoStarted_ balances the one SDL_InitSubSystem call, which SDL counts.
SdlScreenWindow::~SdlScreenWindow() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlScreenWindow::gpuDisplay(const char* videoDriver) {
    if (showsNothing(videoDriver)) {
        return false;
    }
    // Unset, empty and "0" all mean that software drawing was not asked for.
    if (const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
        software != nullptr && *software != '\0' && std::string_view(software) != "0") {
        return false;
    }
    // Mesa without a render node draws on the CPU.
    std::error_code error;
    // With the error code passed in, a missing /dev/dri gives an empty loop instead of an
    // exception, and the answer is false.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().starts_with("renderD")) {
            return true;
        }
    }
    return false;
}

bool SdlScreenWindow::open(const std::string& title, int width, int height, std::string& error, Path path) {
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) {
        error = "window size out of range";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Set before the next check can fail, so that the destructor shuts the video subsystem down on
    // that way out too.
    videoStarted_ = true;
    // With no display SDL falls back by itself on a driver that shows
    // nothing, and the program would run on unseen: only a driver asked for
    // (--headless asks for the offscreen one) may show nothing.
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr && showsNothing(SDL_GetCurrentVideoDriver())) {
        error =
            "no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY names one that answers); "
            "--headless runs without a window";
        return false;
    }
    // A null window is not reported at once: both branches below test for it and take the message
    // from SDL_GetError.
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    width_ = width;
    height_ = height;
    // Path::Chosen leaves the decision to gpuDisplay, which needs the name of the running driver
    // and so can be asked only after SDL_InitSubSystem.
    bitmapPath_ = path == Path::Bitmap || (path == Path::Chosen && !gpuDisplay(SDL_GetCurrentVideoDriver()));
    if (bitmapPath_) {
        // The window's own surface, not a texture that SDL would draw
        // through a renderer of its own.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Fetching the surface now turns a display that cannot provide one into a failed open
        // rather than a failed first present. The hint has to come first, because SDL reads it
        // when it creates the surface.
        if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
            error = SDL_GetError();
            return false;
        }
        return true;
    }
    if (window_ != nullptr) {
        // SDL picks the renderer itself at first; the software one is tried only when that fails.
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr) {
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (renderer_ == nullptr || !ensureTexture(width, height)) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

// Keeps one texture of the frame's size and replaces it when the size changes. After a failed
// creation texture_ is null, so the next call tries again even with the same size.
bool SdlScreenWindow::ensureTexture(int width, int height) {
    if (texture_ != nullptr && width == textureWidth_ && height == textureHeight_) {
        return true;
    }
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
    textureWidth_ = width;
    textureHeight_ = height;
    return texture_ != nullptr;
}

bool SdlScreenWindow::present(const uint16_t* frame, int frameWidth, int frameHeight, int x, int y, int w, int h) {
    if (frame == nullptr || frameWidth <= 0 || frameHeight <= 0) {
        return false;
    }
    // Only the part of the rectangle inside the frame is copied.
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    // The right and bottom edges are exclusive: x = -5 and w = 20 give x0 = 0 and x1 = 15, a strip
    // 15 pixels wide. A rectangle wholly outside the frame gives false and draws nothing.
    const int x1 = std::min(x + w, frameWidth);
    const int y1 = std::min(y + h, frameHeight);
    if (x0 >= x1 || y0 >= y1) {
        return false;
    }
    const SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
    return bitmapPath_ ? presentOnSurface(frame, frameWidth, frameHeight, area)
                       : presentOnRenderer(frame, frameWidth, frameHeight, area);
}

bool SdlScreenWindow::presentOnRenderer(const uint16_t* frame, int frameWidth, int frameHeight, const SDL_Rect& area) {
    if (!ensureTexture(frameWidth, frameHeight)) {
        return false;
    }
    // Only the changed area is uploaded, as the texture keeps the rest from earlier calls. The
    // source pointer starts at the area's first pixel, but the pitch stays that of a whole frame
    // row: in a frame 240 wide, an area at (10, 2) starts at pixel 490.
    const uint16_t* first = frame + size_t(area.y) * size_t(frameWidth) + size_t(area.x);
    if (SDL_UpdateTexture(texture_, &area, first, frameWidth * int(sizeof(uint16_t))) != 0) {
        return false;
    }
    // The whole texture is drawn for even a small change, because SDL does not keep the back
    // buffer's contents after SDL_RenderPresent.
    if (orientation_ == kUpright) {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    } else {
        // Turned about its centre, the frame covers the window.
        const SDL_Rect target{(width_ - frameWidth) / 2, (height_ - frameHeight) / 2, frameWidth, frameHeight};
        // A 320x240 frame in a 240x320 window gets the target (-40, 40, 320, 240). Its centre
        // (120, 160) is the window's own, so a quarter turn makes it fit exactly.
        SDL_RenderCopyEx(renderer_, texture_, nullptr, &target, degreesOf(orientation_), nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderPresent(renderer_);
    return true;
}

bool SdlScreenWindow::presentOnSurface(const uint16_t* frame, int frameWidth, int frameHeight, const SDL_Rect& area) {
    // Asked for on each call, since a resize makes the earlier window surface invalid.
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    // A frame of another size than the turned window (a resize on its way)
    // would not fit the memory surface.
    if (target == nullptr || frameWidth != width() || frameHeight != height()) {
        return false;
    }
    // Upright, the copied rectangle goes straight from the frame to the
    // window; turned, the frame is turned into a picture of the window first.
    const uint16_t* pixels = frame;
    SDL_Rect shown = area;
    if (orientation_ != kUpright) {
        turnedPixels_.resize(size_t(width_) * size_t(height_));
        MemorySurface turned =
            MemorySurface::turned(reinterpret_cast<uint8_t*>(turnedPixels_.data()), width_, height_, orientation_);
        // The last two arguments are the area's last column and row, not one past them: x = 10 and
        // w = 20 give 29.
        turned.present(frame, frameWidth, frameHeight, area.x, area.y, area.x + area.w - 1, area.y + area.h - 1);
        pixels = turnedPixels_.data();
        shown = SDL_Rect{0, 0, width_, height_};
    }
    // The new surface only borrows the pixels, so they must stay in place until SDL_FreeSurface.
    // The const_cast serves SDL's signature; the blit only reads from this surface.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint16_t*>(pixels), width_, height_, 16,
                                                             width_ * int(sizeof(uint16_t)), SDL_PIXELFORMAT_RGB565);
    if (source == nullptr) {
        return false;
    }
    // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so it gets
    // a copy and shown stays intact for the window update.
    SDL_Rect into = shown;
    const bool copied = SDL_BlitSurface(source, &shown, target, &into) == 0;
    SDL_FreeSurface(source);
    return copied && SDL_UpdateWindowSurfaceRects(window_, &shown, 1) == 0;
}

// Undoes the turn for a window position. In a 240x320 window with a quarter turn, the top right
// pixel (239, 0) becomes frame point (0, 0) and the top left (0, 0) becomes (0, 239). width_ and
// height_ are the window's own sizes here, not the turned ones.
intptr_t SdlScreenWindow::framePoint(int x, int y) const {
    switch (orientation_) {
        case kQuarterTurn:
            return packPoint(y, width_ - 1 - x);
        case kHalfTurn:
            return packPoint(width_ - 1 - x, height_ - 1 - y);
        case kThreeQuarterTurn:
            return packPoint(height_ - 1 - y, x);
        default:
            return packPoint(x, y);
    }
}

// Letters, digits and F1 to F12 are consecutive in both numberings, so an offset is enough: SDLK_c
// gives 'C' (67) and SDLK_F5 gives 116. A result of 0 means no code, and pumpEvents drops such
// keys.
int SdlScreenWindow::virtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return 'A' + (key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return '0' + (key - SDLK_0);
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return 112 + (key - SDLK_F1);
    }
    // The device's virtual key codes, which the profile's bindings name.
    static constexpr std::pair<SDL_Keycode, int> kKeys[] = {
        {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},     {SDLK_RETURN, 13},      {SDLK_KP_ENTER, 13},  {SDLK_ESCAPE, 27},
        {SDLK_SPACE, 32},    {SDLK_PAGEUP, 33}, {SDLK_PAGEDOWN, 34},    {SDLK_END, 35},       {SDLK_HOME, 36},
        {SDLK_LEFT, 37},     {SDLK_UP, 38},     {SDLK_RIGHT, 39},       {SDLK_DOWN, 40},      {SDLK_DELETE, 46},
        {SDLK_LGUI, 91},     {SDLK_RGUI, 92},   {SDLK_VOLUMEDOWN, 174}, {SDLK_VOLUMEUP, 175},
    };
    for (const auto& [sdlKey, code] : kKeys) {
        if (sdlKey == key) {
            return code;
        }
    }
    return 0;
}

// Decodes zero-terminated UTF-8 and sends one event per code point: 0xC3 0xA9 arrives as 0xE9.
// Control characters below 32 are left out.
void SdlScreenWindow::deliverText(const char* utf8, ScreenWindowListener& listener) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        uint32_t c = *p;
        int extra = 0;
        if (c >= 0xF0 && c < 0xF8) {
            c &= 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if (c >= 0x80) {
            ++p;  // a stray continuation byte
            continue;
        }
        ++p;
        // The terminating zero is not a continuation byte, so a sequence cut short at the end
        // stops here without reading past it. What remains in extra marks it incomplete, and it is
        // dropped.
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) {
            c = (c << 6) | (*p & 0x3F);
        }
        if (extra == 0 && c >= 32) {
            listener.onWindowEvent(kWindowCharacter, intptr_t(c));
        }
    }
}

void SdlScreenWindow::onWindowEvent(const SDL_WindowEvent& event, ScreenWindowListener& listener) {
    switch (event.event) {
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            listener.onWindowHidden();
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The size is read again before the listener hears of it, because framePoint and the
            // drawing paths work from width_ and height_.
            SDL_GetWindowSize(window_, &width_, &height_);
            listener.onWindowShown(width(), height());
            break;
        case SDL_WINDOWEVENT_CLOSE:
            listener.onWindowClosed();
            break;
        default:
            break;
    }
}

// Handles events until SDL's queue is empty. The listener must not destroy this window from within
// a call, as the loop goes on using it.
void SdlScreenWindow::pumpEvents(ScreenWindowListener& listener) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT:
                // SDL also sends SDL_QUIT when the last window closes, so closing it can reach the
                // listener twice, here and through onWindowEvent.
                listener.onWindowClosed();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Repeats of a held key are skipped, so holding it gives one key-down event.
                if (event.key.repeat == 0) {
                    if (const int key = virtualKey(event.key.keysym.sym); key != 0) {
                        listener.onWindowEvent(event.type == SDL_KEYDOWN ? kWindowKeyDown : kWindowKeyUp, key);
                    }
                }
                break;
            case SDL_TEXTINPUT:
                deliverText(event.text.text, listener);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    pressed_ = true;
                    listener.onWindowEvent(kWindowPointerDown, framePoint(event.button.x, event.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                // Moves count only while the left button is held, and a release only after a press
                // seen here, so the listener gets down, moves and up in that order.
                if (pressed_) {
                    listener.onWindowEvent(kWindowPointerMove, framePoint(event.motion.x, event.motion.y));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && pressed_) {
                    pressed_ = false;
                    listener.onWindowEvent(kWindowPointerUp, framePoint(event.button.x, event.button.y));
                }
                break;
            case SDL_WINDOWEVENT:
                if (event.window.windowID == SDL_GetWindowID(window_)) {
                    onWindowEvent(event.window, listener);
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace korvel::platform
