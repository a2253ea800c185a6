// The shared questions: going online, resetting all data, and the keypad
// translation of hardware keys.
#include "TestScreen.h"
#include "core/events/AppEvents.h"
#include "support/fakes/FakeUiHost.h"
#include "support/hosts/TestHosts.h"
#include "ui/DialogHelpers.h"
#include "ui/KeyCodes.h"
#include "ui/UiHost.h"
#include "ui/panes/OptionPane.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

using test::ProbeDialog;
using test::TestScreen;

struct HelperHost : test::FakeUiHost {
    std::string setting(const std::string& name) override { return name == "RequestInternetAuth" ? askOnline : ""; }
    void postAppEvent(int code, intptr_t) override { events.push_back(code); }
    void closeMainWindow() override { ++closes; }
    bool phoneKeypadOnLetterKeyboard() override { return keypad; }
    std::string askOnline;
    std::vector<int> events;
    int closes = 0;
    bool keypad = true;
};

struct DialogHelpers : ::testing::Test {
    DialogHelpers() { setUiHost(&host); }
    ~DialogHelpers() override {
        screen.destroyAll();
        setUiHost(&test::testHosts().ui);
    }
    HelperHost host;
    TestScreen screen{240, 320};
};

TEST_F(DialogHelpers, OnlyYesResetsAndNoAnswerClosesTheProgram) {
    onResetAnswer(ENKey_No);
    onResetAnswer(ENKey_Cancel);
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(host.closes, 0);
    onResetAnswer(ENKey_Yes);
    EXPECT_EQ(host.events, std::vector<int>{kEventResetAllData});
    EXPECT_EQ(host.closes, 0);
    onQuitConfirmed(ENKey_No);
    EXPECT_EQ(host.closes, 1);
}

TEST_F(DialogHelpers, TheDialogOpensAtOnceUnlessGoingOnlineMustBeAsked) {
    auto* dialog = new ProbeDialog("Online");
    askInternetAccess(screen, dialog);
    EXPECT_EQ(screen.top(), dialog);

    host.askOnline = "true";
    auto* accepted = new ProbeDialog("Accepted");
    askInternetAccess(screen, accepted);
    ASSERT_NE(screen.top(), accepted);
    EXPECT_EQ(screen.top()->getDialogId(), OptionPane::kDialogId);
    screen.onKeyDown(ENKey_Soft1, true, -1);  // Yes
    screen.onKeyUp(ENKey_Soft1, true, -1);
    EXPECT_EQ(screen.top(), accepted);

    // Refused: the dialog is deleted (the leak check of the test build
    // would see it otherwise) and never shown.
    auto* refused = new ProbeDialog("Refused");
    askInternetAccess(screen, refused);
    screen.onKeyDown(ENKey_Soft2, true, -1);  // No
    screen.onKeyUp(ENKey_Soft2, true, -1);
    EXPECT_EQ(screen.top(), accepted);
}

TEST_F(DialogHelpers, KeypadLettersBecomeDigitsOnKeypadDevicesOnly) {
    const std::pair<intptr_t, intptr_t> cases[] = {
        {'e', '1'}, {'E', '1'}, {'0', '0'}, {'b', '9'}, {'c', '7'}, {'x', 'x'}, {ENKey_Up, ENKey_Up}, {0x3B1, 0x3B1},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(translateHardwareKey(key), expected) << key;
    host.keypad = false;
    EXPECT_EQ(translateHardwareKey('e'), 'e');
}

}  // namespace
}  // namespace korvel
