/*
 * Exercises the small drawing elements: pictures, shapes, glyphs, the saved background, the busy
 * indicator and check marks. Tests take one of two paths: they set bounds and compare the geometry
 * an element computes, or paint into a TestScreen and read single pixels back. Pixels come back as
 * 16-bit 5-6-5 values, so 0xFFFF is white, 0xF800 red and 0x001F blue, while canvas colours are
 * 32-bit with alpha first. Rectangles include their right and bottom edges, so (0, 0, 39, 39) is
 * 40 x 40. Painting accumulates on the same canvas, which makes the order of fills and paints
 * inside a test matter.
 */
#include "UiFixtures.h"
#include "graphics/canvas/Shape.h"
#include "graphics/image/Image.h"
#include "ui/elements/BufferedElement.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/BusyIndicator.h"
#include "ui/elements/CheckMark.h"
#include "ui/elements/GlyphElement.h"
#include "ui/elements/ImageElement.h"
#include "ui/elements/ShapeElement.h"
#include "ui/elements/ShapeIconElement.h"

namespace korvel::test {
namespace {

using DrawableElementsTest = UiTest;

// The outline is closed by hand: the fifth point returns to the origin and carries kEndOfRun,
// which ends the run. The fill is opaque red, so painted pixels can be recognised by their red
// part.
Shape boxShape(int w, int h) {
    Shape shape;
    shape.width = w;
    shape.height = h;
    ShapePath path;
    path.filled = 1;
    path.fillColour = 0xFFFF0000;
    path.runs = {{{0, 0, 1}, {w, 0, 1}, {w, h, 1}, {0, h, 1}, {0, 0, ShapePoint::kEndOfRun}}};
    shape.paths = {path};
    return shape;
}

TEST_F(DrawableElementsTest, ImageElementTakesCachedPicturesAndNothingForMissingOnes) {
    ImageElement element;
    element.setImageName("24/info");
    ASSERT_TRUE(element.hasImage());
    EXPECT_EQ(element.image()->width, 24);
    EXPECT_TRUE(cache.contains("24/info"));

    // The element still holds 24/info here, so this also shows that a name without a picture drops
    // the previous one instead of keeping it.
    element.setImageName("24/absent");
    EXPECT_FALSE(element.hasImage());
    element.setImageName(nullptr);
    EXPECT_EQ(element.image(), nullptr);
    element.setImagePath(nullptr);
    EXPECT_EQ(element.image(), nullptr);
}

TEST_F(DrawableElementsTest, ImageElementRefusesPictureFilesBeyondItsLimits) {
    const std::string small = writeFile(dir.file("small.png"), squarePng(8));
    // One pixel wider than allowed and only one high, so the side limit alone can refuse it. The
    // buffer needs three bytes per pixel for this colour type.
    const std::string wide = writeFile(dir.file("wide.png"),
                                       encodePng(png(ImageElement::kMaxSide + 1, 1, 2, 8,
                                                     std::vector<uint8_t>(size_t(ImageElement::kMaxSide + 1) * 3, 0))));
    ImageElement element;
    element.setImagePath(small.c_str());
    ASSERT_TRUE(element.hasImage());
    // The small picture is still set, so a refused file has to empty the element, not just be
    // ignored.
    element.setImagePath(wide.c_str());
    EXPECT_FALSE(element.hasImage());

    // At the limits: sides of exactly kMaxSide, files of exactly kMaxFileBytes
    // (a small picture followed by padding its decoder never reads).
    const auto side = size_t(ImageElement::kMaxSide);
    std::vector<uint8_t> padded = squarePng(8);
    padded.resize(ImageElement::kMaxFileBytes, 0);
    std::vector<uint8_t> overPadded = padded;
    // One byte past kMaxFileBytes with the same picture in front, so only the file size separates
    // this case from the accepted one.
    overPadded.push_back(0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool shown;
    };
    const Case cases[] = {
        {"widest.png", encodePng(png(int(side), 1, 2, 8, std::vector<uint8_t>(side * 3, 0))), true},
        {"tallest.png", encodePng(png(1, int(side), 0, 8, std::vector<uint8_t>(side, 0))), true},
        {"too-tall.png", encodePng(png(1, int(side) + 1, 0, 8, std::vector<uint8_t>(side + 1, 0))), false},
        {"largest.png", padded, true},
        {"too-large.png", overPadded, false},
    };
    // Each file goes through the element and through pictureFileAllowed, which must agree. One
    // element serves all cases, so a refused file follows an accepted one and must clear it.
    for (const Case& c : cases) {
        element.setImagePath(writeFile(dir.file(c.name), c.bytes).c_str());
        EXPECT_EQ(element.hasImage(), c.shown) << c.name;
        EXPECT_EQ(pictureFileAllowed(dir.file(c.name).c_str()), c.shown) << c.name;
    }

    // The picture is cached under the given key rather than its path. A refused file must leave no
    // entry under its key.
    element.setImageFile("photo-key", small.c_str());
    EXPECT_TRUE(element.hasImage());
    EXPECT_TRUE(cache.contains("photo-key"));
    element.setImageFile("wide-key", wide.c_str());
    EXPECT_FALSE(element.hasImage());
    EXPECT_FALSE(cache.contains("wide-key"));
}

TEST_F(DrawableElementsTest, ImageElementDrawsCentredOrAtItsCorner) {
    TestScreen screen(64, 64);
    RasterCanvas& canvas = screen.canvas();
    canvas.setFillColor(0xFFFFFFFF);
    // A white ground makes every pixel the picture touches stand out, and the pixels it leaves
    // alone stay 0xFFFF.
    canvas.fillRect(0, 0, 63, 63);
    ImageElement element;
    element.setImageName("16/info");
    element.setBounds(0, 0, 39, 39);
    element.paint(canvas);
    EXPECT_EQ(screen.pixel(0, 0), 0xFFFF);
    EXPECT_NE(screen.pixel(19, 19), 0xFFFF);  // (19 - 8) .. (19 + 7)
    EXPECT_EQ(screen.pixel(10, 10), 0xFFFF);
    // Nothing is cleared between the paints. Pixel (0, 0) was still white after the centred one,
    // so its change can only come from the picture now starting at the corner.
    element.centred = false;
    element.paint(canvas);
    EXPECT_NE(screen.pixel(0, 0), 0xFFFF);
}

// The size is ready straight after setBounds, without a paint, so the shape has to be assigned
// first. Equal proportions fill the box: 20 x 10 in 60 x 30 gives 60 x 30. A square in that box
// gives 30 x 15, both sides scaled by the same half.
TEST_F(DrawableElementsTest, ShapeIconDrawSizeFollowsTheProportions) {
    struct Case {
        int shapeW, shapeH, boxW, boxH, drawW, drawH;
    };
    for (const Case& c : {Case{10, 10, 60, 30, 30, 15}, Case{20, 10, 60, 30, 60, 30}, Case{10, 20, 30, 60, 30, 60},
                          Case{10, 10, 30, 60, 15, 30}}) {
        const Shape shape = boxShape(c.shapeW, c.shapeH);
        ShapeIconElement icon;
        icon.shape = &shape;
        icon.setBounds(0, 0, c.boxW - 1, c.boxH - 1);
        EXPECT_EQ(icon.drawWidth, c.drawW) << c.shapeW << "x" << c.shapeH << " in " << c.boxW << "x" << c.boxH;
        EXPECT_EQ(icon.drawHeight, c.drawH) << c.shapeW << "x" << c.shapeH << " in " << c.boxW << "x" << c.boxH;
    }
}

TEST_F(DrawableElementsTest, CachedShapeIconRendersOncePerSize) {
    TestScreen screen(64, 64);
    const Shape shape = boxShape(10, 10);
    ShapeIconElement icon;
    icon.shape = &shape;
    icon.cached = true;
    icon.setBounds(0, 0, 19, 19);
    icon.paint(screen.canvas());
    ASSERT_TRUE(icon.cache.pixels);
    // The shift leaves the five red bits, 0 to 31. Asking for 28 or more allows a little loss from
    // blending.
    EXPECT_GE(screen.pixel(10, 10) >> 11, 28);  // red, blended at its own alpha
    // A mark in the bitmap survives the next paint at the same size ...
    auto* first = reinterpret_cast<uint32_t*>(icon.cache.pixels.get());
    // Blue cannot come from the red shape, so finding it after a paint proves that the bitmap was
    // reused, and losing it proves a new rendering.
    first[0] = 0xFF0000FF;
    icon.paint(screen.canvas());
    EXPECT_EQ(reinterpret_cast<uint32_t*>(icon.cache.pixels.get())[0], 0xFF0000FFu);
    // ... and goes with a new size, which renders again.
    icon.setBounds(0, 0, 29, 29);
    icon.paint(screen.canvas());
    EXPECT_EQ(icon.cache.width, 30);
    EXPECT_NE(reinterpret_cast<uint32_t*>(icon.cache.pixels.get())[0], 0xFF0000FFu);
}

// The kind decides which edges the 80 x 32 box touches: 0 is bottom left, 1 top right, 2 top left,
// 5 bottom right. Kind 8 centres it, (100 - 80) / 2 = 10 and (40 - 32) / 2 = 4, and kind 12 takes
// the whole element.
TEST_F(DrawableElementsTest, ShapeElementPlacesItsButtonBoxByKind) {
    struct Case {
        int kind;
        Rect box;
    };
    // Element (0, 0)-(99, 39), 80 %: 80 x 32.
    for (const Case& c : {Case{0, {0, 8, 79, 39}}, Case{1, {20, 0, 99, 31}}, Case{2, {0, 0, 79, 31}},
                          Case{5, {20, 8, 99, 39}}, Case{8, {10, 4, 89, 35}}, Case{12, {0, 0, 99, 39}}}) {
        ShapeElement element;
        element.kind = c.kind;
        element.setBounds(0, 0, 99, 39);
        EXPECT_EQ(element.buttonBox(), c.box) << "kind " << c.kind;
    }
    ShapeElement element;
    element.kind = 2;
    element.setBounds(0, 0, 99, 39);
    EXPECT_EQ(element.effectiveRadius(), 25);
    // The kind also picks the rounded corners: kind 2 rounds two of the four with the given
    // radius, kind 8 none.
    EXPECT_EQ(cornerRadiiForKind(2, 25), (CornerRadii{0, 25, 25, 0}));
    EXPECT_EQ(cornerRadiiForKind(8, 25), (CornerRadii{}));
}

TEST_F(DrawableElementsTest, ShapeElementShowsThePressedLook) {
    TestScreen screen(100, 40);
    ShapeElement element;
    element.setBounds(0, 0, 99, 39);
    element.paint(screen.canvas());
    const uint16_t normal = screen.pixel(50, 20);
    element.setPressed(true);
    element.paint(screen.canvas());
    EXPECT_NE(screen.pixel(50, 20), normal);
}

// The glyph is 40 x 30. Against an edge it keeps the margin: left 10 + 2 = 12 to 51, right 109 - 2
// = 107 back to 68. Across the other axis it extends half its size both ways from the rounded-down
// middle, (10 + 59) / 2 = 34, giving 19 to 49, which is one pixel more than 30.
TEST_F(DrawableElementsTest, GlyphElementAlignsItsGlyph) {
    struct Case {
        int alignment;
        Rect glyph;
    };
    // Element (10, 10)-(109, 59): W 100, H 50; 40 % x 60 %, margin 2.
    for (const Case& c : {Case{GlyphElement::kLeft, {12, 19, 51, 49}}, Case{GlyphElement::kRight, {68, 19, 107, 49}},
                          Case{GlyphElement::kTop, {39, 12, 79, 41}}, Case{GlyphElement::kBottom, {39, 28, 79, 57}}}) {
        GlyphElement glyph;
        glyph.plain = false;
        glyph.widthPercent = 40;
        glyph.heightPercent = 60;
        glyph.margin = 2;
        glyph.alignment = c.alignment;
        glyph.setBounds(10, 10, 109, 59);
        EXPECT_EQ(glyph.glyphRect(), c.glyph) << "alignment " << c.alignment;
    }
    // A new element is plain by default, and its glyph then takes the whole bounds, with no
    // percentages or margin applied.
    GlyphElement plain;
    plain.setBounds(1, 2, 3, 4);
    EXPECT_EQ(plain.glyphRect(), (Rect{1, 2, 3, 4}));
}

TEST_F(DrawableElementsTest, BufferedElementRestoresWhatLayBeneath) {
    TestScreen screen(40, 40);
    RasterCanvas& canvas = screen.canvas();
    canvas.setFillColor(0xFF0000FF);
    canvas.fillRect(0, 0, 39, 39);
    BufferedElement element;
    element.setBounds(-5, 30, 9, 49);  // partly off the screen
    element.paint(canvas);             // saves the blue beneath
    canvas.setFillColor(0xFFFF0000);
    canvas.fillRect(0, 0, 39, 39);
    element.paint(canvas);  // puts the blue back where it lies on screen
    // The visible part is x 0 to 9 and y 30 to 39. Two of its corners must be blue again, and the
    // neighbours just outside must keep the red.
    EXPECT_EQ(screen.pixel(0, 30), 0x001F);
    EXPECT_EQ(screen.pixel(9, 39), 0x001F);
    EXPECT_EQ(screen.pixel(10, 39), 0xF800);
    EXPECT_EQ(screen.pixel(0, 29), 0xF800);

    // A move saves the new place before painting there.
    element.setBounds(20, 0, 29, 9);
    // The buffer still held blue from the old place. Restoring that here would turn the pixel
    // blue, so red shows that the new ground was saved first.
    element.paint(canvas);
    EXPECT_EQ(screen.pixel(25, 5), 0xF800);
}

TEST_F(DrawableElementsTest, BusyIndicatorShowsItsFramesInTurn) {
    BusyIndicator busy;
    std::vector<int> frames;
    for (int i = 0; i < 7; ++i) {
        frames.push_back(busy.frame);
        busy.advance();
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));

    TestScreen screen(32, 32);
    busy.setBounds(0, 0, 31, 31);
    // Seven advances over five frames left the counter at 2, so it is reset to start from a known
    // picture.
    busy.frame = 0;
    busy.paint(screen.canvas());
    // This has to be a copy, because the next paint writes into the same pixel buffer.
    const std::vector<uint16_t> first = screen.pixels;
    busy.advance();
    busy.paint(screen.canvas());
    EXPECT_NE(screen.pixels, first);  // the old frame is gone under the new one
}

TEST_F(DrawableElementsTest, CheckMarksDrawTheirState) {
    TestScreen screen(60, 20);
    RasterCanvas& canvas = screen.canvas();
    // The constructor argument selects the radio form.
    CheckMark tick(false), radio(true);
    tick.setBounds(0, 0, 19, 19);
    radio.setBounds(20, 0, 39, 19);
    tick.paint(canvas);
    // Taken from the unticked box and used as the empty value for both forms.
    const uint16_t empty = screen.pixel(10, 10);
    tick.setFlag(kFlagSelected, true);
    tick.paint(canvas);
    EXPECT_NE(screen.pixel(9, 12), empty);
    radio.setFlag(kFlagSelected, true);
    radio.paint(canvas);
    EXPECT_NE(screen.pixel(30, 10), empty);

    CheckBoxElement box;
    box.setBounds(40, 0, 59, 19);
    box.setFlag(CheckBoxElement::kFlagTicked, true);
    box.paint(canvas);
    // x 49 is 40 + 9, the same spot relative to the element as (9, 12) in the tick, so both must
    // draw the same mark. The check box element reads its own kFlagTicked instead of
    // kFlagSelected.
    EXPECT_EQ(screen.pixel(49, 12), screen.pixel(9, 12));
}

}  // namespace
}  // namespace korvel::test
