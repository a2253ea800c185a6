#include "TestScreen.h"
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

TEST(SdlWindowTest, KeysMapToTheProgramsKeyCodes) {
    using W = platform::SdlScreenWindow;
    const std::pair<SDL_Keycode, int> cases[] = {
        {SDLK_RETURN, 1},   {SDLK_UP, 2},         {SDLK_DOWN, 3}, {SDLK_LEFT, 4}, {SDLK_RIGHT, 5},
        {SDLK_VOLUMEUP, 6}, {SDLK_VOLUMEDOWN, 7}, {SDLK_F1, 10},  {SDLK_F2, 11},  {SDLK_BACKSPACE, 14},
        {SDLK_DELETE, 15},  {SDLK_TAB, 21},       {SDLK_a, 0},  // typed characters come as text
    };
    for (const auto& [key, code] : cases) {
        EXPECT_EQ(W::keyCode(key), code) << key;
    }
}

// Opens the real window on SDL's offscreen driver and shows a dialog in it.
TEST(SdlWindowTest, AShownDialogReachesTheWindow) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);  // no GL driver loaded in a test
    std::string error;
    auto window = platform::ScreenWindow::open("Korvel", 320, 240, error);
    ASSERT_NE(window, nullptr) << error;

    ScreenSurface surface(std::move(window), "");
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

}  // namespace
}  // namespace korvel
