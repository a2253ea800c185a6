/*
 * Drives the volume control between a fake host and a fake root dialog, which together close its
 * loop. At layout the control reads the level, the sound player and the media player from the
 * host. Releasing the bar sends up or down commands to the root, which changes the level in the
 * same host, and the control goes on until the level fits the bar or its step limit is reached.
 * Tests that send commands first show the root and then lay the control out. The screen tap volume
 * bypasses all this and goes straight to the host's registry.
 */
#include "screens/map/VolumeControl.h"
#include "ui/TestScreen.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace korvel {
namespace {

using test::ProbeDialog;
using test::TestScreen;
using Events = std::vector<ProbeDialog::Event>;

struct FakeVolumeHost : VolumeControlHost {
    bool hasSoundPlayer() override { return player; }
    int speakerLevel() override { return level; }
    bool mediaPlayerAvailable() override { return media; }
    // The value is stored even when an error is set, so a test can check the write and the
    // returned code separately.
    int writeRegistryNumber(const std::string& key, const std::string& name, uint32_t value) override {
        registry[key + "/" + name] = value;
        return registryError;
    }
    bool player = true;
    bool media = false;
    int level = 4;
    int registryError = 0;
    std::map<std::string, uint32_t> registry;
};

// The map screen's answer to the volume commands: one level up or down.
struct VolumeRoot : ProbeDialog {
    explicit VolumeRoot(FakeVolumeHost& host, bool answers) : host_(host), answers_(answers) {}
    // The base records the event first, so a root that does not answer still shows what was sent.
    // The level is not limited here.
    void handleEvent(int kind, intptr_t id) override {
        ProbeDialog::handleEvent(kind, id);
        if (!answers_ || kind != 1) return;
        if (id == VolumeControl::kCommandVolumeUp) ++host_.level;
        if (id == VolumeControl::kCommandVolumeDown) --host_.level;
    }
    FakeVolumeHost& host_;
    bool answers_;
};

struct VolumeControlTest : ::testing::Test {
    VolumeRoot* showRoot(bool answers) {
        auto* root = new VolumeRoot(host, answers);
        root->addChild(&control);  // the control reaches the root through its stack
        screen.show(root);
        // Showing the dialog may itself record events, and the tests compare the whole list.
        root->events.clear();
        return root;
    }
    // Edges are inclusive: a width of 200 from column 10 ends at 209, and a height of 20 from row
    // 100 ends at 119.
    void layOut(int height, int width = 200) {
        control.layout(Rect{10, 100, 10 + width - 1, 100 + height - 1}, screen.canvas());
    }
    // The event goes straight to the control, so the caller, not a hit test, decides which element
    // was touched.
    void pointer(int kind, UIElement* element, int x = 0) {
        PointerEvent event;
        event.target = &control;
        event.element = element;
        event.x = x;
        event.y = control.bar.knob().y;
        control.handlePointer(kind, event);
    }
    // Drags the bar's knob to the given percent and lets go.
    void dragBarTo(int percent) {
        pointer(kPointerPress, &control.bar, control.bar.knob().x);
        // Stands in for the move events of a drag: the release acts on the value the bar has by
        // then.
        control.bar.value = percent;
        pointer(kPointerRelease, &control.bar, control.bar.knob().x);
    }

    FakeVolumeHost host;
    TestScreen screen{320, 240};
    VolumeControl control{host};
};

// Gaps of 5 pixels surround the bar: it starts at 30 + 5 = 35, and once the music button appears
// at 169 it ends at 164 instead of 204.
TEST_F(VolumeControlTest, LayoutPlacesButtonsBarAndIcons) {
    layOut(20);
    EXPECT_EQ(control.iconSize(), 16);
    // No images archive: the buttons draw their pictures as shapes.
    EXPECT_TRUE(control.speakerButton.useShape);
    EXPECT_EQ(control.speakerButton.shape.shape, &builtinShape(BuiltinShape::Loudspeaker));
    EXPECT_EQ(control.speakerButton.bounds(), (Rect{10, 101, 30, 118}));
    EXPECT_FALSE(control.musicButton.isVisible());
    EXPECT_EQ(control.bar.bounds(), (Rect{35, 100, 204, 119}));  // 5 pixels from the right edge
    EXPECT_EQ(control.bar.value, 75);                            // level 4

    host.media = true;
    layOut(40);
    EXPECT_EQ(control.iconSize(), 32);
    EXPECT_TRUE(control.musicButton.isVisible());
    EXPECT_EQ(control.musicButton.bounds(), (Rect{169, 101, 209, 138}));
    EXPECT_EQ(control.bar.bounds().right, 164);

    host.player = false;
    layOut(40);
    EXPECT_EQ(control.bar.value, 0);
}

// 50 percent already belongs to level 3, so the layout leaves the user's position alone. Level 1
// does not match it, and the bar moves to that level's own value, 15.
TEST_F(VolumeControlTest, LayoutKeepsABarPercentOfTheSameLevel) {
    host.level = 3;
    control.bar.value = 50;
    layOut(20);
    EXPECT_EQ(control.bar.value, 50);
    host.level = 1;
    layOut(20);
    EXPECT_EQ(control.bar.value, 15);
}

TEST_F(VolumeControlTest, ReleasingTheBarStepsTheLevelThroughTheRoot) {
    VolumeRoot* root = showRoot(true);
    layOut(20);
    dragBarTo(50);
    EXPECT_EQ(root->events, (Events{{1, VolumeControl::kCommandVolumeDown}}));
    EXPECT_EQ(host.level, 3);
    EXPECT_FALSE(control.bar.hasFlag(kFlagPressed));

    root->events.clear();
    // The first drag left level 3, and 100 percent stands for level 5, so two commands are needed.
    dragBarTo(100);
    EXPECT_EQ(root->events.size(), 2u);
    EXPECT_EQ(host.level, 5);
}

TEST_F(VolumeControlTest, ARootThatIgnoresTheCommandsEndsTheReleaseAfterFiveSteps) {
    VolumeRoot* root = showRoot(false);
    layOut(20);
    dragBarTo(0);
    // The level stays at 4 whatever is sent, so only the step limit ends the loop.
    EXPECT_EQ(root->events, (Events(VolumeControl::kMaxLevelSteps, {1, VolumeControl::kCommandVolumeDown})));
}

TEST_F(VolumeControlTest, ButtonsSendTheirCommandOnlyWhenPressedAndReleasedOnThem) {
    host.media = true;
    VolumeRoot* root = showRoot(true);
    layOut(20);
    // A press that began on the bar and ends on the loudspeaker sends nothing.
    pointer(kPointerPress, &control.bar, control.bar.knob().x);
    pointer(kPointerRelease, &control.speakerButton);
    EXPECT_TRUE(root->events.empty());
    // The bar loses its pressed mark although the release came on another element.
    EXPECT_FALSE(control.bar.hasFlag(kFlagPressed));

    pointer(kPointerPress, &control.speakerButton);
    EXPECT_TRUE(control.speakerButton.hasFlag(kFlagPressed));
    pointer(kPointerRelease, &control.speakerButton);
    pointer(kPointerPress, &control.musicButton);
    pointer(kPointerRelease, &control.musicButton);
    EXPECT_EQ(root->events, (Events{{1, VolumeControl::kCommandSpeaker}, {1, VolumeControl::kCommandMusic}}));
    EXPECT_FALSE(control.speakerButton.hasFlag(kFlagPressed));
    EXPECT_FALSE(control.musicButton.hasFlag(kFlagPressed));
}

// Off is stored as 0 and on as 2, not 1. An error from the host is returned unchanged.
TEST_F(VolumeControlTest, ScreenTapVolumeGoesToTheRegistryStore) {
    EXPECT_EQ(VolumeControl::writeScreenTapVolume(host, false), 0);
    EXPECT_EQ(host.registry["ControlPanel\\Volume/Screen"], 0u);
    EXPECT_EQ(VolumeControl::writeScreenTapVolume(host, true), 0);
    EXPECT_EQ(host.registry["ControlPanel\\Volume/Screen"], 2u);
    host.registryError = 5;
    EXPECT_EQ(VolumeControl::writeScreenTapVolume(host, false), 5);
}

}  // namespace
}  // namespace korvel
