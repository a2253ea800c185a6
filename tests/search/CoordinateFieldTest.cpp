/*
 * Feeds keystrokes to a coordinate entry field and checks the text, the angle and the notation
 * that come out. Keys go through type() into handleKey(), and the results are read back from the
 * same field. The field keeps its state between calls to type(), so within a test each expectation
 * depends on all the keys typed before it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "search/CoordinateField.h"

namespace korvel {
namespace {

// Types the keys; "<" stands for the delete key (acted on at release).
void type(CoordinateField& field, const std::string& keys) {
    for (char c : keys) {
        if (c == '<') {
            field.handleKey(CoordinateField::kBackspaceKey, true);
            field.handleKey(CoordinateField::kBackspaceKey, false);
        } else {
            // The cast keeps a byte above 127 from becoming a negative key code where char is
            // signed. These keys act on the press, so no release is sent.
            field.handleKey(static_cast<unsigned char>(c), true);
        }
    }
}

TEST(CoordinateFieldTest, KeystrokesBuildTheText) {
    const struct {
        CoordinateField::Kind kind;
        const char* keys;
        const char* text;
        double degrees;
        int32_t format;
    } cases[] = {
        {CoordinateField::Latitude, "N48*51.2", "N48*51.2", 48 + 51.2 / 60, GeoAngle::DecimalMinutes},
        {CoordinateField::Latitude, "4851", "N48", 48, GeoAngle::DecimalDegrees},  // two degree digits at most
        {CoordinateField::Latitude, "91", "N9", 9, GeoAngle::DecimalDegrees},      // 91 is out of range
        {CoordinateField::Latitude, "90.5", "N90", 90, GeoAngle::DecimalDegrees},  // nothing after 90
        {CoordinateField::Latitude, "N47E", "N47", 47, GeoAngle::DecimalDegrees},  // E is not a latitude letter
        {CoordinateField::Longitude, "E180", "E180", 180, GeoAngle::DecimalDegrees},
        {CoordinateField::Longitude, "E181", "E18", 18, GeoAngle::DecimalDegrees},
        {CoordinateField::Longitude, "E050", "E05", 5, GeoAngle::DecimalDegrees},  // no second leading zero
        {CoordinateField::Latitude, "S12.5", "S12.5", -12.5, GeoAngle::DecimalDegrees},
        {CoordinateField::Latitude, "12.1234567", "N12.123456", 12.123456, GeoAngle::DecimalDegrees},
        {CoordinateField::Latitude, "48*60", "N48*6", 48.1, GeoAngle::DecimalMinutes},  // minutes below 60
        {CoordinateField::Latitude, "48*51'30\"", "N48*51'30\"", 48 + 51 / 60.0 + 30 / 3600.0,
         GeoAngle::MinutesSeconds},
        {CoordinateField::Latitude, "48.5*1", "N48.5*", 48.5, GeoAngle::DecimalDegrees},  // no digit after decimals
        {CoordinateField::Latitude, "48 ", "S48", -48, GeoAngle::DecimalDegrees},         // blank toggles N/S
        {CoordinateField::Longitude, "9.5-", "W9.5", -9.5, GeoAngle::DecimalDegrees},
        {CoordinateField::Latitude, "48*5<<<", "N4", 4, GeoAngle::DecimalDegrees},
        {CoordinateField::Latitude, "48<<<", "N", 0, GeoAngle::DecimalDegrees},  // an empty text resets
        {CoordinateField::Latitude, "48c", "N", 0, GeoAngle::DecimalDegrees},
    };
    for (const auto& c : cases) {
        // Each case starts in DecimalMinutes, so a case that expects DecimalDegrees also shows
        // that the typed text, not the starting format, decides the result.
        CoordinateField field(c.kind, GeoAngle::DecimalMinutes);
        type(field, c.keys);
        EXPECT_EQ(field.text(), c.text) << c.keys;
        // The tolerance is finer than the field's unit of 1/600000 degree: 12.123456 degrees is
        // 7274073.6 units, and rounding that to a whole unit would already fail here.
        EXPECT_NEAR(field.degrees(), c.degrees, 1e-9) << c.keys;
        EXPECT_EQ(field.format(), c.format) << c.keys;
        EXPECT_FALSE(field.fresh()) << c.keys;
    }
}

TEST(CoordinateFieldTest, HashKeyCyclesTheSeparators) {
    CoordinateField field(CoordinateField::Latitude, GeoAngle::DecimalDegrees);
    type(field, "N");
    type(field, "#");  // only the letter: the hemisphere toggles
    EXPECT_EQ(field.text(), "S");
    // The typed N replaces the S left by the toggle, so the text becomes N48 and not SN48.
    type(field, "N48");
    EXPECT_EQ(field.separatorChoice(0), '.');
    EXPECT_EQ(field.separatorChoice(1), '*');
    type(field, "#");
    EXPECT_EQ(field.text(), "N48.");
    // A second press replaces the separator just set instead of adding one, and the third wraps
    // round to the first choice.
    type(field, "#");
    EXPECT_EQ(field.text(), "N48*");
    type(field, "#");
    EXPECT_EQ(field.text(), "N48.");
    EXPECT_EQ(field.display(), "N48.");
    CoordinateField minutes(CoordinateField::Latitude, GeoAngle::DecimalDegrees);
    type(minutes, "48*5");
    // The text keeps '*' while the display shows a degree sign in UTF-8. The literal is split
    // because a hex escape would otherwise take the following 5 as one more digit.
    EXPECT_EQ(minutes.display(),
              "N48\xC2\xB0"
              "5");
}

TEST(CoordinateFieldTest, FreshFieldResetsOnTheFirstKeyAndFormatsCycle) {
    CoordinateField field(CoordinateField::Longitude, GeoAngle::DecimalMinutes);
    EXPECT_TRUE(field.fresh());
    EXPECT_EQ(field.text(), "E");
    type(field, "w");
    EXPECT_FALSE(field.fresh());
    EXPECT_EQ(field.text(), "W");
    type(field, "9.5");
    // West is negative, with 600000 units to the degree: 9.5 degrees is 5400000 + 300000 units.
    EXPECT_EQ(field.value(), -9 * 600000 - 300000);
    type(field, "f");  // decimal degrees -> degrees and decimal minutes
    EXPECT_EQ(field.format(), GeoAngle::DecimalMinutes);
    // Half a degree becomes 30 minutes. The comparison stops there, so the number of minute
    // decimals is left open.
    EXPECT_EQ(field.text().substr(0, 5), "W9*30");
}

}  // namespace
}  // namespace korvel
