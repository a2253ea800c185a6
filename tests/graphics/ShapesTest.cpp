/*
 * Draws shapes on a small 16-bit canvas and probes single pixels or whole pixel sets of the
 * result. Settings such as the pen width, antialiasing or stroke mode are public fields of the
 * canvas: a test sets them, makes one or more drawing calls and reads the shared frame through
 * at() and drawn(). A test that draws again at the same place first fills the frame with white,
 * since ink from the earlier call would spoil the probes. Shapes arrive in two forms, as a Shape
 * built in memory and as bytes read through a MapReader, and the same canvas draws both.
 */
#include "datafile/MapReader.h"
#include "graphics/CanvasFixture.h"
#include "graphics/canvas/PixelRules.h"
#include "graphics/image/Image.h"
#include "map/ByteBuffer.h"

#include <cstring>

namespace korvel::test {
namespace {

// Black fill and red stroke let a probe tell which of the two painted a pixel: kBlack for the
// fill, 0xF800 for the stroke. GoogleTest builds a new fixture for each test, so the settings a
// test changes need no undoing.
class ShapesTest : public CanvasTest {
protected:
    ShapesTest() : CanvasTest(40, 40) {
        canvas.setFillColor(0xFF000000);
        canvas.setStrokeColor(0xFFFF0000);
        canvas.penWidth = 1;
    }
};

TEST_F(ShapesTest, SquareRoundRectFillsExactlyItsPixels) {
    // The four zeros before the last argument are the corner radii. Comparing whole sets catches
    // extra pixels as well as missing ones; drawn() gives positions only, so the colour is checked
    // apart.
    canvas.drawRoundRect(10, 10, 19, 19, 0, 0, 0, 0, false);
    EXPECT_EQ(drawn(), rect(10, 10, 19, 19));
    for (auto p : drawn()) EXPECT_EQ(at(p.first, p.second), kBlack);
}

TEST_F(ShapesTest, ReversedCornersFillTheInnerPixels) {
    canvas.drawRoundRect(19, 19, 10, 10, 0, 0, 0, 0, false);
    // Swapped corners are not put in order first: the same box loses one pixel on each side, so
    // columns 10 to 19 become 11 to 18. Callers that want the full box must pass the top left
    // corner first.
    EXPECT_EQ(drawn(), rect(11, 11, 18, 18));
}

TEST_F(ShapesTest, RoundedCornersLeaveTheCornerPixels) {
    canvas.antialias = 1;
    // The first and third radii belong to the opposite corners (5, 5) and (34, 34); the two zeros
    // keep the other corners square.
    canvas.drawRoundRect(5, 5, 34, 34, 8, 0, 8, 0, false);
    EXPECT_EQ(at(5, 5), kWhite);
    EXPECT_EQ(at(34, 34), kWhite);
    EXPECT_EQ(at(34, 5), kBlack);  // square corners
    EXPECT_EQ(at(5, 34), kBlack);
    EXPECT_EQ(at(20, 20), kBlack);
}

TEST_F(ShapesTest, AntialiasDecidesBetweenCoverageThresholdAndBlend) {
    // The right edge covers three quarters of column 10 and a quarter of
    // column 20 (two rectangles side by side).
    canvas.strokeMode = RasterCanvas::kNone;
    // FreeType outlines count 64 units to a pixel, so 64 * 10 + 48 is x = 10.75 and 64 * 20 + 16
    // is x = 20.25. The rectangles span rows 1 to 4, and row 2 is probed.
    FT_Vector points[8] = {{64, 64},      {64 * 10 + 48, 64}, {64 * 10 + 48, 64 * 5}, {64, 64 * 5},
                           {64 * 15, 64}, {64 * 20 + 16, 64}, {64 * 20 + 16, 64 * 5}, {64 * 15, 64 * 5}};
    // Tag 1 marks a point on the curve, which makes every edge straight.
    char tags[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // Each entry is the index of a contour's last point: points 0 to 3, then 4 to 7.
    short ends[2] = {3, 7};
    FT_Outline outline{};
    outline.n_points = 8;
    outline.n_contours = 2;
    outline.points = points;
    outline.tags = tags;
    outline.contours = ends;
    canvas.renderOutline(outline, false);
    // Without antialiasing a pixel is painted whole or not at all: three quarters of coverage
    // paints it, one quarter does not.
    EXPECT_EQ(at(10, 2), kBlack);
    EXPECT_EQ(at(20, 2), kWhite);
    std::fill(frame.begin(), frame.end(), kWhite);
    canvas.antialias = 1;
    canvas.renderOutline(outline, false);
    // With antialiasing both edge pixels take a mixture, while column 9, wholly inside, stays pure
    // black.
    EXPECT_NE(at(10, 2), kBlack);
    EXPECT_NE(at(10, 2), kWhite);
    EXPECT_NE(at(20, 2), kWhite);
    EXPECT_EQ(at(9, 2), kBlack);
}

TEST_F(ShapesTest, TranslucentFillBlendsAtItsAlpha) {
    canvas.setFillColor(0x80000000);
    canvas.drawRoundRect(2, 2, 5, 5, 0, 0, 0, 0, false);
    // The alpha byte 0x80 is 128 and reaches the blend unchanged.
    EXPECT_EQ(at(3, 3), blend565(kWhite, kBlack, 128));
}

TEST_F(ShapesTest, PolygonIsFilledAndStroked) {
    canvas.antialias = 1;
    canvas.penWidth = 2;
    const PixelPoint triangle[] = {{5, 5}, {35, 5}, {20, 35}};
    canvas.drawPolygon(triangle, 3);
    EXPECT_EQ(at(20, 12), kBlack);
    EXPECT_EQ(at(20, 5), 0xF800);  // on the stroked top edge
    EXPECT_EQ(at(5, 30), kWhite);
}

TEST_F(ShapesTest, EllipseStaysInsideItsBox) {
    canvas.antialias = 1;
    canvas.strokeMode = RasterCanvas::kNone;
    // The arguments are the centre and the full width and height: 20 by 10 about (20, 20) gives
    // columns 10 to 29 and rows 15 to 24.
    canvas.drawEllipse(20, 20, 20, 10, false);
    for (auto p : drawn()) {
        EXPECT_GE(p.first, 10);
        EXPECT_LT(p.first, 30);
        EXPECT_GE(p.second, 15);
        EXPECT_LT(p.second, 25);
    }
    EXPECT_EQ(at(20, 20), kBlack);
    EXPECT_EQ(at(10, 15), kWhite);
}

TEST_F(ShapesTest, CalloutTailPointsAtTheTip) {
    // The tip at row 70 would fall outside the fixture's 40 by 40 frame.
    useFrame(90, 90);
    canvas.strokeMode = RasterCanvas::kNone;
    // Tip in the middle third, below the middle: tail on the bottom edge.
    canvas.drawCallout(20, 10, 70, 40, 4, 45, 70, 16);
    EXPECT_EQ(at(45, 50), kBlack);  // inside the tail
    EXPECT_EQ(at(45, 64), kBlack);  // near the tip
    EXPECT_EQ(at(30, 60), kWhite);
    EXPECT_EQ(at(45, 25), kBlack);
    std::fill(frame.begin(), frame.end(), kWhite);
    // Tip to the upper left, outside the box's span: a corner tail (kind 6).
    canvas.drawCallout(40, 40, 80, 70, 4, 5, 5, 16);
    // This pixel lies on the line from the tip (5, 5) to the box corner (40, 40), well outside the
    // box, so only the tail can paint it.
    EXPECT_EQ(at(30, 30), kBlack);
    EXPECT_EQ(at(60, 55), kBlack);
    EXPECT_EQ(at(41, 41), kBlack);
}

// A 10 by 10 shape whose left half is blue and right half green, so a probe shows which path
// painted a pixel and whether the halves changed places.
Shape twoPathShape() {
    Shape shape;
    shape.width = 10;
    shape.height = 10;
    ShapePath left;
    left.fillColour = 0xFF0000FF;
    left.filled = 1;
    // This run returns to its start, and its last point carries the end marker.
    left.runs = {{{0, 0, 1}, {5, 0, 1}, {5, 10, 1}, {0, 10, 1}, {0, 0, ShapePoint::kEndOfRun}}};
    ShapePath right;
    right.fillColour = 0xFF00FF00;
    right.filled = 1;
    // A run holding nothing but a marker comes first and must add nothing; the run after it has
    // neither a marker nor a closing point and must still be filled.
    right.runs = {{{ShapePoint::kEndOfRun, 0, ShapePoint::kEndOfRun}},
                  {{5, 0, 1}, {10, 0, 1}, {10, 10, 1}, {5, 10, 1}}};
    shape.paths = {left, right};
    return shape;
}

TEST_F(ShapesTest, ShapeIsScaledIntoItsRectangle) {
    const Shape shape = twoPathShape();
    canvas.drawShape(shape, 10, 10, 20, 20, false, 1.0f);
    // Ten units are stretched to 20 pixels from x = 10, so blue takes columns 10 to 19 and green
    // 20 to 29. Columns 9 and 30 are the first ones outside.
    EXPECT_EQ(at(12, 15), 0x001F);
    EXPECT_EQ(at(25, 15), 0x07E0);
    EXPECT_EQ(at(9, 15), kWhite);
    EXPECT_EQ(at(30, 15), kWhite);
}

// The runs of one path are separate outlines: nothing joins the end of one
// to the start of the next across the gap between them.
TEST_F(ShapesTest, RunsOfAPathStayApart) {
    Shape shape;
    shape.width = shape.height = 10;
    ShapePath squares;
    squares.fillColour = 0xFF0000FF;
    squares.filled = 1;
    // Doubled in size, the squares cover x from 0 to 8 and from 12 to 20, which leaves column 10
    // inside the gap. It is probed at three heights because a stray joining edge could cross at
    // any of them.
    squares.runs = {{{0, 0, 1}, {4, 0, 1}, {4, 10, 1}, {0, 10, 1}, {0, 0, ShapePoint::kEndOfRun}},
                    {{6, 0, 1}, {10, 0, 1}, {10, 10, 1}, {6, 10, 1}, {6, 0, ShapePoint::kEndOfRun}}};
    shape.paths = {squares};
    canvas.drawShape(shape, 0, 0, 20, 20, false, 1.0f);
    EXPECT_EQ(at(3, 10), 0x001F);
    EXPECT_EQ(at(17, 10), 0x001F);
    for (int y : {2, 10, 17}) EXPECT_EQ(at(10, y), kWhite) << y;
}

TEST_F(ShapesTest, OverrideColourLastsForOneShape) {
    const Shape shape = twoPathShape();
    // Zero arms the override. The drawing call sets the field back to 1, so a caller must arm it
    // again for each shape it wants recoloured.
    canvas.colourOverrideOff = 0;
    canvas.overrideColour = 0xFFFF0000;
    canvas.drawShape(shape, 0, 0, 10, 10, false, 1.0f);
    EXPECT_EQ(at(2, 5), 0xF800);
    EXPECT_EQ(at(7, 5), 0xF800);
    EXPECT_EQ(canvas.colourOverrideOff, 1);
    canvas.drawShape(shape, 0, 20, 10, 10, false, 1.0f);
    EXPECT_EQ(at(2, 25), 0x001F);
}

TEST_F(ShapesTest, GreyAndAlphaScaledShapes) {
    const Shape shape = twoPathShape();
    canvas.drawShape(shape, 0, 0, 10, 10, true, 1.0f);
    EXPECT_EQ(at(2, 5), argbTo565(0xFF555555));  // (0 + 0 + 255) / 3
    canvas.drawShape(shape, 20, 0, 10, 10, false, 0.5f);
    // Half of 255 is 127.5 and the fraction is dropped, hence 127.
    EXPECT_EQ(at(22, 5), blend565(kWhite, 0x001F, 127));
}

TEST_F(ShapesTest, RotatedShapeTurnsAboutItsCentre) {
    const Shape shape = twoPathShape();
    canvas.shapeAngle = 180;
    canvas.drawShape(shape, 10, 10, 20, 20, false, 1.0f);
    // A half turn about the centre (20, 20) brings (28, 25) to (12, 15), so green now shows where
    // blue was.
    EXPECT_EQ(at(12, 15), 0x07E0);
    EXPECT_EQ(at(25, 15), 0x001F);
}

TEST_F(ShapesTest, KeepStrokeStrokesPathsWithoutAWidth) {
    Shape shape = twoPathShape();
    shape.paths.resize(1);
    // With the fill off, only the stroke can leave ink: red on the left edge at x = 10, nothing in
    // the middle of the outline at x = 15.
    shape.paths[0].filled = 0;
    canvas.keepStroke = 1;
    canvas.penWidth = 2;
    canvas.antialias = 1;
    canvas.drawShape(shape, 10, 10, 20, 20, false, 1.0f);
    EXPECT_EQ(at(10, 20), 0xF800);
    EXPECT_EQ(at(15, 20), kWhite);
}

TEST_F(ShapesTest, ShapeToBufferDrawsArgbPixels) {
    const Shape shape = twoPathShape();
    Image icon;
    icon.allocate({10, 10}, false, false);
    canvas.drawShapeToBuffer(&shape, icon);
    uint32_t left = 0, right = 0;
    // Four bytes a pixel, row 5, column 2: offset (5 * 10 + 2) * 4 = 208. The values keep all 32
    // bits and are not reduced to the canvas's 16-bit form.
    std::memcpy(&left, icon.pixels.get() + (5 * 10 + 2) * 4, 4);
    std::memcpy(&right, icon.pixels.get() + (5 * 10 + 7) * 4, 4);
    EXPECT_EQ(left, 0xFF0000FFu);
    EXPECT_EQ(right, 0xFF00FF00u);
    // The canvas is back on its own frame.
    EXPECT_EQ(canvas.width(), 40);
    EXPECT_EQ(canvas.pixels(), frame.data());
    EXPECT_TRUE(drawn().empty());
}

TEST_F(ShapesTest, StrokeBeyondTheBuffersIsSkippedButTheFillDrawn) {
    useFrame(200, 200);
    std::vector<PixelPoint> zigzag;
    // The points step back and forth by 5 pixels while drifting down to about (164, 159), inside
    // the 200 by 200 frame. It is their number that overfills the stroke's buffers, not their
    // position.
    for (int i = 0; i < 3000; ++i) zigzag.push_back({10 + (i % 2) * 5 + i / 20, 10 + i / 20});
    zigzag.push_back({10, 190});
    canvas.penWidth = 3;
    canvas.drawPolygon(zigzag.data(), int(zigzag.size()));
    bool red = false;
    for (uint16_t p : frame) red |= p == 0xF800;
    EXPECT_FALSE(red);
    EXPECT_FALSE(drawn().empty());
}

TEST_F(ShapesTest, PolygonLongerThanTheBuffersIsCut) {
    // All points after the third repeat (20, 20), which lies on the line from (35, 35) back to (5,
    // 5). Wherever the list is cut, the filled triangle stays the same.
    std::vector<PixelPoint> many(10000, PixelPoint{20, 20});
    many[0] = {5, 5};
    many[1] = {35, 5};
    many[2] = {35, 35};
    canvas.strokeMode = RasterCanvas::kNone;
    canvas.drawPolygon(many.data(), int(many.size()));
    EXPECT_EQ(at(30, 10), kBlack);
}

// Writes one square path in the encoded form, with the shape's width and height in front. Points
// are steps from the previous one: (0, 0), (10, 0), (10, 10), (0, 10). The last tag says what
// follows: 254 for another path, 255 for the end of the shape.
std::vector<uint8_t> encodedSquare(uint32_t fill, uint32_t strokeWidth, uint8_t lastTag) {
    mapwriter::ByteBuffer b;
    b.mbUint32(10);
    b.mbUint32(10);
    b.u32(fill);
    b.u32(0xFFFF0000);
    b.mbUint32(strokeWidth);
    b.u8(1);
    const int32_t steps[4][2] = {{0, 0}, {10, 0}, {0, 10}, {-10, 0}};
    for (const auto& s : steps) {
        b.u8(1);
        b.mbInt32(s[0]);
        b.mbInt32(s[1]);
    }
    b.u8(lastTag);
    return b.take();
}

TEST_F(ShapesTest, EncodedShapeDrawsItsPaths) {
    std::vector<uint8_t> bytes = encodedSquare(0xFF0000FF, 0, 254);
    const std::vector<uint8_t> second = encodedSquare(0xFF00FF00, 0, 255);
    // The second path follows the first: skip its width and height.
    bytes.insert(bytes.end(), second.begin() + 2, second.end());
    MapReader reader;
    reader.initOnMemory(bytes.data(), bytes.size());
    EXPECT_TRUE(canvas.drawEncodedShape(reader, 5, 5, 20, 20, false));
    EXPECT_EQ(at(10, 10), 0x07E0);  // the second path drawn over the first
    // The reader must stop right behind the shape, so that whatever follows in the stream can be
    // read next.
    EXPECT_EQ(reader.tell(), bytes.size());
}

TEST_F(ShapesTest, EncodedShapeEndingAfterOnePath) {
    const std::vector<uint8_t> bytes = encodedSquare(0xFF0000FF, 0, 255);
    MapReader reader;
    reader.initOnMemory(bytes.data(), bytes.size());
    EXPECT_TRUE(canvas.drawEncodedShape(reader, 0, 0, 10, 10, false));
    EXPECT_EQ(at(5, 5), 0x001F);
    EXPECT_EQ(at(15, 5), kWhite);
}

TEST_F(ShapesTest, EncodedShapeGreyUsesLuminance) {
    const std::vector<uint8_t> bytes = encodedSquare(0xFF0000FF, 0, 255);
    MapReader reader;
    reader.initOnMemory(bytes.data(), bytes.size());
    canvas.drawEncodedShape(reader, 0, 0, 10, 10, true);
    // Blue counts for 6 percent: 255 * 6 / 100 is 15 in whole numbers, plus 51 gives 66 for all
    // three channels. drawShape takes the plain mean instead, which gives 85 for the same blue.
    const uint32_t g = 255 * 6 / 100 + 51;
    EXPECT_EQ(at(5, 5), argbTo565(0xFF000000 | g * 0x010101));
}

TEST_F(ShapesTest, MalformedEncodedShapesAreRefused) {
    std::vector<uint8_t> bytes = encodedSquare(0xFF0000FF, 0, 255);
    // Tries prefixes from no bytes up to two short of the whole; the one lacking just the final
    // tag is not among them.
    for (size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
        MapReader reader;
        reader.initOnMemory(bytes.data(), cut);
        EXPECT_FALSE(canvas.drawEncodedShape(reader, 0, 0, 10, 10, false)) << cut;
    }
    std::vector<uint8_t> zeroSize = bytes;
    // The first byte is the width, as 10 fits in a single byte.
    zeroSize[0] = 0;
    MapReader reader;
    reader.initOnMemory(zeroSize.data(), zeroSize.size());
    EXPECT_FALSE(canvas.drawEncodedShape(reader, 0, 0, 10, 10, false));
    EXPECT_EQ(reader.tell(), zeroSize.size());  // still read to its end
}

}  // namespace
}  // namespace korvel::test
