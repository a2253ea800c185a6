#include "platform/linux/display/SdlScreenWindow.h"

#include "platform/linux/MemorySurface.h"

#include <algorithm>

namespace korvel::platform {

std::unique_ptr<ScreenWindow> ScreenWindow::open(const std::string& title, int width, int height, std::string& error,
                                                 bool bitmapPath) {
    auto window = std::make_unique<SdlScreenWindow>();
    if (!window->open(title, width, height, error, bitmapPath)) {
        return nullptr;
    }
    return window;
}

SdlScreenWindow::~SdlScreenWindow() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlScreenWindow::open(const std::string& title, int width, int height, std::string& error, bool bitmapPath) {
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) {
        error = "window size out of range";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    videoStarted_ = true;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    width_ = width;
    height_ = height;
    bitmapPath_ = bitmapPath;
    if (bitmapPath) {
        if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
            error = SDL_GetError();
            return false;
        }
        return true;
    }
    if (window_ != nullptr) {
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
    const uint16_t* first = frame + size_t(area.y) * size_t(frameWidth) + size_t(area.x);
    if (SDL_UpdateTexture(texture_, &area, first, frameWidth * int(sizeof(uint16_t))) != 0) {
        return false;
    }
    if (orientation_ == kUpright) {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    } else {
        // Turned about its centre, the frame covers the window.
        const SDL_Rect target{(width_ - frameWidth) / 2, (height_ - frameHeight) / 2, frameWidth, frameHeight};
        SDL_RenderCopyEx(renderer_, texture_, nullptr, &target, degreesOf(orientation_), nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderPresent(renderer_);
    return true;
}

bool SdlScreenWindow::presentOnSurface(const uint16_t* frame, int frameWidth, int frameHeight, const SDL_Rect& area) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    // A frame of another size than the turned window (a resize on its way)
    // would not fit the memory surface.
    if (target == nullptr || frameWidth != width() || frameHeight != height()) {
        return false;
    }
    turnedPixels_.resize(size_t(width_) * size_t(height_));
    MemorySurface turned =
        MemorySurface::turned(reinterpret_cast<uint8_t*>(turnedPixels_.data()), width_, height_, orientation_);
    turned.present(frame, frameWidth, frameHeight, area.x, area.y, area.x + area.w - 1, area.y + area.h - 1);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(turnedPixels_.data(), width_, height_, 16,
                                                             width_ * int(sizeof(uint16_t)), SDL_PIXELFORMAT_RGB565);
    if (source == nullptr) {
        return false;
    }
    const bool copied = SDL_BlitSurface(source, nullptr, target, nullptr) == 0;
    SDL_FreeSurface(source);
    return copied && SDL_UpdateWindowSurface(window_) == 0;
}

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

int SdlScreenWindow::keyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 1;
        case SDLK_UP:
            return 2;
        case SDLK_DOWN:
            return 3;
        case SDLK_LEFT:
            return 4;
        case SDLK_RIGHT:
            return 5;
        case SDLK_VOLUMEUP:
            return 6;
        case SDLK_VOLUMEDOWN:
            return 7;
        case SDLK_F1:
            return 10;  // the left soft key
        case SDLK_F2:
            return 11;  // the right soft key
        case SDLK_BACKSPACE:
            return 14;
        case SDLK_DELETE:
            return 15;
        case SDLK_TAB:
            return 21;
        default:
            return 0;
    }
}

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
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) {
            c = (c << 6) | (*p & 0x3F);
        }
        if (extra == 0 && c >= 32) {
            listener.onWindowEvent(kWindowKeyDown, intptr_t(c));
            listener.onWindowEvent(kWindowKeyUp, intptr_t(c));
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

void SdlScreenWindow::pumpEvents(ScreenWindowListener& listener) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT:
                listener.onWindowClosed();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (event.key.repeat == 0) {
                    if (const int key = keyCode(event.key.keysym.sym); key != 0) {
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
