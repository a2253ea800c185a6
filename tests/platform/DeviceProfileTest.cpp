/*
 * Feeds device profiles as text to PlatformProfile and checks the values and key bindings that
 * result. The [Settings] section names the device in OemInfo, and the section of that name
 * supplies the device's own values, which go before the common ones. Key.* entries of the device
 * section end up in KeyBindings, which turns key codes into action codes and keeps state between
 * calls while a sequence is incomplete.
 */
#include "platform/KeyBindings.h"
#include "platform/PlatformProfile.h"

#include <gtest/gtest.h>

namespace korvel::platform {
namespace {

// The first section ends its lines with LF, the second with CRLF, so both endings are read in one
// pass.
constexpr char kProfile[] =
    "; a device\n"
    "[Settings]\n"
    "OemInfo = Road Device 5\n"
    "Traffic=false\n"
    "softkeyboardstartsminimized = true\n"
    "GPS.Port=7\n"
    "\n"
    "AfterBlank=lost\n"
    "[Road Device 5]\r\n"
    "Traffic = true\r\n"
    "GPS.Baud=4800\r\n"
    "Power.LockLevel=1\r\n"
    "Key.Enter=0x0D\r\n"
    "Key.Map=0xC1,0xC2\r\n"
    "Key.Unknown=0x41\r\n"
    "Key.Broken=1,0x2\r\n"
    "Empty=\r\n"
    "; a comment ends the block\r\n"
    "Late=1\r\n";

class DeviceProfileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a half-read profile.
    void SetUp() override { ASSERT_TRUE(profile_.readDevice(kProfile)); }
    PlatformProfile profile_;
};

TEST_F(DeviceProfileTest, SectionsEndAtTheirFirstBlankOrCommentLine) {
    EXPECT_EQ(profile_.oemInfo(), "Road Device 5");
    // Key names match whatever their case; the profile spells this one in small letters.
    EXPECT_TRUE(profile_.isTrue("SoftKeyboardStartsMinimized"));
    EXPECT_FALSE(profile_.has("AfterBlank"));
    EXPECT_FALSE(profile_.has("Late"));
    // A key with nothing after the equals sign counts as absent.
    EXPECT_FALSE(profile_.has("Empty"));
    // The device's value hides the common one.
    EXPECT_EQ(profile_.text("traffic"), "true");
}

TEST_F(DeviceProfileTest, KeyBindingsAndSequences) {
    KeyBindings& keys = profile_.keyBindings();
    ASSERT_EQ(keys.bindings().size(), 3u);  // the malformed one is dropped
    // An unknown action name does not drop the binding; it is kept with action 0.
    EXPECT_EQ(keys.bindings()[2].action, 0);
    EXPECT_EQ(keys.mapKey(13), 1);
    // 0xC1 starts the bound pair 0xC1,0xC2, so nothing is reported until the next key decides.
    EXPECT_EQ(keys.mapKey(0xC1), 0);
    // The second code completes the pair and gives the action of Key.Map.
    EXPECT_EQ(keys.mapKey(0xC2), -29);
    // A lone first key, then the flush: the first key's default command.
    EXPECT_EQ(keys.mapKey(0xC1), 0);
    EXPECT_EQ(keys.mapKey(KeyBindings::kFlushKey), 0);
    // A sequence broken by another key gives that key's default command.
    EXPECT_EQ(keys.mapKey(0xC1), 0);
    EXPECT_EQ(keys.mapKey(38), 2);
    EXPECT_EQ(keys.mapKey(0x41), 0);
    // Key 37 has no binding and no sequence is pending, so its default command comes back at once.
    EXPECT_EQ(keys.mapKey(37), 4);
}

TEST(KeyBindingsTest, ValuesAndActions) {
    struct Case {
        const char* value;
        bool accepted;
        std::vector<int32_t> codes;
    };
    // The rows fix the format: spaces around codes are ignored, the 0x prefix may be missing from
    // a two-digit code, and codes after the fourth are dropped without refusing the entry. A
    // trailing comma, a five-digit code or a lone digit without prefix refuses the whole value.
    const Case cases[] = {
        {"0x25", true, {0x25}},
        {"0D", true, {0x0D}},
        {" 0xC1 , 0xC2 ", true, {0xC1, 0xC2}},
        {"0x01,0x02,0x03,0x04,0x05", true, {1, 2, 3, 4}},
        {"1,0x2", false, {}},
        {"0x1,0x2", true, {1, 2}},
        {"0x12345", false, {}},
        {"0xZZ", false, {}},
        {"", false, {}},
        {"0x41,", false, {}},
    };
    for (const Case& c : cases) {
        KeyBindings keys;
        EXPECT_EQ(keys.add("Enter", c.value), c.accepted) << c.value;
        // A refused value adds no binding, so index 0 may only be read after acceptance.
        if (c.accepted) {
            EXPECT_EQ(keys.bindings()[0].codes, c.codes) << c.value;
        }
    }
    EXPECT_EQ(KeyBindings::actionCode("zoomin"), 8);
    EXPECT_EQ(KeyBindings::actionCode("BACK"), -27);
    EXPECT_EQ(KeyBindings::actionCode("Nothing"), 0);
    EXPECT_EQ(KeyBindings::defaultCommand(117), 8);
    EXPECT_EQ(KeyBindings::defaultCommand(65), 0);
}

TEST(DeviceProfileLoadTest, WithoutSettingsOrDeviceSection) {
    PlatformProfile profile;
    EXPECT_FALSE(profile.readDevice(""));
    EXPECT_FALSE(profile.readDevice("[Other]\nA=1\n"));
    EXPECT_FALSE(profile.has("A"));
    // Settings alone serve values.
    EXPECT_FALSE(profile.readDevice("[Settings]\nOemInfo=Gone\nA=1\n"));
    // The false result only reports the missing device section; the common values were read all
    // the same.
    EXPECT_EQ(profile.text("A"), "1");
}

}  // namespace
}  // namespace korvel::platform
