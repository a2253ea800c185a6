/*
 * Checks where the buttons of the tool bar, header and soft keys land, which of them a mode shows,
 * and which colours reach the screen. The bars take direction, device model, keyboard lock and
 * configured words from the fixture's host, so a test changes host first and then builds the bar
 * or repeats setMode, layout or the caption call to see the effect. Rectangles include their right
 * and bottom edges: 0 to 99 is 100 pixels. Painted results are read back from a TestScreen as
 * 16-bit 5-6-5 values, so 0xF800 is pure red and 0x001F pure blue.
 */
#include "UiFixtures.h"
#include "ui/bars/DialogHeaderBar.h"
#include "ui/bars/SoftKeyBar.h"
#include "ui/elements/IconTextElement.h"
#include "ui/elements/IconToolBar.h"

namespace korvel::test {
namespace {

using BarsTest = UiTest;

TEST_F(BarsTest, TwoGradientFaceSplitsAtFortyPercentAndCaptionIsInset) {
    TestScreen screen(100, 40);
    IconTextElement button;
    button.borderWhenNormal = false;
    // The middle column is expected to be pure red above and pure blue below. Green would read
    // back as 0x07E0, so a mixed up order of the eight colours shows in the pixel checks.
    button.setFaceColours(
        {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00});
    button.setBounds(0, 0, 99, 39);
    // 40 % of the 40 rows is 16. The value is the last row of the upper face and not its number of
    // rows: row 16 is still red.
    EXPECT_EQ(button.splitHeight(), 16);
    // The inset is the same on opposite sides: 3 pixels left and right (99 - 96), 11 above and
    // below (39 - 28).
    EXPECT_EQ(button.captionRect(), (Rect{3, 11, 96, 28}));
    button.setFlag(kFlagDirty, true);
    button.paintBackground(screen.canvas());
    EXPECT_EQ(screen.pixel(50, 16), 0xF800);  // upper face: rows 0 to 16
    EXPECT_EQ(screen.pixel(50, 17), 0x001F);  // lower face: rows 17 to 39
    EXPECT_EQ(screen.pixel(50, 39), 0x001F);

    button.setPressed(true);
    button.faceWhenPressed = false;
    // The first paint left blue at this place. Clearing the pixels makes 0 mean that nothing was
    // drawn, instead of showing the old face.
    std::fill(screen.pixels.begin(), screen.pixels.end(), 0);
    button.paintBackground(screen.canvas());
    EXPECT_EQ(screen.pixel(50, 20), 0);  // no face while pressed, only the border
}

// With a border the frame ends one pixel short of the bounds, at 98 and 38. Without one it fills
// them, although borderWidth is still 2, so borderWhenNormal decides and not the width. The bounds
// are set again after the change so that the frame is worked out under the new setting.
TEST_F(BarsTest, BorderedFaceStopsBeforeTheRightAndBottomEdges) {
    IconTextElement button;
    button.borderWidth = 2;
    button.setBounds(0, 0, 99, 39);
    EXPECT_EQ(button.frame(), (Rect{0, 0, 98, 38}));
    button.borderWhenNormal = false;
    button.setBounds(0, 0, 99, 39);
    EXPECT_EQ(button.frame(), (Rect{0, 0, 99, 39}));
}

struct ToolBarCase {
    int mode;
    bool rtl;
    // The expected outcome, not a setting: whether the left button's left edge lies before the
    // right button's.
    bool leftOnLeft;
    bool middleShown;
};

// Right-to-left swaps the outer buttons in modes 0 and 2 but not in mode 8, which keeps the left
// button on the left even with rtl set.
TEST_F(BarsTest, ToolBarPlacesItsButtonsByModeAndDirection) {
    for (const ToolBarCase& c :
         {ToolBarCase{0, false, true, false}, ToolBarCase{2, false, true, true}, ToolBarCase{0, true, false, false},
          ToolBarCase{2, true, false, true}, ToolBarCase{8, true, true, true}}) {
        host.rtl = c.rtl;
        IconToolBar bar;
        bar.setMode(c.mode);
        bar.setBounds(0, 200, 319, 239);
        EXPECT_EQ(bar.leftButton.bounds().left < bar.rightButton.bounds().left, c.leftOnLeft)
            << "mode " << c.mode << " rtl " << c.rtl;
        EXPECT_EQ(bar.middleButton.isVisible(), c.middleShown) << "mode " << c.mode;
    }
}

TEST_F(BarsTest, ToolBarGeometry) {
    IconToolBar bar;
    bar.setMode(IconToolBar::kModeSoftKeys);
    bar.setBounds(0, 0, 199, 39);
    // Two halves of 100 x 40, faces 90 x 70 %.
    EXPECT_EQ(bar.leftButton.bounds(), (Rect{5, 6, 94, 33}));
    // Each half is 100 wide: 90 % is 90, leaving 5 on either side, so the right face runs from 105
    // to 194. Of the 40 rows 70 % is 28, leaving 6 above and below, hence rows 6 to 33.
    EXPECT_EQ(bar.rightButton.bounds(), (Rect{105, 6, 194, 33}));
    EXPECT_EQ(bar.leftButton.captionPixels, 14);

    // The bounds are not set again, so setMode itself has to lay the buttons out anew within the
    // bounds it already has.
    bar.setMode(IconToolBar::kModeInfo);
    // Middle region 40 wide from x = 80.
    EXPECT_EQ(bar.middleButton.bounds(), (Rect{82, 6, 117, 33}));
    EXPECT_FALSE(bar.contains(&bar.extraButton));
    bar.setMode(IconToolBar::kModePhoto);
    EXPECT_TRUE(bar.contains(&bar.extraButton));
    // Photo mode has two regions of 40 side by side, centred together on x = 100: 60 to 99 and 100
    // to 139. Each face is 36 wide with 2 to spare on either side, so the middle button moves from
    // 82 to 62 and the extra one starts at 102.
    EXPECT_EQ(bar.middleButton.bounds().left, 62);
    EXPECT_EQ(bar.extraButton.bounds(), (Rect{102, 6, 137, 33}));  // in the gap beside the middle button
    EXPECT_LT(bar.extraButton.bounds().right, bar.rightButton.bounds().left);
    // Leaving photo mode must take the extra button out of the bar again, not just leave it
    // unused.
    bar.setMode(IconToolBar::kModeSoftKeys);
    EXPECT_FALSE(bar.contains(&bar.extraButton));
}

TEST_F(BarsTest, KeyboardModeFallsBackWhenTheProfileDisablesTheKeyboard) {
    IconToolBar bar;
    bar.setMode(IconToolBar::kModeKeyboard);
    EXPECT_EQ(bar.mode(), IconToolBar::kModeKeyboard);
    host.keyboardDisabled = true;
    // The bar is already in keyboard mode here. An early return for an unchanged mode would skip
    // the look at the lock and leave the keyboard button in place.
    bar.setMode(IconToolBar::kModeKeyboard);
    EXPECT_EQ(bar.mode(), IconToolBar::kModeSoftKeys);
    bar.setBounds(0, 0, 199, 39);
    EXPECT_FALSE(bar.middleButton.isVisible());
}

// The mode is chosen in the constructor, so host.model has to be set before the bar exists. Model
// 39 lies between 38 and 40 yet starts in mode 0, so the models cannot be tested as a range.
TEST_F(BarsTest, ToolBarStartsInTheDeviceMode) {
    for (const auto& [model, mode] : {std::pair{0, 0}, std::pair{38, 7}, std::pair{40, 7}, std::pair{39, 0}}) {
        host.model = model;
        IconToolBar bar;
        EXPECT_EQ(bar.mode(), mode) << "model " << model;
    }
}

TEST_F(BarsTest, CaptionsCarryTheConfiguredWords) {
    IconToolBar bar;
    bar.setLeftCaption("OK");
    bar.setRightCaption("Back");
    EXPECT_EQ(bar.leftButton.caption, "OK");
    EXPECT_EQ(bar.rightButton.caption, "Back");
    host.oem["AdditionalStrings/OptionPane/addToAffirmative"] = "(yes)";
    host.oem["AdditionalStrings/OptionPane/addToNegative"] = "(no)";
    // The words are looked up when a caption is set, so both captions are set again after the
    // configuration changes. The word follows the caption after one blank.
    bar.setLeftCaption("OK");
    bar.setRightCaption("Back");
    EXPECT_EQ(bar.leftButton.caption, "OK (yes)");
    EXPECT_EQ(bar.rightButton.caption, "Back (no)");
    // A null caption gives an empty one even with a word configured; the word is not shown on its
    // own.
    bar.setLeftCaption(nullptr);
    EXPECT_EQ(bar.leftButton.caption, "");
}

TEST_F(BarsTest, MiddleIconsComeFromTheImagesArchive) {
    IconToolBar bar;
    bar.setMode(IconToolBar::kModeInfo);
    bar.setBounds(0, 0, 199, 49);  // half of 50 gives the 24 step
    ASSERT_TRUE(bar.middleButton.image.hasImage());
    EXPECT_EQ(bar.middleButton.image.image()->width, 24);
    // The keyboard symbol is a drawn shape, so the change of mode must also drop the archive image
    // of the mode before.
    bar.setMode(IconToolBar::kModeKeyboard);
    EXPECT_TRUE(bar.middleButton.useShape);
    EXPECT_FALSE(bar.middleButton.image.hasImage());
}

TEST_F(BarsTest, HeaderModes) {
    TestScreen screen(240, 320);
    RasterCanvas& canvas = screen.canvas();
    // The header takes its height from the canvas's icon size, so that has to be computed before
    // the first layout.
    canvas.computeIconSize();
    DialogHeaderBar header;
    header.mode = DialogHeaderBar::kKeyboard;
    header.layout({0, 0, 239, 319}, canvas);
    const int height = header.bounds().bottom + 1;
    EXPECT_EQ(height, canvas.iconSize);
    ASSERT_TRUE(header.rightKey.isVisible());
    EXPECT_EQ(header.rightKey.bounds().left, 5);
    EXPECT_EQ(header.rightKey.bounds().right - header.rightKey.bounds().left + 1, 32);  // 10 % of 240 is less

    host.rtl = true;
    header.layout({0, 0, 239, 319}, canvas);
    // Mirrored, the key keeps the same margin of 5 from the other edge: 239 - 5 = 234.
    EXPECT_EQ(header.rightKey.bounds().right, 234);

    host.keyboardDisabled = true;
    header.layout({0, 0, 239, 319}, canvas);
    // The layout itself changes the header's mode when the keyboard is locked. The change stays,
    // which is why the clock part below sets the mode afresh.
    EXPECT_EQ(header.mode, DialogHeaderBar::kTitle);
    EXPECT_FALSE(header.rightKey.isVisible());
    EXPECT_EQ(header.titleLabel.bounds(), (Rect{5, 0, 234, height - 1}));

    host.rtl = false;
    header.mode = DialogHeaderBar::kClock;
    host.settings["TimeFormat"] = "12h";
    header.layout({0, 0, 239, 319}, canvas);
    EXPECT_TRUE(header.clock.isVisible());
    EXPECT_EQ(header.clock.text(), "1:05 PM");
    EXPECT_EQ(header.clock.bounds().left, 7);  // 3 % of 240
    host.rtl = true;
    header.layout({0, 0, 239, 319}, canvas);
    // 3 % of 240 is 7.2, cut to 7. The clock starts at 7 from the left, or ends at 239 - 7 = 232
    // when mirrored.
    EXPECT_EQ(header.clock.bounds().right, 232);
}

TEST_F(BarsTest, HeaderKeepsItsTitle) {
    DialogHeaderBar header;
    header.setTitle("Settings");
    EXPECT_EQ(header.title(), "Settings");
    header.setTitle(nullptr);
    EXPECT_EQ(header.title(), "");
}

// The face keeps 5 pixels from each edge, which leaves 40 of the 50 rows. The split lies 20 rows
// into it, and 22 when pressed.
TEST_F(BarsTest, PressedSoftKeyLowersItsSplitLine) {
    SoftKeyBar key;
    key.setBounds(0, 0, 99, 49);
    const Rect face = key.face();
    EXPECT_EQ(face, (Rect{5, 5, 94, 44}));
    EXPECT_EQ(key.splitY(), 5 + 20);
    key.setPressed(true);
    EXPECT_EQ(key.splitY(), 5 + 22);

    TestScreen screen(100, 50);
    // Only entry 0 is filled, and both the normal and the pressed paint below are expected to use
    // its colours.
    key.colours[0] = {true, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF};
    key.setPressed(false);
    key.paint(screen.canvas());
    EXPECT_EQ(screen.pixel(50, 24), 0xF800);
    EXPECT_EQ(screen.pixel(50, 26), 0x001F);
    key.setPressed(true);
    key.paint(screen.canvas());
    // Row 26 lies below the normal split at 25 and above the pressed one at 27, so the same pixel
    // turns from blue to red.
    EXPECT_EQ(screen.pixel(50, 26), 0xF800);
}

}  // namespace
}  // namespace korvel::test
