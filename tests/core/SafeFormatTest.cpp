/*
 * Tests a printf-like formatter that receives its arguments as a typed list, so a conversion can
 * be matched against the argument at its turn. The first table holds conversions that succeed, the
 * second those that stay in the output as written, and the last test bounds the output for huge
 * widths and precisions.
 */
#include "core/text/SafeFormat.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(SafeFormat, ConversionsByPosition) {
    std::string name = "Vaduz";
    struct Case {
        std::string got;
        const char* expected;
    } cases[] = {
        {safeFormat("Turn in %d m", {200}), "Turn in 200 m"},
        {safeFormat("%s, %s", {name, "LI"}), "Vaduz, LI"},
        {safeFormat("%u of %lu", {3u, 7ul}), "3 of 7"},
        {safeFormat("%ld|%lld|%hu|%I", {-5L, 6LL, 7}), "-5|6|7|%I"},
        {safeFormat("%.1f km", {12.345}), "12.3 km"},
        {safeFormat("%.0f s", {59.6}), "60 s"},
        {safeFormat("%.2f", {3}), "3.00"},
        {safeFormat("%02dh:%02dmin", {1, 5}), "01h:05min"},
        {safeFormat("%5s|%-5s|%.3s", {"ab", "cd", "Schaan"}), "   ab|cd   |Sch"},
        {safeFormat("%x %X %o", {255, 255u, 8}), "ff FF 10"},
        {safeFormat("%c%c", {'N', 69}), "NE"},
        {safeFormat("100%%", {}), "100%"},
        {safeFormat("%llu%% of %s", {42ull, "1.5 MB"}), "42% of 1.5 MB"},
        {safeFormat("no conversions", {1, "x"}), "no conversions"},
        {safeFormat("", {1}), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
}

// An integer satisfies %f, but 1.5 does not satisfy %d. %% needs no argument and becomes % even
// when the list is empty.
TEST(SafeFormat, UnsatisfiedConversionsAreCopied) {
    struct Case {
        std::string got;
        const char* expected;
    } cases[] = {
        // More conversions than arguments.
        {safeFormat("%s and %s", {"one"}), "one and %s"},
        {safeFormat("%d%%", {}), "%d%"},
        // Argument of the wrong kind: the conversion stays, the argument is used up.
        {safeFormat("%s then %d", {5, 6}), "%s then 6"},
        {safeFormat("%d m", {"text"}), "%d m"},
        {safeFormat("%d", {1.5}), "%d"},
        // Conversions that would read or write memory are never performed.
        {safeFormat("%n%p%*d", {1, 2, 3}), "%n%p%*d"},
        {safeFormat("%s%n", {"a"}), "a%n"},
        // A format ending inside a conversion.
        {safeFormat("50%", {1}), "50%"},
        {safeFormat("5%.", {1}), "5%."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(SafeFormat, HugeFieldSizesAreCapped) {
    std::string wide = safeFormat("%999999999d", {1});
    EXPECT_LE(wide.size(), 1024u);
    // The number must survive the cap: padding is cut, not the digit at the end.
    EXPECT_EQ(wide.back(), '1');
    std::string precise = safeFormat("%.999999999f", {1.0});
    EXPECT_LE(precise.size(), 1024u);
    // For a string the precision is an upper limit, so a huge one leaves "abc" whole.
    EXPECT_EQ(safeFormat("%.99999s", {"abc"}), "abc");
}

}  // namespace
}  // namespace korvel
