// The maneuver pictures: by icon name first, then by the maneuver word's
// kind, direction and flags.
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/canvas/Shape.h"
#include "navigation/routing/TurnCode.h"
#include "screens/map/ManeuverIcon.h"
#include "ui/elements/BuiltinShapes.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace korvel {
namespace {

// Packs maneuver words by hand and checks which built-in picture a word or an icon name leads to.
// Pictures are compared by address, as the lookup hands out pointers to the shared built-in
// shapes, and a null pointer stands for no picture. The last test instead paints the two
// roundabout pictures into a pixel buffer and probes single pixels.
uint32_t word(uint8_t kind, uint8_t direction, uint8_t flags = 0, uint8_t count = 1) {
    return TurnCode{kind, direction, flags, count}.pack();
}

TEST(ManeuverIconTest, KindDirectionAndFlagsPickThePicture) {
    using K = BuiltinShape;
    namespace D = ManeuverDirection;
    struct Case {
        uint32_t maneuver;
        bool leftRoundabout;
        std::optional<K> icon;  // none: no picture
    };
    // Flags count differently per kind: Slight turns a Turn into a fork but leaves an Exit an
    // exit. Sharp needs a side, so together with Straight it gives no picture. The roundabout
    // switch decides between two pictures for the same word, as the rows with count 3 show.
    const Case cases[] = {
        {word(ManeuverKind::Turn, D::Right), false, K::ManeuverRight},
        {word(ManeuverKind::Turn, D::Left), false, K::ManeuverLeft},
        {word(ManeuverKind::Turn, D::Straight), false, K::ManeuverAhead},
        {word(ManeuverKind::Turn, D::Left, ManeuverFlags::Sharp), false, K::ManeuverSharpLeft},
        {word(ManeuverKind::Turn, D::Straight, ManeuverFlags::Sharp), false, std::nullopt},
        // Keep (a fork) wins over sharp, also with "say keep" and nearly straight.
        {word(ManeuverKind::Turn, D::Right, ManeuverFlags::Slight | ManeuverFlags::Sharp), false, K::ManeuverForkRight},
        {word(ManeuverKind::Turn, D::Left, 10), false, K::ManeuverForkLeft},
        {word(ManeuverKind::Turn, D::Straight, 18), false, K::ManeuverAhead},
        {word(ManeuverKind::PassThrough, D::Roundabout, 0, 3), false, K::ManeuverRoundabout},
        {word(ManeuverKind::PassThrough, D::Roundabout, 0, 3), true, K::ManeuverRoundaboutLeft},
        {word(ManeuverKind::PassThrough, D::Ferry), false, std::nullopt},
        {word(ManeuverKind::Exit, D::Roundabout, 0, 2), true, K::ManeuverRoundaboutLeft},
        {word(ManeuverKind::Exit, D::Right, ManeuverFlags::Slight), false, K::ManeuverExitRight},
        {word(ManeuverKind::Exit, D::Left), false, K::ManeuverExitLeft},
        {word(ManeuverKind::UTurn, D::Right, ManeuverFlags::TurnAround), false, K::ManeuverUTurnRight},
        {word(ManeuverKind::UTurn, D::Left), false, K::ManeuverUTurn},
        {word(ManeuverKind::Destination, 0, 0, 0), false, K::ManeuverDestination},
        {word(ManeuverKind::Silent, D::Left), false, std::nullopt},
        {0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const Shape* expected = c.icon ? &builtinShape(*c.icon) : nullptr;
        EXPECT_EQ(maneuverIcon(c.maneuver, {}, c.leftRoundabout), expected) << std::hex << c.maneuver;
    }
}

// The word 0 has no picture by itself, so in the second check the name alone supplies it. Names
// are matched by case: "turnleft" is not the table's TurnLeft.
TEST(ManeuverIconTest, ANameInTheTableWinsAndAnUnknownOneFallsBack) {
    const uint32_t left = word(ManeuverKind::Turn, ManeuverDirection::Left);
    EXPECT_EQ(maneuverIcon(left, "Start", false), &builtinShape(BuiltinShape::ManeuverStart));
    EXPECT_EQ(maneuverIcon(0, "RoundAboutLeft", false), &builtinShape(BuiltinShape::ManeuverRoundaboutLeft));
    EXPECT_EQ(maneuverIcon(left, "Somewhere", false), &builtinShape(BuiltinShape::ManeuverLeft));
    EXPECT_EQ(maneuverIconNamed("turnleft"), nullptr);
    // Every name of the table has a picture of its own.
    const char* names[] = {"LeftBifurcation", "RightBifurcation", "TurnLeft",   "TurnRight",      "UTurnLeft",
                           "UTurnRight",      "SharpLeft",        "SharpRight", "RoundAboutLeft", "RoundAboutRight",
                           "GoForward",       "Arrival",          "Start"};
    for (const char* a : names) {
        // Stops here on a missing name, as the next line dereferences the result.
        ASSERT_NE(maneuverIconNamed(a), nullptr) << a;
        EXPECT_FALSE(maneuverIconNamed(a)->paths.empty()) << a;
        for (const char* b : names) {
            // Compares the addresses of the literals, which is enough because both loops walk the
            // same array.
            if (a != b) {
                EXPECT_NE(maneuverIconNamed(a), maneuverIconNamed(b)) << a << " " << b;
            }
        }
    }
}

// The roundabout's ring lies in the middle of its picture with the inside
// clear, where the sign writes the exit's number (40 % of the picture wide,
// centred): no road crosses it, and the ring is drawn all round.
TEST(ManeuverIconTest, RoundaboutLeavesItsMiddleToTheExitNumber) {
    // With a side of 100, offsets read as percent of the picture and the middle is at 50.
    constexpr int kSide = 100;
    for (const BuiltinShape kind : {BuiltinShape::ManeuverRoundabout, BuiltinShape::ManeuverRoundaboutLeft}) {
        // A new zeroed frame per picture, so a pixel still 0 was not painted by this one. The
        // canvas draws straight into it, so it has to hold kSide x kSide pixels and outlive the
        // drawing.
        std::vector<uint16_t> frame(size_t(kSide) * kSide, 0);
        RasterCanvas canvas("");
        canvas.setPixels(frame.data());
        canvas.resize(kSide, kSide);
        canvas.drawShape(builtinShape(kind), 0, 0, kSide, kSide, false, 1.0f);
        const auto at = [&](int x, int y) { return frame[size_t(y) * kSide + size_t(x)]; };
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const int dx = x - kSide / 2, dy = y - kSide / 2;
                // The number's width of 40 pixels makes a radius of 20; this disc stays one pixel
                // inside it. (69, 50) is checked, at 19 * 19 = 361, but (64, 64) is not, at 392.
                if (dx * dx + dy * dy <= 19 * 19) {
                    ASSERT_EQ(at(x, y), 0) << int(kind) << " at " << x << "," << y;
                }
            }
        }
        // The ring's right, left and top, 27 pixels from the middle. The exact match with 0xFFFF
        // means the ring has to cover these pixels fully.
        for (const auto& [x, y] : {std::pair{50 + 27, 50}, std::pair{50 - 27, 50}, std::pair{50, 50 - 27}}) {
            EXPECT_EQ(at(x, y), 0xFFFF) << int(kind) << " ring at " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace korvel
