/*
 * Follows the Today tile from its layout to its actions. querySize() fixes the icon size and the
 * gap in the state behind todayState(); iconRect() and pressAt() then work from it, so a size must
 * be queried before rectangles or taps mean anything, while navigate() moves the selection kept
 * there. runAction() reaches the device through ProgramShell, which lets a test count tries and
 * waits without real time passing. The last test uses the built library and the korvel-today
 * program, tied together by the registry.
 */
#include "CompanionFixture.h"
#include "common/ShellPlaces.h"
#include "platform/linux/RegistryStore.h"
#include "today/TodayItem.h"

#include <filesystem>

namespace korvel::companions {
namespace {

using Registration = int32_t (*)();

class TodayItemTest : public test::DeviceFixture {
protected:
    // The state outlives a single test, so sizes and selections of one would otherwise reach the
    // next.
    void SetUp() override { todayState() = TodayState{}; }
};

TEST_F(TodayItemTest, SizeAndIconRectangles) {
    // Each expected gap equals ((shorter side - t) / 5 - icon) / 2 in whole numbers. For 240x320
    // with t 13: 227 / 5 = 45, 45 - 32 = 13, 13 / 2 = 6. For 240x400 the icon is 64, so 45 - 64 =
    // -19 and the gap is -9.
    struct Case {
        int w, h, t;
        int icon, height, gap;
    } cases[] = {
        {240, 320, 13, 32, 38, 6}, {320, 240, 13, 32, 38, 6}, {480, 640, 26, 64, 76, 13}, {240, 400, 13, 64, 76, -9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        todayState() = TodayState{};
        TodayListItem item;
        EXPECT_TRUE(querySize(item, c.w, c.h, c.t));
        EXPECT_EQ(todayState().iconSize, c.icon);
        EXPECT_EQ(item.height, c.height);
        EXPECT_EQ(todayState().gap, c.gap);
        // Known size and a record with a height: nothing changes.
        EXPECT_FALSE(querySize(item, 800, 800, 0));
    }
    TodayListItem item;
    todayState() = TodayState{};
    querySize(item, 240, 320, 13);
    const IconRect second = iconRect(1);
    // An icon of 32 with a gap of 6 on both sides takes 44, so index 1 runs from 44 to 88. The
    // five icons have indexes 0 to 4; index 5 gives a right edge of 0.
    EXPECT_EQ(second.left, 44);
    EXPECT_EQ(second.right, 88);
    EXPECT_EQ(second.bottom, 38);
    EXPECT_EQ(iconRect(5).right, 0);
}

TEST_F(TodayItemTest, KeysWrapAndTapsSelect) {
    TodayListItem item;
    querySize(item, 240, 320, 13);
    // With -1 nothing is selected: left then goes to the last icon and right to the first. A key
    // that is not handled returns false and leaves the selection alone.
    struct Case {
        int from, key, to;
        bool moved;
    } cases[] = {{0, kVkLeft, 4, true},   {-1, kVkLeft, 4, true}, {4, kVkRight, 0, true},
                 {-1, kVkRight, 0, true}, {2, kVkRight, 3, true}, {2, 0x26, 2, false}};
    for (const Case& c : cases) {
        todayState().selected = c.from;
        EXPECT_EQ(navigate(c.key), c.moved);
        EXPECT_EQ(todayState().selected, c.to);
    }
    pressAt(50, 10);
    EXPECT_EQ(todayState().selected, 1);
    // A tap outside every icon clears the selection; its release runs nothing.
    pressAt(50, 38);
    // x = 50 lies within icon 1, but y = 38 equals its bottom edge, which no longer belongs to it.
    EXPECT_EQ(todayState().selected, -1);
    release();
    EXPECT_EQ(todayState().selected, -1);
}

// A device whose program is closed: it answers only after some tries.
class ClosedProgram : public ProgramShell {
public:
    bool activate() override { return false; }
    std::string findProgram() override { return installed ? "/program/korvel" : ""; }
    bool startProgram(const std::string& path) override {
        started = path;
        return true;
    }
    bool postAction(uint32_t action) override {
        if (++tries < answersAfter) return false;
        posted = action;
        return true;
    }
    void sleepMs(int ms) override { slept += ms; }

    bool installed = true;
    int answersAfter = 3, tries = 0, slept = 0;
    std::string started;
    uint32_t posted = 0;
};

TEST_F(TodayItemTest, HouseStartsTheProgramWaitsAndPostsHome) {
    ClosedProgram device;
    EXPECT_TRUE(runAction(1, device));
    EXPECT_EQ(device.started, "/program/korvel");
    EXPECT_EQ(device.posted, 1u);
    // The third try succeeds, so there are two waits of 1000 ms.
    EXPECT_EQ(device.slept, 2000);

    ClosedProgram never;
    never.answersAfter = 100;
    EXPECT_FALSE(runAction(4, never));
    // One try at once and ten more, each after a wait of 1000 ms; the last failure is not followed
    // by another wait.
    EXPECT_EQ(never.tries, 11);
    EXPECT_EQ(never.slept, 10000);

    ClosedProgram missing;
    missing.installed = false;
    EXPECT_FALSE(runAction(2, missing));
    EXPECT_TRUE(missing.started.empty());
    EXPECT_EQ(missing.tries, 0);
}

TEST_F(TodayItemTest, RegistrationAndTheHost) {
    auto registerItem = reinterpret_cast<Registration>(symbol(kTodayLibrary, "RegisterItem"));
    auto unregisterItem = reinterpret_cast<Registration>(symbol(kTodayLibrary, "UnregisterItem"));
    ASSERT_TRUE(registerItem && unregisterItem);
    const std::string shot = root() + "/tile.bmp";
    EXPECT_EQ(unregisterItem(), 2);
    EXPECT_EQ(run({test::kBin + "/korvel-today", "--shot", shot}), 1);

    ASSERT_EQ(registerItem(), 0);
    platform::RegistryStore registry;
    EXPECT_EQ(registry.valueNames(kTodayItemKey), (std::vector<std::string>{"Type", "Enabled", "LastState", "Options",
                                                                            "Order", "Flags", "Selectability", "DLL"}));
    EXPECT_EQ(registry.readNumber(kTodayItemKey, "Order"), 32u);
    EXPECT_EQ(run({test::kBin + "/korvel-today", "--size", "240x320", "--shot", shot}), 0);
    // A BMP of the screen's width and the item's height.
    const std::string bytes = test::fileBytes(shot);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // A BMP stores its width from byte 18 and its height from byte 22, low byte first. Without the
    // cast a signed char would turn 240 into -16.
    EXPECT_EQ(uint8_t(bytes[18]) | uint8_t(bytes[19]) << 8, 240);
    EXPECT_EQ(uint8_t(bytes[22]) | uint8_t(bytes[23]) << 8, 38);

    EXPECT_EQ(unregisterItem(), 0);
    EXPECT_FALSE(registry.keyExists(kTodayItemKey));
}

}  // namespace
}  // namespace korvel::companions
