/*
 * Pins the texts shown for distances and durations. formatDistanceByUnits returns one finished
 * text, distanceParts a value and a unit word, and formatDistance and formatDuration a value and a
 * unit as separate texts. The unit and the decimals depend on the band the metres fall in, so many
 * cases sit on either side of a limit.
 */
#include "core/text/DistanceText.h"

#include <gtest/gtest.h>

#include <span>

namespace korvel {
namespace {

struct DistanceCase {
    float metres;
    int decimals;
    int rightToLeft;
    const char* units;
    const char* text;
};

void expectTexts(std::span<const DistanceCase> cases) {
    for (const DistanceCase& c : cases) {
        EXPECT_EQ(formatDistanceByUnits(c.metres, c.decimals, c.rightToLeft, c.units), c.text)
            << c.metres << " m, " << c.decimals << " decimals, form " << c.rightToLeft << ", units \"" << c.units
            << "\"";
    }
}

TEST(DistanceText, MetricBands) {
    // Below 1000 m whole metres are shown, below 5000 m kilometres with the asked decimals, from
    // there on whole kilometres padded to three places. The band is picked before rounding: 999.6
    // stays in the first one and prints as 1000 m.
    const DistanceCase cases[] = {
        {0.0f, 1, 0, "", "  0 m"},
        {42.4f, 1, 0, "", " 42 m"},
        {999.6f, 1, 0, "", "1000 m"},
        {1000.0f, 2, 0, "", "1.00 km"},
        {1234.0f, 1, 0, "", "1.2 km"},
        {4999.0f, 1, 0, "", "5.0 km"},
        {4999.0f, 0, 0, "", "5 km"},
        {5000.0f, 1, 0, "", "  5 km"},
        {123456.0f, 1, 0, "", "123 km"},
        {1500.0f, -3, 0, "", "2 km"},  // decimals kept within 0..9
        // Only exactly "mph" selects imperial units.
        {5000.0f, 1, 0, "MPH", "  5 km"},
        {5000.0f, 1, 0, "kmh", "  5 km"},
    };
    expectTexts(cases);
}

TEST(DistanceText, ImperialBands) {
    // The limits are in metres here too: between 1599 and 1600 yards give way to miles, between
    // 4587 and 4588 the decimals are dropped.
    const DistanceCase cases[] = {
        {100.0f, 2, 0, "mph", "109 yd"},   {1599.0f, 2, 0, "mph", "1749 yd"}, {1600.0f, 2, 0, "mph", "0.99 Mi"},
        {4587.0f, 2, 0, "mph", "2.85 Mi"}, {4588.0f, 2, 0, "mph", "  3 Mi"},
    };
    expectTexts(cases);
}

TEST(DistanceText, RightToLeftForm) {
    // The unit comes first, and the padding stays inside the tags.
    const DistanceCase cases[] = {
        {42.0f, 1, 1, "", "m <mrac> 42</mrac>"},
        {1234.0f, 1, 1, "", "km <mrac>1.2</mrac>"},
        {5000.0f, 1, 1, "", "km <mrac>  5</mrac>"},
        {100.0f, 1, 1, "mph", "yd <mrac>109</mrac>"},
        {2000.0f, 1, 1, "mph", "Mi <mrac>1.2</mrac>"},
        {9000.0f, 1, 1, "mph", "Mi <mrac>  6</mrac>"},
        {42.0f, 1, 2, "", " 42 m"},  // only the flag value 1 selects the right-to-left form
    };
    expectTexts(cases);
}

}  // namespace
}  // namespace korvel

namespace korvel {
namespace {

struct MeasureCase {
    uint32_t metres;
    const char* units;
    int language;
    const char* value;
    int unitWord;
};

TEST(DistanceText, FieldDistancesByUnitsAndLanguage) {
    // Feet and yards are cut down to tens: 160 m is about 525 feet and shows 520, 1599 m about
    // 1749 yards and shows 1740.
    const MeasureCase cases[] = {
        {999, "kph", 0, "999", kWordMetre},
        {5, "kph", 0, "  5", kWordMetre},
        {1000, "kph", 0, "1.0", kWordKilometre},
        {1949, "kph", 0, "1.9", kWordKilometre},
        {4950, "kph", 0, "5.0", kWordKilometre},
        {5499, "kph", 0, "  5", kWordKilometre},
        {5500, "kph", 0, "  6", kWordKilometre},
        {160, "mph", 47, "520", kWordFoot},
        {161, "mph", 47, "0.1", kWordMile},
        {1599, "mph", 0, "1740", kWordYard},
        {1600, "mph", 0, "1.0", kWordMile},
        {4587, "mph", 0, "2.9", kWordMile},
        {4588, "mph", 0, "  3", kWordMile},
        // Anything but "kph" is imperial, also a missing setting.
        {1599, "", 0, "1740", kWordYard},
    };
    for (const MeasureCase& c : cases) {
        const DistanceParts parts = distanceParts(c.metres, c.units, c.language);
        EXPECT_EQ(parts.value, c.value) << c.metres << " m, \"" << c.units << "\", language " << c.language;
        EXPECT_EQ(parts.unitWord, c.unitWord) << c.metres;
    }
    // The value is cut to its field; a unit word the language lacks is empty.
    const MeasureText cut = formatDistance(1599, 3, "mph", 0);
    // The size of 3 leaves room for two characters, so 1740 becomes 17.
    EXPECT_EQ(cut.value, "17");
    EXPECT_EQ(cut.unit, "");
}

TEST(DistanceText, DurationsInHoursAndMinutes) {
    // Under an hour the minutes are rounded, with at least one shown: 89 s gives 1, 90 s gives 2
    // and 3570 s a full hour. From an hour on they are cut: 5399 s is 89.98 minutes and shows
    // 01:29. Hours do not wrap at 24.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "00:01"},    {89, "00:01"},   {90, "00:02"},   {3569, "00:59"},  {3570, "01:00"},
        {3599, "01:00"}, {3600, "01:00"}, {5399, "01:29"}, {86399, "23:59"}, {360000, "100:00"},
    };
    for (const auto& [seconds, value] : cases) {
        const MeasureText text = formatDuration(seconds, 10);
        EXPECT_EQ(text.value, value) << seconds << " s";
        EXPECT_EQ(text.unit, "h");
    }
}

}  // namespace
}  // namespace korvel
