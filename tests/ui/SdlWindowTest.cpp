#include "TestScreen.h"
#include "platform/KeyBindings.h"
#include "platform/linux/display/SdlScreenWindow.h"
#include "ui/ScreenSurface.h"

#include <gtest/gtest.h>

#include <cstdlib>

// SDL's input-method layer loads system libraries that keep their memory
// to the end; this program alone runs without the leak check.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace korvel {
namespace {

struct RecordingListener : platform::ScreenWindowListener {
    void onWindowEvent(int event, intptr_t param) override { events.emplace_back(event, param); }
    void onWindowHidden() override {}
    void onWindowShown(int, int) override {}
    void onWindowClosed() override {}
    std::vector<std::pair<int, intptr_t>> events;
};

TEST(SdlWindowTest, PointsPackXLowAndYHigh) {
    const intptr_t packed = platform::packPoint(300, 200);
    EXPECT_EQ(packed, intptr_t((200 << 16) | 300));
    EXPECT_EQ(platform::unpackX(packed), 300);
    EXPECT_EQ(platform::unpackY(packed), 200);
    EXPECT_EQ(platform::unpackX(platform::packPoint(-3, 4)), -3);
}

TEST(SdlWindowTest, KeysBecomeTheDevicesVirtualKeys) {
    using W = platform::SdlScreenWindow;
    const std::pair<SDL_Keycode, int> cases[] = {
        {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13},  {SDLK_UP, 38},          {SDLK_DOWN, 40}, {SDLK_LEFT, 37},
        {SDLK_RIGHT, 39},  {SDLK_VOLUMEUP, 175}, {SDLK_VOLUMEDOWN, 174}, {SDLK_F1, 112},  {SDLK_F12, 123},
        {SDLK_ESCAPE, 27}, {SDLK_BACKSPACE, 8},  {SDLK_TAB, 9},          {SDLK_a, 'A'},   {SDLK_z, 'Z'},
        {SDLK_5, '5'},     {SDLK_CAPSLOCK, 0},
    };
    for (const auto& [key, code] : cases) {
        EXPECT_EQ(W::virtualKey(key), code) << key;
    }
}

// Opens the real window on SDL's offscreen driver and shows a dialog in it.
TEST(SdlWindowTest, AShownDialogReachesTheWindow) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);  // no GL driver loaded in a test
    std::string error;
    auto window = platform::ScreenWindow::open("Korvel", 320, 240, error);
    ASSERT_NE(window, nullptr) << error;

    ScreenSurface surface(std::move(window), "", test::testHosts().stack);
    surface.onWindowShown(320, 240);
    auto* dialog = new test::ProbeDialog("Shown");
    dialog->backgroundColour = 0xFF2040C0;
    surface.show(dialog);
    surface.flush();
    EXPECT_EQ(surface.canvas().pixels()[0], test::rgb565(0xFF2040C0));

    // Typed text becomes key presses of its characters, held keys do not repeat.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof(text.text.text), "a\xc3\xa9");
    SDL_PushEvent(&text);
    SDL_Event held{};
    held.type = SDL_KEYDOWN;
    held.key.keysym.sym = SDLK_UP;
    held.key.repeat = 1;
    SDL_PushEvent(&held);
    surface.pumpInput();
    EXPECT_EQ(dialog->events, (std::vector<test::ProbeDialog::Event>{{2, 'a'}, {1, 'a'}, {2, 0xE9}, {1, 0xE9}}));

    surface.onWindowHidden();
    EXPECT_EQ(surface.suspended, 1);
    surface.onWindowShown(200, 100);
    EXPECT_EQ(surface.suspended, 0);
    EXPECT_EQ(dialog->bounds(), (Rect{0, 0, 199, 99}));
    surface.destroyAll();
}

// The display turned a quarter at a time: the screen is laid out at the
// turned size, pointer positions are turned back, and on the bitmap path the
// frame still reaches the window.
TEST(SdlWindowTest, QuarterTurnsTurnTheScreenAndThePointer) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    using Path = platform::SdlScreenWindow::Path;
    for (const Path path : {Path::Renderer, Path::Bitmap}) {
        const bool bitmapPath = path == Path::Bitmap;
        platform::SdlScreenWindow window;
        std::string error;
        ASSERT_TRUE(window.open("Korvel", 80, 40, error, path)) << error;
        struct Case {
            int orientation, width, height;
            intptr_t point;  // where the window's point (10, 5) lies in the frame
        };
        const Case cases[] = {{1, 40, 80, platform::packPoint(5, 69)},
                              {2, 80, 40, platform::packPoint(69, 34)},
                              {4, 40, 80, platform::packPoint(34, 10)},
                              {0, 80, 40, platform::packPoint(10, 5)}};
        for (const Case& c : cases) {
            window.setOrientation(c.orientation);
            EXPECT_EQ(window.width(), c.width);
            EXPECT_EQ(window.height(), c.height);
            EXPECT_EQ(window.framePoint(10, 5), c.point) << c.orientation;
            const std::vector<uint16_t> frame(size_t(c.width * c.height), 0xF800);
            EXPECT_TRUE(window.present(frame.data(), c.width, c.height, 0, 0, c.width, c.height)) << c.orientation;
        }
        if (bitmapPath) {
            // A frame of the unturned size does not fit a turned window surface.
            window.setOrientation(1);
            const std::vector<uint16_t> frame(80 * 40, 0);
            EXPECT_FALSE(window.present(frame.data(), 80, 40, 0, 0, 80, 40));
        }
    }
}

// Headless, and where GL would draw on the CPU, the window shows its
// frames without a renderer: no GL context is made for it.
TEST(SdlWindowTest, NoRendererWhereNoGpuDrawsIt) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platform::SdlScreenWindow window;
    std::string error;
    ASSERT_TRUE(window.open("Korvel", 80, 40, error, platform::SdlScreenWindow::Path::Chosen)) << error;
    EXPECT_FALSE(window.usesRenderer());
    const std::vector<uint16_t> frame(80 * 40, 0x07E0);
    EXPECT_TRUE(window.present(frame.data(), 80, 40, 10, 5, 20, 10));
    EXPECT_FALSE(platform::SdlScreenWindow::gpuDisplay("offscreen"));
    EXPECT_FALSE(platform::SdlScreenWindow::gpuDisplay("dummy"));
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    EXPECT_FALSE(platform::SdlScreenWindow::gpuDisplay("x11"));
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
}

TEST(SdlWindowTest, TheScreenSurfaceRelaysOutAfterEachQuarterTurn) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    auto window = platform::ScreenWindow::open("Korvel", 320, 240, error);
    ASSERT_NE(window, nullptr) << error;
    ScreenSurface surface(std::move(window), "", test::testHosts().stack);
    surface.onWindowShown(320, 240);
    auto* dialog = new test::ProbeDialog("Turned");
    surface.show(dialog);
    surface.rotateDisplay();
    EXPECT_EQ(surface.orientation(), 1);
    EXPECT_EQ(dialog->bounds(), (Rect{0, 0, 239, 319}));
    surface.rotateDisplay();
    EXPECT_EQ(dialog->bounds(), (Rect{0, 0, 319, 239}));
    surface.destroyAll();
}

// While the screen is held (released to another program) nothing reaches the window.
TEST(SdlWindowTest, AHeldScreenCopiesNothing) {
    struct CountingWindow : platform::ScreenWindow {
        bool present(const uint16_t*, int, int, int, int, int, int) override { return ++presents > 0; }
        void pumpEvents(platform::ScreenWindowListener&) override {}
        int width() const override { return 64; }
        int height() const override { return 48; }
        void setOrientation(int) override {}
        int orientation() const override { return 0; }
        int presents = 0;
    };
    auto window = std::make_unique<CountingWindow>();
    CountingWindow* counting = window.get();
    ScreenSurface surface(std::move(window), "", test::testHosts().stack);
    surface.onWindowShown(64, 48);
    surface.show(new test::ProbeDialog("Held"));
    surface.flush();
    const int shown = counting->presents;
    EXPECT_GT(shown, 0);
    surface.suspended = 1;
    surface.copyToScreen(nullptr, true);
    EXPECT_EQ(counting->presents, shown);
    surface.destroyAll();
}

// Keys pass through the device's bindings: a bound key gives its command,
// released with it; the rotate command turns the display; a key without a
// binding gives its default command.
TEST(SdlWindowTest, KeysReachTheStackAsTheirCommands) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    auto window = platform::ScreenWindow::open("Korvel", 320, 240, error);
    ASSERT_NE(window, nullptr) << error;
    ScreenSurface surface(std::move(window), "", test::testHosts().stack);
    surface.onWindowShown(320, 240);
    auto* dialog = new test::ProbeDialog("Keys");
    surface.show(dialog);
    platform::KeyBindings bindings;
    ASSERT_TRUE(bindings.add("zoomIn", "0xAF"));
    ASSERT_TRUE(bindings.add("RotateScreen", "0x78"));
    surface.setKeyMapper([&bindings](int32_t raw) { return bindings.mapKey(raw); });
    for (const int key : {0xAF, 38}) {
        surface.onWindowEvent(platform::kWindowKeyDown, key);
        surface.onWindowEvent(platform::kWindowKeyUp, key);
    }
    // A key without a binding or default command reaches nothing.
    surface.onWindowEvent(platform::kWindowKeyDown, 'Q');
    surface.onWindowEvent(platform::kWindowKeyUp, 'Q');
    EXPECT_EQ(dialog->events, (std::vector<test::ProbeDialog::Event>{{2, 8}, {1, 8}, {2, 2}, {1, 2}}));
    surface.onWindowEvent(platform::kWindowKeyDown, 0x78);
    surface.onWindowEvent(platform::kWindowKeyUp, 0x78);
    EXPECT_EQ(surface.orientation(), 1);
    surface.destroyAll();
}

}  // namespace
}  // namespace korvel
