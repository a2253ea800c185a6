#include "core/text/RightToLeftText.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

const char* const kHebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";          // shalom
const char* const kArabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // marhaba

TEST(RightToLeftText, Detection) {
    EXPECT_FALSE(hasRightToLeftText("Vaduz"));
    EXPECT_FALSE(hasRightToLeftText(""));
    EXPECT_TRUE(hasRightToLeftText("a \xD7\x90"));  // one Hebrew letter
    EXPECT_TRUE(hasRightToLeftText(kArabic));
    EXPECT_TRUE(hasRightToLeftText("\xDB\xBD"));   // U+06FD
    EXPECT_FALSE(hasRightToLeftText("\xDB\xBE"));  // U+06FE
    EXPECT_FALSE(hasRightToLeftText("\xD6\x8F"));  // U+058F
    // A four-byte character before Hebrew does not end the scan.
    EXPECT_TRUE(hasRightToLeftText("\xF0\x9F\x98\x80 \xD7\x90"));
    // A sequence cut short ends the text without reading past it.
    EXPECT_FALSE(hasRightToLeftText("ab\xD7"));
}

TEST(RightToLeftText, MarkRuns) {
    EXPECT_EQ(markRightToLeftRuns("abc"), "<mrac>abc</mrac>");
    EXPECT_EQ(markRightToLeftRuns(""), "<mrac></mrac>");
}

TEST(RightToLeftText, FormatLabelledText) {
    // Neither right-to-left: plain substitution.
    EXPECT_EQ(formatLabelledText("Street: %s", "Main"), "Street: Main");
    // Only the value: the left-to-right format becomes the marked run.
    EXPECT_EQ(formatLabelledText("Street: %s", kHebrew), std::string("<mrac>Street: ") + kHebrew + "</mrac>");
    // Only the format: the value becomes the marked run.
    std::string hebrewFormat = std::string(kHebrew) + " %s";
    EXPECT_EQ(formatLabelledText(hebrewFormat, "Main"), std::string(kHebrew) + " <mrac>Main</mrac>");
    // Both, with quotes around the value: the quotes are dropped.
    std::string quoted = std::string(kHebrew) + " '%s'";
    EXPECT_EQ(formatLabelledText(quoted, kArabic), std::string(kHebrew) + " " + kArabic);
    EXPECT_EQ(formatLabelledText(hebrewFormat, kArabic), std::string(kHebrew) + " " + kArabic);
    // A hostile language text cannot make the formatter read arguments it lacks.
    EXPECT_EQ(formatLabelledText("%s %s %n %d", "x"), "x %s %n %d");
}

}  // namespace
}  // namespace korvel
