// The icon grid's cell: icon and caption placement, the pop-up cell's grid
// lines, the disabled look and the external picture that replaces the
// placeholder icon after its delay.
#include "GridFixture.h"

#include "graphics/image/Image.h"

namespace korvel::test {
namespace {

// Builds a button without any dialog around it: the fields are set by hand, layout() works out the
// positions or arms the picture request, and the tests then read back the geometry, the painted
// pixels or the image events. A field changed after layout() needs another layout() before its
// effect on the positions can be read.
class IconGridButtonTest : public GridTest {
protected:
    // A button laid out in rect on the screen's canvas.
    std::unique_ptr<IconGridButton> laidOut(const char* base, const char* icon, const Rect& rect, int style = 0) {
        auto button = std::make_unique<IconGridButton>(base);
        button->iconName = icon;
        button->style = style;
        button->setBounds(rect);
        button->layout(rect, screen.canvas());
        return button;
    }
    TestScreen screen{240, 320};
};

TEST_F(IconGridButtonTest, IconAndCaptionAreCentredTogetherByAlignment) {
    const Rect cell{0, 0, 99, 59};
    auto button = laidOut("wheel", "24/wheel", cell);
    EXPECT_EQ(button->margin(), 3);
    EXPECT_EQ(button->caption.bounds().bottom, 59 - 6);
    EXPECT_EQ(button->caption.bounds().left, 6);
    ASSERT_NE(button->icon(), nullptr);
    const int captionTop = button->caption.bounds().top;
    EXPECT_EQ(captionTop, button->iconPosition().y + 24);
    // Icon and caption sample share the middle of the cell.
    const int textHeight = 2 * (29 - button->iconPosition().y) - 24;
    EXPECT_GT(textHeight, 0);
    struct Case {
        int mode, x;
    };
    // The middle column of 0..99 is 49 and the icon is 24 wide. Mode 0 starts the icon at 49, mode
    // 1 ends it there (49 - 24 = 25) and mode 2 centres it (49 - 12 = 37). Modes 3 and 4 keep 7
    // pixels from the left and right edges, 99 - 7 - 24 = 68.
    for (const Case& c : {Case{0, 49}, Case{1, 25}, Case{2, 37}, Case{3, 7}, Case{4, 68}}) {
        button->alignment = c.mode;
        button->layout(cell, screen.canvas());
        EXPECT_EQ(button->iconPosition().x, c.x) << c.mode;
    }
    // Without an icon the caption alone is centred.
    auto bare = laidOut("none", "24/none", cell);
    EXPECT_EQ(bare->icon(), nullptr);
    EXPECT_LT(bare->caption.bounds().top, 29);
    EXPECT_GT(bare->caption.bounds().top, 15);
}

TEST_F(IconGridButtonTest, PopupCellsDrawTheOuterLinesOfTheFirstRowAndColumnOnly) {
    RasterCanvas& canvas = screen.canvas();
    canvas.setClipRect({0, 0, 240, 320});
    const uint16_t border = rgb565(UIScheme::current().PopupMenuButtonBorderColor);
    const uint16_t face = rgb565(UIScheme::current().PopupMenuButtonBackgroundColor);
    struct Case {
        bool firstRow, firstColumn;
    };
    // The three cases paint over each other in the same place. The second expects the face colour
    // where the first drew its top and left lines, so it also shows that the background covers an
    // earlier border.
    for (const Case& c : {Case{true, true}, Case{false, false}, Case{true, false}}) {
        const Rect cell{20, 20, 79, 79};
        auto button = laidOut("wheel", "24/wheel", cell, IconGridButton::kStylePopup);
        button->firstRow = c.firstRow;
        button->firstColumn = c.firstColumn;
        button->paintBackground(canvas);
        EXPECT_EQ(screen.pixel(50, 20), c.firstRow ? border : face) << c.firstRow;
        EXPECT_EQ(screen.pixel(20, 50), c.firstColumn ? border : face) << c.firstColumn;
        // Right and bottom lines are drawn in every case, so an inner cell can leave out its top
        // and left ones: its neighbours' lines already stand there. Edges are inclusive, which
        // puts the line on 79 itself.
        EXPECT_EQ(screen.pixel(79, 50), border);
        EXPECT_EQ(screen.pixel(50, 79), border);
    }
}

TEST_F(IconGridButtonTest, DisabledCellsGreyTheirTextExceptInThePopup) {
    const UIScheme& s = UIScheme::current();
    struct Case {
        int style;
        bool enabled;
        uint32_t colour;
    };
    for (const Case& c : {Case{0, true, s.ButtonTextColor}, Case{0, false, s.ButtonDisabledTextColor},
                          Case{1, false, s.ButtonDisabledTextColor}, Case{2, false, s.PopupMenuButtonTextColor}}) {
        auto button = laidOut("wheel", "24/wheel", {0, 0, 79, 79}, c.style);
        button->setFlag(kFlagEnabled, c.enabled);
        button->paint(screen.canvas());
        // The colour is read after paint(), which picks it from the style and the enabled flag.
        EXPECT_EQ(button->caption.colour, c.colour) << c.style << c.enabled;
        // The shared picture is greyed for the one draw only.
        EXPECT_EQ(button->icon()->grey, 0);
    }
}

TEST_F(IconGridButtonTest, TheExternalPictureReplacesThePlaceholderOnceAfterTheDelay) {
    const std::string photo = writeFile(dir.file("photo.png"), squarePng(96));
    auto button = std::make_unique<IconGridButton>(photo.c_str());
    button->externalImage = true;
    button->placeholderIcon = "24/wheel";
    const Rect cell{0, 0, 99, 99};
    button->layout(cell, screen.canvas());
    ASSERT_NE(button->icon(), nullptr);
    EXPECT_EQ(std::string(button->icon()->name.c_str()), "24/wheel");
    after(200);
    button->layout(cell, screen.canvas());  // re-arms: one request, 250 ms from here
    // Now 350 ms after the first layout but only 150 after the second. A request still counting
    // from the first layout would have fired at 250, so the missing event shows that the second
    // layout replaced it.
    after(150);
    EXPECT_EQ(button->lastImageEvent(), 0);
    EXPECT_TRUE(button->externalRequestPending());
    after(150);
    EXPECT_EQ(button->lastImageEvent(), ImageCache::kAvailable);
    EXPECT_TRUE(button->externalImageShown());
    EXPECT_EQ(std::string(button->icon()->name.c_str()), photo);
    EXPECT_LE(button->icon()->width, IconGridButton::kExternalSide);

    // A picture that cannot be read leaves the placeholder.
    auto missing = std::make_unique<IconGridButton>(dir.file("absent.png").c_str());
    missing->externalImage = true;
    missing->placeholderIcon = "24/wheel";
    missing->layout(cell, screen.canvas());
    after(300);
    EXPECT_EQ(missing->lastImageEvent(), ImageCache::kLoadFailed);
    EXPECT_FALSE(missing->externalImageShown());
    EXPECT_EQ(std::string(missing->icon()->name.c_str()), "24/wheel");
}

}  // namespace
}  // namespace korvel::test
