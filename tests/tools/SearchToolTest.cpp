/*
 * Runs searchtool as a separate program against the demo card and judges it by exit status and
 * printed text alone. One test parses the first town line and measures how far it lies from a
 * known position; the other walks a table of command lines with the exact output due for each.
 * Both depend on the card already standing in the build folder, since nothing here creates it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "support/ToolRun.h"

namespace korvel {
namespace {

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card";

// Schaan's place node in the extract.
constexpr double kSchaanLat = 47.1663, kSchaanLon = 9.5103;

TEST(SearchToolTest, TownSearchPutsTheExactNameFirst) {
    const test::ToolResult run = test::runTool("searchtool", {kCard, "--town", "Schaan"});
    // Stops the test here on failure, as the checks below would only parse output that isn't
    // there.
    ASSERT_EQ(run.status, 0) << run.err;
    char name[64] = {};
    double lat = 0, lon = 0;
    // The scan starts at the beginning of the output, so it reads the first result only. The width
    // 63 leaves room in name for the closing zero, and a count of 3 means name, latitude and
    // longitude were all read.
    ASSERT_EQ(std::sscanf(run.out.c_str(), "town \"%63[^\"]\" %lf,%lf\n", name, &lat, &lon), 3) << run.out;
    EXPECT_STREQ(name, "Schaan");
    const double metresNorth = (lat - kSchaanLat) * 111200;
    // A degree of longitude shrinks with the cosine of the latitude: here 0.001 degrees is about
    // 111 m northward but only about 76 m eastward.
    const double metresEast = (lon - kSchaanLon) * 111200 * std::cos(kSchaanLat * M_PI / 180);
    EXPECT_LT(std::hypot(metresNorth, metresEast), 500);
    // The longer name must still be listed; its place among the results is left open.
    EXPECT_NE(run.out.find("town \"Schaanwald\" "), std::string::npos);
}

TEST(SearchToolTest, AnswersAndExitCodes) {
    const struct {
        std::vector<std::string> arguments;
        // In this table 0 goes with a result line, 1 with "no result" and 2 with arguments that
        // are refused, which print nothing to standard output.
        int status;
        // The whole of standard output, compared exactly, so the final newline and every printed
        // digit count.
        const char* out;
    } cases[] = {
        {{kCard, "--town", "ga be"}, 0, "town \"Gamprin-Bendern\" 47.212215,9.506213\n"},
        {{kCard, "--town", "Zzyzx"}, 1, "no result\n"},
        {{kCard, "--coordinates", "N47*09.5' E9*31.25'"}, 0, "position 47.158333,9.520833\n"},
        {{kCard, "--coordinates", "N47.1 W9.5"}, 0, "position 47.100000,-9.500000\n"},
        {{kCard, "--coordinates", "N95 E9"}, 1, "no result\n"},
        {{kCard, "--coordinates", "47.1 9.5"}, 1, "no result\n"},
        {{kCard, "--town", "Schaan", "--street", "Im Pardiel"},
         0,
         "street \"Im Pardiel\" \"Schaan\" 47.167728,9.504010\n"},
        {{kCard, "--town", "Schaan", "--street", "Zzyzx"}, 1, "no result\n"},
        {{kCard, "--town", "Schaan", "--street", "Im Pardiel", "--number", "1"},
         0,
         "address \"Im Pardiel 1\" \"Schaan\" 47.167628,9.504242\n"},
        {{kCard, "--town", "Schaan", "--street", "Im Pardiel", "--number", "99"},
         0,
         "address \"Im Pardiel 99\" \"Schaan\" 47.164438,9.504187 approx\n"},
        // A lettered number goes to its whole number, flagged; a street by
        // the spelling of its addresses.
        {{kCard, "--town", "Schaan", "--street", "Im Pardiel", "--number", "1a"},
         0,
         "address \"Im Pardiel 1\" \"Schaan\" 47.167628,9.504242 approx\n"},
        {{kCard, "--town", "Schaan", "--street", "Wiesengasse", "--number", "23"},
         0,
         "address \"Wiesengass 23\" \"Schaan\" 47.163748,9.505623\n"},
        {{kCard, "--town", "Schaan", "--street", "Im Pardiel", "--number", "a1"}, 2, ""},
        {{kCard, "--town", "Schaan", "--number", "1"}, 2, ""},
        {{kCard, "--town", "Schaan", "--street", "Landstrasse", "--crossing", "Bahn"},
         0,
         "crossing \"Landstrasse\" \"Bahnhofstrasse\" 47.167100,9.510052\n"},
        {{kCard, "--postcode", "9494"}, 0, "postcode \"9494\" \"Schaan\" 47.177277,9.521705\n"},
        {{kCard, "--postcode", "8"}, 1, "no result\n"},
        {{kCard, "--postcode", "94", "--town", "Schaan"}, 2, ""},
        {{kCard, "--poi", "Rathaus", "--near", "47.1410,9.5215", "--category", "town hall"},
         0,
         "poi \"Rathaus Vaduz\" \"town hall\" 47.140695,9.521977 49 m\n"},
        {{kCard, "--poi", "Rathaus", "--category", "restaurant"}, 1, "no result\n"},
        {{kCard, "--poi", "x", "--category", "nonsense"}, 2, ""},
        {{kCard, "--poi", "x", "--near", "north"}, 2, ""},
        {{kCard, "--street", "Landstrasse"}, 2, ""},
        {{kCard, "--town", "Schaan", "--town", "Vaduz"}, 2, ""},
        {{kCard, "--town"}, 2, ""},
        {{kCard, "--bogus", "x"}, 2, ""},
    };
    for (const auto& c : cases) {
        const test::ToolResult run = test::runTool("searchtool", c.arguments);
        // Reads arguments[1], so each case needs at least one argument after the card. A mismatch
        // doesn't end the loop, and the remaining cases still run.
        EXPECT_EQ(run.status, c.status) << c.arguments[1] << " " << c.arguments.back() << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.arguments.back();
    }
}

}  // namespace
}  // namespace korvel
