// Multi-tap entry on a phone keypad: letters by repeated presses, commits
// by another key or by the one-second timer, and the keys that become map
// commands.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/DialogId.h"
#include "ui/KeyCodes.h"
#include "ui/input/WinKeypad.h"

namespace korvel {
namespace {

class Host : public KeypadHost {
public:
    KeypadKeys topDialogKeys() override { return keys; }
    void sendToTop(int kind, int code) override { sent.emplace_back(kind, code); }
    std::string keyboardEncoding() override { return encoding; }
    bool rightToLeft() override { return rtl; }

    KeypadKeys keys = KeypadKeys::Letters;
    bool rtl = false;
    std::string encoding;
    std::vector<std::pair<int, int>> sent;
};

std::vector<int> press(WinKeypad& keypad, const std::vector<int>& keys) {
    std::vector<int> out;
    for (int key : keys) out.push_back(keypad.translate(key));
    return out;
}

TEST(WinKeypad, RepeatedPressesStepThroughTheLetters) {
    struct Case {
        std::vector<int> keys;
        std::vector<int> results;
    };
    const Case cases[] = {
        {{50, 50, 50}, {'a', 'b', 'c'}},
        {{50, 50, 50, 50, 50}, {'a', 'b', 'c', '2', 'a'}},
        {{127, 127, 127, 127, 127}, {'p', 'q', 'r', 's', '7'}},
        {{131, 131}, {' ', '0'}},
        {{50, 51}, {'a', 'd'}},
        // A computer keyboard's digit keys: 7, 8, 9 and 0 give their letters.
        {{55, 55, 55, 55}, {'p', 'q', 'r', 's'}},
        {{56, 57, 57, 57, 57}, {'t', 'w', 'x', 'y', 'z'}},
        {{48, 48}, {' ', '0'}},
    };
    for (const Case& c : cases) {
        Host host;
        WinKeypad keypad(host);
        EXPECT_EQ(press(keypad, c.keys), c.results);
    }
}

TEST(WinKeypad, CommitsByAnotherKeyOrTheTimer) {
    Host host;
    WinKeypad keypad(host);
    EXPECT_FALSE(keypad.isPending());
    press(keypad, {50, 50, 50});
    EXPECT_TRUE(keypad.isPending());
    // The first press commits "nothing pending" as (1, 0).
    EXPECT_EQ(host.sent, (std::vector<std::pair<int, int>>{{1, 0}}));
    keypad.commit();  // one second without a press
    EXPECT_EQ(host.sent.back(), std::make_pair(1, 50));
    EXPECT_FALSE(keypad.isPending());

    host.sent.clear();
    EXPECT_EQ(keypad.translate(50), 'a');
    EXPECT_EQ(keypad.translate(51), 'd');
    EXPECT_EQ(host.sent, (std::vector<std::pair<int, int>>{{1, 0}, {1, 50}}));
}

// Only a second press of the pending key replaces a letter in a text: not
// another key, not after the commit, not where the key gives digits or
// map commands.
TEST(WinKeypad, ASecondPressReplacesThePendingLetter) {
    Host host;
    WinKeypad keypad(host);
    EXPECT_FALSE(keypad.replacesPending(50));
    keypad.translate(50);
    EXPECT_TRUE(keypad.replacesPending(50));
    EXPECT_FALSE(keypad.replacesPending(51));
    for (KeypadKeys keys : {KeypadKeys::Digits, KeypadKeys::Shortcuts}) {
        host.keys = keys;
        EXPECT_FALSE(keypad.replacesPending(50));
    }
    host.keys = KeypadKeys::Letters;
    keypad.commit();
    EXPECT_FALSE(keypad.replacesPending(50));
}

TEST(WinKeypad, DialogsMapKeysToCommands) {
    Host host;
    host.keys = KeypadKeys::Digits;
    WinKeypad digits(host);
    EXPECT_EQ(digits.translate(52), '4');

    host.keys = KeypadKeys::Shortcuts;
    WinKeypad map(host);
    EXPECT_EQ(map.translate(50), -22);
    EXPECT_EQ(map.lastKey(), -22);
    map.commit();
    EXPECT_EQ(host.sent.back(), std::make_pair(1, -22));
    // A key without a row keeps the pending key for the next commit.
    EXPECT_EQ(map.translate(15), 6);
    EXPECT_EQ(map.translate(131), -38);

    host.encoding = "HEBREW";
    host.keys = KeypadKeys::Letters;
    WinKeypad hebrew(host);
    EXPECT_EQ(hebrew.translate(50), 1491);
    EXPECT_TRUE(hebrew.hebrew());
}

TEST(WinKeypad, ScreensDeclareWhichKeysPressASoftKey) {
    struct Case {
        KeypadKeys keys;
        bool rtl;
        int key, result;
    };
    const Case cases[] = {
        {KeypadKeys::EnterConfirms, false, ENKey_Enter, ENKey_Soft2},
        {KeypadKeys::EnterConfirms, true, ENKey_Enter, ENKey_Soft1},
        {KeypadKeys::EnterConfirms, false, kCommandNavigationMenu, kCommandNavigationMenu},
        {KeypadKeys::MenuKeyIsSoftRight, true, kCommandNavigationMenu, ENKey_Soft2},
        {KeypadKeys::MenuKeyIsSoftRight, false, ENKey_Enter, ENKey_Enter},
        {KeypadKeys::Letters, false, ENKey_Enter, ENKey_Enter},
        {KeypadKeys::Letters, false, kCommandNavigationMenu, kCommandNavigationMenu},
    };
    for (const Case& c : cases) {
        Host host;
        host.keys = c.keys;
        host.rtl = c.rtl;
        WinKeypad keypad(host);
        EXPECT_EQ(keypad.translate(c.key), c.result) << int(c.keys) << " " << c.key;
    }
}

}  // namespace
}  // namespace korvel
