// The shared question of going online and the keypad translation of
// hardware keys.
#include "TestScreen.h"
#include "support/hosts/TestHosts.h"
#include "ui/DialogHelpers.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

using test::ProbeDialog;
using test::TestScreen;

struct DialogHelpers : ::testing::Test {
    ~DialogHelpers() override { screen.destroyAll(); }
    test::FakeToolkitEnvironment& environment = test::testHosts().environment;
    TestScreen screen{240, 320};
};

TEST_F(DialogHelpers, TheDialogOpensAtOnceUnlessGoingOnlineMustBeAsked) {
    auto* dialog = new ProbeDialog("Online");
    askInternetAccess(screen, dialog);
    EXPECT_EQ(screen.top(), dialog);

    environment.settings["RequestInternetAuth"] = "true";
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
    environment.keypad = true;
    const std::pair<intptr_t, intptr_t> cases[] = {
        {'e', '1'}, {'E', '1'}, {'0', '0'}, {'b', '9'}, {'c', '7'}, {'x', 'x'}, {ENKey_Up, ENKey_Up}, {0x3B1, 0x3B1},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(translateHardwareKey(key), expected) << key;
    environment.keypad = false;
    EXPECT_EQ(translateHardwareKey('e'), 'e');
}

}  // namespace
}  // namespace korvel
