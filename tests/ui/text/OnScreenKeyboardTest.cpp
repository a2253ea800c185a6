/*
 * Drives the on-screen keyboard with pen and tick calls and checks the key grid, the events that
 * reach the dialog and the switches between layouts. A test usually lays the keys out for an
 * encoding, a mode and an area, finds a key by its label and presses at its centre. The test
 * screen's dialog records the events, where 2 marks a key going down and 1 a key going up. Time
 * passes only through onTick, at 90 ms a call, so repeat and multi-tap timing is counted in ticks.
 */
#include "fakes/FakeToolkitEnvironment.h"
#include "support/hosts/TestHosts.h"
#include "ui/KeyCodes.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/text/OnScreenKeyboard.h"
#include "ui/text/TextScreen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace korvel {
namespace {

using Event = test::ProbeDialog::Event;

struct KeyboardTest : ::testing::Test {
    KeyboardTest() { screen.dialog->keyboardState = kKeyboardShown; }
    // Encoding and mode are set before the layout call, so that it places the keys of the chosen
    // table. Rect edges are inclusive, hence the width and height less one.
    void lay(int width, int height, int mode = kKeyboardLetters, const char* encoding = "ISO-8859-1") {
        keyboard.setLayout(encoding);
        keyboard.setMode(mode);
        keyboard.layout(Rect{0, 0, width - 1, height - 1}, screen.canvas());
    }
    // A missing label records a failure and then returns the first key, so the caller still gets a
    // valid reference. That needs at least one key to be laid out.
    const KeyboardKey& key(const std::string& label) {
        for (const auto& k : keyboard.keys()) {
            if (k->label() == label) return *k;
        }
        ADD_FAILURE() << "no key " << label;
        return *keyboard.keys().front();
    }
    UIPoint centre(const std::string& label) {
        const Rect& b = key(label).bounds();
        return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    }
    // The label is looked up again for the release, so a key that switches the layout may replace
    // the keys only on release; if the press did it, the second lookup could fail.
    void tap(const std::string& label) {
        keyboard.onPress(centre(label));
        keyboard.onRelease(centre(label));
    }
    void ticks(int count) {
        for (int i = 0; i < count; ++i) keyboard.onTick();
    }
    std::vector<Event>& events() { return screen.dialog->events; }
    // Declared before the keyboard, which is built on it, so it is also destroyed after it.
    test::TextScreen screen{320, 480};
    OnScreenKeyboard keyboard{screen};
};

TEST_F(KeyboardTest, EveryTableFillsItsGridInBothOrientations) {
    const char* encodings[] = {"ISO-8859-1", "ISO-8859-2", "ISO-8859-5", "ISO-8859-7", "ISO-8859-9",
                               "HEBREW",     "ARABIC",     "FARSI",      "THAI"};
    for (const char* encoding : encodings) {
        for (int mode = kKeyboardLetters; mode <= kKeyboardNumeric; ++mode) {
            // This mode has no keys, so there is no grid to measure.
            if (mode == kKeyboardNone) continue;
            for (const auto& [w, h] : {std::pair{240, 400}, std::pair{400, 240}}) {
                lay(w, h, mode, encoding);
                int cells = 0;
                std::set<int> rows;
                for (const auto& k : keyboard.keys()) {
                    // Counts how many cells a key covers. With 8 columns over 400 pixels a cell is
                    // 50 wide, so a 100 pixel DEL counts 2. The integer division drops the few
                    // spare pixels that a row's last key may get.
                    const int span = (k->bounds().right - k->bounds().left + 1) / (w / keyboard.columns());
                    cells += span;
                    rows.insert(k->bounds().top);
                    EXPECT_GE(k->bounds().left, 0);
                    EXPECT_LE(k->bounds().right, w - 1);
                }
                // The spans must add up to the full grid, so a table with a cell too few or too
                // many fails here; the distinct top edges give the number of rows.
                EXPECT_EQ(cells, keyboard.columns() * keyboard.rows()) << encoding << " mode " << mode << " " << w;
                EXPECT_EQ(int(rows.size()), keyboard.rows()) << encoding << " mode " << mode << " " << w;
            }
        }
    }
}

TEST_F(KeyboardTest, LatinLettersInPortraitAndLandscape) {
    lay(240, 400);
    EXPECT_EQ(keyboard.columns(), 6);
    EXPECT_EQ(keyboard.rows(), 5);
    EXPECT_EQ(keyboard.keys().size(), 30u);
    EXPECT_EQ(keyboard.bounds().top, 400 - 240);  // 60 % of the height, at the bottom
    // 240 / 6 columns makes a key 40 wide, and 240 / 5 rows makes it 48 high, starting at 160.
    EXPECT_EQ(key("A").bounds(), (Rect{0, 160, 39, 207}));

    lay(400, 240);
    EXPECT_EQ(keyboard.columns(), 8);
    EXPECT_EQ(keyboard.rows(), 4);
    // A cell is 400 / 8 = 50 wide, so DEL and HIDE span two cells and SPC one.
    EXPECT_EQ(key("DEL").bounds().right - key("DEL").bounds().left + 1, 100);
    EXPECT_EQ(key("HIDE").bounds().right - key("HIDE").bounds().left + 1, 100);
    EXPECT_EQ(key("SPC").bounds().right - key("SPC").bounds().left + 1, 50);
}

TEST_F(KeyboardTest, TheDivisionRestWidensTheLastKeyOfEveryRow) {
    lay(241, 400);
    std::vector<int> lastWidths;
    for (const auto& k : keyboard.keys()) {
        const int width = k->bounds().right - k->bounds().left + 1;
        if (k->bounds().right == 240) {
            lastWidths.push_back(width);
        } else {
            EXPECT_EQ(width, 40) << k->label();
        }
    }
    // 241 = 6 * 40 + 1, and the spare pixel goes to the last key in each of the five rows.
    EXPECT_EQ(lastWidths, std::vector<int>(5, 41));
    // Character keys share one font size, so that no letter looks larger than its neighbour; 0
    // means that none has been seen yet.
    int size = 0;
    for (const auto& k : keyboard.keys()) {
        if (k->isSingleCharacter() && !k->isFunction()) {
            if (size == 0) size = k->fontSize;
            EXPECT_EQ(k->fontSize, size) << k->label();
        }
    }
}

TEST_F(KeyboardTest, KeysSendDownAndUpAndDeleteRepeats) {
    lay(240, 400);
    tap("A");
    tap("SPC");
    EXPECT_EQ(events(), (std::vector<Event>{{2, 'A'}, {1, 'A'}, {2, ' '}, {1, ' '}}));
    events().clear();

    keyboard.onPress(centre("DEL"));
    ticks(3);  // 270 ms
    EXPECT_EQ(events(), (std::vector<Event>{{2, ENKey_Backspace}}));
    // The press sent the first event. Nothing repeats up to 270 ms, and two repeats have arrived
    // by 450 ms. The release then adds one key-up, and later ticks add nothing.
    ticks(2);
    EXPECT_EQ(events().size(), 3u);
    keyboard.onRelease(centre("DEL"));
    ticks(5);
    EXPECT_EQ(events().size(), 4u);
    EXPECT_EQ(events().back(), (Event{1, ENKey_Backspace}));

    // A dialog's own delete button uses the same rhythm.
    events().clear();
    keyboard.startKeyRepeat(ENKey_Backspace);
    ticks(4);
    EXPECT_EQ(events(), (std::vector<Event>{{2, ENKey_Backspace}}));
    // Unlike the release of the DEL key, stopping the repeat sends no key-up.
    keyboard.stopKeyRepeat();
    ticks(4);
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(KeyboardTest, SlidingPressesTheKeyUnderThePen) {
    lay(240, 400);
    keyboard.onPress(centre("A"));
    keyboard.onMove(centre("B"));
    EXPECT_EQ(keyboard.pressedKey(), &key("B"));
    keyboard.onMove({10, 10});  // above the keys
    EXPECT_EQ(keyboard.pressedKey(), nullptr);
    keyboard.onRelease({10, 10});
    // Sliding sends a key-down for the new key but no key-up for the one left, and a release above
    // the keys sends nothing.
    EXPECT_EQ(events(), (std::vector<Event>{{2, 'A'}, {2, 'B'}}));
}

TEST_F(KeyboardTest, FunctionKeysSwitchLayoutsAndHideSendsNothing) {
    lay(240, 400);
    tap("123");
    EXPECT_EQ(keyboard.mode(), kKeyboardDigits);
    EXPECT_EQ(keyboard.columns(), 5);
    EXPECT_EQ(screen.dialog->inputMode, kKeyboardDigits);
    tap("#&?");
    EXPECT_EQ(keyboard.mode(), kKeyboardSymbols);
    // The ABC key returns to the preferred letters layout, not to a fixed one.
    keyboard.preferredMode = kKeyboardQwerty;
    tap("ABC");
    EXPECT_EQ(keyboard.mode(), kKeyboardQwerty);
    EXPECT_EQ(keyboard.keys().size(), 44u);
    tap("HIDE");
    // The events were not cleared since the start, so this covers the layout switches as well as
    // HIDE.
    EXPECT_TRUE(events().empty());
    EXPECT_FALSE(keyboard.isVisible());
    EXPECT_EQ(screen.dialog->keyboardState, kKeyboardMinimised);
}

TEST_F(KeyboardTest, ThePhoneKeypadCyclesWithinHalfASecond) {
    keyboard.preferredMode = kKeyboardPhone;
    keyboard.layout(Rect{0, 0, 239, 399}, screen.canvas());
    // The area is already known here, so choosing the mode must also place its keys; the presses
    // below rely on that.
    keyboard.loadMode();
    ASSERT_EQ(keyboard.mode(), kKeyboardPhone);
    std::vector<int> pressed;
    for (int i = 0; i < 3; ++i) {
        // Cleared on each round, so the first event is this press's own letter.
        events().clear();
        keyboard.onPress(centre("ABC2"));
        pressed.push_back(events().front().id);
        keyboard.onRelease(centre("ABC2"));
        ticks(4);  // 360 ms between taps
    }
    EXPECT_EQ(pressed, (std::vector<int>{'A', 'B', 'C'}));
    EXPECT_TRUE(keyboard.multiTapActive());
    events().clear();
    // Four ticks have passed since the last release, and two more make 6 * 90 = 540 ms. The commit
    // sends the key-up with 'A', the key's first letter, although 'C' was the last one sent down.
    // The next press then starts again at 'A'.
    ticks(2);  // 540 ms since the last tap: committed
    EXPECT_FALSE(keyboard.multiTapActive());
    EXPECT_EQ(events(), (std::vector<Event>{{1, 'A'}}));
    events().clear();
    keyboard.onPress(centre("ABC2"));
    EXPECT_EQ(events(), (std::vector<Event>{{2, 'A'}}));
    keyboard.onRelease(centre("ABC2"));
    events().clear();
    tap("DEF3");  // another key commits the cycle first
    ASSERT_GE(events().size(), 2u);
    EXPECT_EQ(events()[0], (Event{1, 'A'}));
    EXPECT_EQ(events()[1], (Event{2, 'D'}));
}

TEST_F(KeyboardTest, TheSettingChoosesTheLettersLayout) {
    test::FakeToolkitEnvironment host;
    setToolkitEnvironment(&host);
    keyboard.layout(Rect{0, 0, 239, 399}, screen.canvas());
    for (const auto& [value, mode] : {std::pair{"abc", kKeyboardLetters},
                                      {"qwerty", kKeyboardQwerty},
                                      {"", kKeyboardPhone},
                                      {"other", kKeyboardPhone}}) {
        // The setting is read anew on each loadMode; a value other than "abc" or "qwerty" gives
        // the phone keypad.
        host.settings["Keyboard"] = value;
        keyboard.loadMode();
        EXPECT_EQ(keyboard.mode(), mode) << value;
    }
    // The fake is a local object, so the shared environment must be back before the test ends.
    setToolkitEnvironment(&test::testHosts().environment);
}

TEST_F(KeyboardTest, RightToLeftAndOtherEncodings) {
    lay(240, 400, kKeyboardLetters, "HEBREW");
    EXPECT_EQ(keyboard.keys().size(), 34u);
    EXPECT_EQ(keyboard.keys().front()->bounds().right, 239);  // א at the right edge
    EXPECT_EQ(keyboard.keys().front()->label(), "\xD7\x90");
    EXPECT_EQ(key("DELR").code(), ENKey_Backspace);

    lay(240, 400, kKeyboardLetters, "ARABIC");
    EXPECT_EQ(keyboard.columns(), 10);
    // Unlike the Hebrew keys, the Arabic ones start at the left edge.
    EXPECT_EQ(keyboard.keys().front()->bounds().left, 0);
    tap("\xD8\xB6");  // ض
    // The event carries the Unicode code point, not the UTF-8 bytes: D8 B6 decodes to 0x600 + 0x36
    // = 0x636.
    EXPECT_EQ(events().front(), (Event{2, 0x636}));

    lay(240, 400, kKeyboardLetters, "KLINGON");  // unknown: the Latin set
    EXPECT_EQ(keyboard.keys().front()->label(), "A");
    lay(240, 400, kKeyboardNone);
    EXPECT_TRUE(keyboard.keys().empty());
    // A null encoding falls back to the Latin one.
    keyboard.setLayout(nullptr);
    EXPECT_EQ(keyboard.encoding(), "ISO-8859-1");
}

TEST_F(KeyboardTest, KeysPaintTheirLabelsAndSymbols) {
    lay(320, 480);
    screen.wipe();
    keyboard.paint(screen.canvas());
    const auto ink = screen.ink();
    ASSERT_TRUE(ink.any());
    // The keys take 60 % of 480 = 288 pixels, and their painting must reach from the first of
    // those rows to the last row of the screen.
    EXPECT_EQ(ink.top, 480 - 288);
    EXPECT_EQ(ink.bottom, 479);
}

}  // namespace
}  // namespace korvel
