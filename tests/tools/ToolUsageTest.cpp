// Every tool explains itself: --help prints its usage and exits 0 without
// touching a file; a wrong argument is named in the message, which the usage
// follows, and exits 2 before anything is read or written.
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korvel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Objects at namespace scope are initialised in the order they stand in the file, so kCard must
// stay above kMap, and both above kWrongUses, whose rows copy them into their argument lists.
// Moved below the table, they would be read before they are constructed.
const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card";
const std::string kMap = kCard + "/Korvel/maps/LIE_OSM.map";

// One row is one run of a tool. The tool name is used twice: it picks the program to run, and it
// is expected again in the error text, both before the message and in the usage. Rows are filled
// by position, so a new field belongs at the end or every row has to change.
struct WrongUse {
    const char* tool;
    std::vector<std::string> arguments;
    // Matched as a substring of stderr, so a row decides how much of the wording it fixes.
    // "--alternative 1e3" only wants the option and its value repeated, while "--near nan,nan: not
    // a position" wants the reason as well.
    const char* named;  // what the message must name
};

// One wrong use of each tool, then the faults once found: positions that are
// no numbers (NaN, infinity, trailing text) or out of range, extreme picks,
// empty folder names, values of the wrong kind.
const WrongUse kWrongUses[] = {
    {"chctool", {"--verbose", "build", "out.chc", "in.txt"}, "unknown option --verbose"},
    {"chctool", {"make", "out.chc", "in.txt"}, "unknown command make"},
    {"langc", {"-x", "out.bin", "in.txt"}, "unknown option -x"},
    {"zbitool", {"pack", "out.zbi", "dir", "--level", "9"}, "unknown option --level"},
    {"zbitool", {"list", "a.zbi"}, "unknown command list"},
    {"osm2map", {"--fast", "in.osm.pbf", "out.map"}, "unknown option --fast"},
    {"osm2map", {"--split", "47.1,nan", "in.osm.pbf", "out"}, "--split 47.1,nan: not latitudes"},
    {"mapdump", {kMap, "--near", "nan,nan"}, "--near nan,nan: not a position"},
    {"mapdump", {kMap, "--rect", "47,9,inf,9"}, "--rect inf,9: not a position"},
    {"mapdump", {kMap, "--node", "-1"}, "--node -1: not a node number"},
    {"mapdump", {kMap, "--cell", "1"}, "--cell 1: not a cell"},
    {"mapdump", {kMap, "--all", "x"}, "unknown option --all"},
    {"mapdump", {"--bogus-option"}, "unknown option --bogus-option"},
    {"mapdump", {kMap, "--near"}, "--near needs a value"},
    {"nmeadump", {"--json", "gps.log"}, "unknown option --json"},
    {"routetool", {kCard, "--from", "abc", "--to", "47,9"}, "--from abc: not a position"},
    {"routetool", {kCard, "--from", "147,9", "--to", "47,9"}, "--from 147,9: latitude 147 is out of range (-90 to 90)"},
    {"routetool", {kCard, "--from", "47,9garbage", "--to", "47,9"}, "--from 47,9garbage: not a position"},
    {"routetool", {kCard, "--from", "47,9", "--to", "-inf,9"}, "--to -inf,9: not a position"},
    {"routetool", {kCard, "--from", "47,9", "--to", "47,181"}, "longitude 181 is out of range (-180 to 180)"},
    {"routetool", {kCard, "--from", "47,9"}, "--to is required"},
    {"routetool", {kCard, "--from", "47,9", "--to", "47,9", "--fastest"}, "unknown argument --fastest"},
    {"routetool", {kCard, "--from", "47,9", "--to", "47,9", "--alternative", "1e3"}, "--alternative 1e3"},
    {"maprender", {kCard, "--center", "nan,nan", "-o", "out.png"}, "--center nan,nan: not a position"},
    {"maprender", {kCard, "--center", "47,9", "--pick", "2147483647,-2147483648"}, "not a pixel of the 800x480 frame"},
    {"maprender", {kCard, "--center", "47,9", "--size", "99999999999x1", "-o", "out.png"}, "--size needs WxH"},
    {"maprender", {kCard, "--center", "47,9", "--heading", "", "-o", "out.png"}, "--heading : must be 0 to 359"},
    {"maprender", {kCard, "--center", "47,9", "--route", "47,9:nan,9", "-o", "out.png"}, "--route nan,9"},
    {"rastertool", {"imagery", "world.jpg", "", "47,9"}, "FOLDER is empty"},
    {"rastertool", {"imagery", "world.jpg", "tiles", "nan,nan"}, "nan,nan: not a position"},
    {"rastertool", {"imagery", "world.jpg", "tiles", "47,9garbage"}, "47,9garbage: not a position"},
    {"rastertool", {"imagery", "world.jpg", "tiles", "85,9"}, "latitude 85 is out of range (-80 to 84)"},
    {"rastertool", {"aerial", "world.jpg", "tiles", "86,9"}, "latitude 86 is out of range (-85 to 85)"},
    {"rastertool", {"aerial", "world.jpg", "tiles", "47,9", "65"}, "TILES 65: must be 1 to 64"},
    {"rastertool", {"cut", "world.jpg", "out.zbi"}, "unknown command cut"},
    {"uishot", {"--page", "no-such-page", "out.png"}, "no page no-such-page (uishot --list names them)"},
    {"uishot", {"--zoom", "out.png"}, "unknown option --zoom"},
    {"uishot", {"out.png", "320", "24o"}, "size 320x24o out of range"},
    {"uishot", {"out.png", "100000", "100000"}, "size 100000x100000 out of range"},
    {"fuzzseeds", {""}, "the folder name is empty"},
    {"fuzzseeds", {"--all", "corpus"}, "unknown option --all"},
    {"favdemo", {"in.osm.pbf", ""}, "the card folder name is empty"},
    {"speedcams", {"--country", "nan", "in.osm.pbf"}, "--country nan: not a country number"},
    {"speedcams", {"--json", "out", "in.osm.pbf"}, "unknown option --json"},
    {"voicepack", {"out.zbi", "--texts", "t.txt", "--voice", "x"}, "unknown option --voice"},
    {"voicepack", {"out.zbi"}, "is required"},
    {"searchtool", {kCard, "--street", "Landstrasse"}, "no search takes the options --street"},
    {"searchtool", {kCard, "--bogus-option"}, "unknown option --bogus-option"},
    {"searchtool", {kCard, "--town"}, "--town needs a value"},
    {"osmtile", {"in.osm.pbf", "out.osm.pbf", "65"}, "G must be a whole number from 1 to 64: 65"},
    {"lanemap", {"--lanes", "out.map"}, "unknown option --lanes"},
    {"poimap", {"--all", "out.map"}, "unknown option --all"},
    {"maprelease", {"--force", "in.map", "out.map", "2"}, "unknown option --force"},
};

// The help test and the run without arguments walk this list, the wrong argument test walks
// kWrongUses. Nothing compares the two, so a new tool needs a name here and at least one row there
// to be covered by all three checks.
const char* const kTools[] = {"chctool",    "langc",   "zbitool",    "osm2map",   "mapdump",   "nmeadump",  "routetool",
                              "maprender",  "uishot",  "rastertool", "fuzzseeds", "favdemo",   "speedcams", "voicepack",
                              "searchtool", "osmtile", "lanemap",    "poimap",    "maprelease"};

// The usage must open stdout and stderr must stay empty, so a warning printed on the way to the
// help text fails the test even when the status is 0.
TEST(ToolUsage, HelpPrintsTheUsageAndTouchesNothing) {
    for (const char* tool : kTools) {
        for (const char* help : {"--help", "-h"}) {
            const test::ToolResult result = test::runTool(tool, {help});
            EXPECT_EQ(result.status, 0) << tool << " " << help << ": " << result.err;
            // StartsWith allows nothing in front of the usage, and the name after "usage: " must
            // be the tool's own, so a usage text taken over from another tool is noticed.
            EXPECT_THAT(result.out, StartsWith(std::string("usage: ") + tool)) << tool;
            EXPECT_EQ(result.err, "") << tool;
        }
    }
    // uishot once wrote a picture named --help, fuzzseeds a folder.
    EXPECT_FALSE(fs::exists("--help"));
    // --help among other arguments still only explains.
    test::TempDir dir;
    // The output name comes before --help on purpose. A tool that acted on its arguments from left
    // to right could draw the picture first and explain itself afterwards, still with status 0;
    // only the missing file shows that it did not.
    const test::ToolResult amid = test::runTool("uishot", {dir.file("out.png"), "--help"});
    EXPECT_EQ(amid.status, 0);
    EXPECT_FALSE(fs::exists(dir.file("out.png")));
}

// The stand-in services of the program's runs, which build-demo/bin holds
// beside the tools, explain themselves the same way.
TEST(ToolUsage, TheRunsServicesAnswerHelp) {
    // These names are not in kTools, so the loops over that list do not reach them. Each service
    // is checked both ways here: with --help, and with no arguments at all.
    for (const char* service :
         {"korvel_scripted_community", "korvel_scripted_feeds", "korvel_scripted_gps", "korvel_scripted_logind",
          "korvel_scripted_search", "korvel_scripted_store", "korvel_scripted_tracklogs"}) {
        const test::ToolResult help = test::runTool(service, {"--help"});
        EXPECT_EQ(help.status, 0) << service << ": " << help.err;
        EXPECT_THAT(help.out, StartsWith(std::string("usage: ") + service)) << service;
        // Without arguments a service must refuse rather than start: status 2, and the usage as
        // the very first text on stderr. The tools are held to less in their own bare run, where
        // the usage may follow other text.
        const test::ToolResult bare = test::runTool(service, {});
        EXPECT_EQ(bare.status, 2) << service;
        EXPECT_THAT(bare.err, StartsWith(std::string("usage: ") + service)) << service;
    }
}

// Each row must give status 2 and three pieces of text on stderr. They are looked for one by one,
// so their order in the output is not checked here.
TEST(ToolUsage, AWrongArgumentIsNamedAndExitsTwo) {
    for (const WrongUse& use : kWrongUses) {
        const test::ToolResult result = test::runTool(use.tool, use.arguments);
        // Both output streams go into the failure text, because a tool that wrongly accepts the
        // arguments may have said what it did on stdout.
        EXPECT_EQ(result.status, 2) << use.tool << " " << use.named << "\n" << result.out << result.err;
        // The colon and blank after the name matter: a usage line such as "usage: mapdump"
        // contains the name but not "mapdump: ", so the usage alone cannot satisfy this check.
        EXPECT_THAT(result.err, HasSubstr(std::string(use.tool) + ": ")) << use.tool;
        EXPECT_THAT(result.err, HasSubstr(use.named)) << use.tool;
        EXPECT_THAT(result.err, HasSubstr(std::string("usage: ") + use.tool)) << use.tool;
    }
    // A run without arguments has no wrong argument to name, so only the status and the usage are
    // asked for.
    for (const char* tool : kTools) {
        const test::ToolResult bare = test::runTool(tool, {});
        EXPECT_EQ(bare.status, 2) << tool;
        EXPECT_THAT(bare.err, HasSubstr(std::string("usage: ") + tool)) << tool;
    }
}

// A card is its folder or the Korvel folder inside it, for every tool.
TEST(ToolUsage, ACardIsItsFolderOrItsKorvelFolder) {
    // Positions are given as latitude, then longitude. The same two ends serve both rounds, so the
    // answers can differ only through the way the card is named.
    const std::vector<std::string> route = {"--from", "47.2406,9.5276", "--to", "47.1653,9.5093"};
    std::vector<std::string> answers;
    for (const std::string& card : {kCard, kCard + "/Korvel"}) {
        std::vector<std::string> arguments = {card};
        arguments.insert(arguments.end(), route.begin(), route.end());
        const test::ToolResult routed = test::runTool("routetool", arguments);
        EXPECT_EQ(routed.status, 0) << card << ": " << routed.out << routed.err;
        // Listing the voices takes the card but no --from or --to. The status is not looked at;
        // the voice's name in the output is the proof that the card's contents were found.
        const test::ToolResult voices = test::runTool("routetool", {card, "--voice", "list"});
        EXPECT_THAT(voices.out, HasSubstr("voice \"Anna\"")) << card;
        // The point 400,240 is the middle of the 800x480 frame that maprender uses when no --size
        // is given, so the pick falls on the position passed as --center. No -o is given, as a
        // pick needs no picture file.
        const test::ToolResult picked =
            test::runTool("maprender", {card, "--center", "47.14,9.52", "--pick", "400,240"});
        EXPECT_EQ(picked.status, 0) << card << ": " << picked.err;
        // Only stdout is kept for the comparison; stderr is shown on failure but never compared.
        answers.push_back(routed.out + voices.out + picked.out);
    }
    // Index 0 is the card folder and index 1 the Korvel folder, in the order of the loop. The
    // texts must match to the byte, so a tool that printed the card path it was given would fail
    // here.
    EXPECT_EQ(answers[0], answers[1]);
}

TEST(ToolUsage, UishotListsEveryPageItCanDraw) {
    const test::ToolResult list = test::runTool("uishot", {"--list"});
    ASSERT_EQ(list.status, 0) << list.err;
    std::vector<std::string> pages;
    // Splits the output at newlines, with end set inside the condition. For "a\nbc\n" it takes 0
    // to 1, then 2 to 4, and stops when the search from 5 finds nothing. Text after the last
    // newline is dropped, so every name needs its newline to count.
    for (size_t at = 0, end; (end = list.out.find('\n', at)) != std::string::npos; at = end + 1) {
        pages.push_back(list.out.substr(at, end - at));
    }
    // Guards the loop below: with an empty or cut off list it would draw few pages or none and
    // still pass.
    EXPECT_GT(pages.size(), 20u);
    EXPECT_THAT(pages, ::testing::Contains("question"));
    test::TempDir dir;
    for (const std::string& page : pages) {
        const std::string png = dir.file(page + ".png");
        // No width and height are passed, so each page is drawn at the size uishot picks itself.
        const test::ToolResult shot =
            test::runTool("uishot", {"--page", page, "--images", kCard + "/Korvel/images.zbi", png});
        EXPECT_EQ(shot.status, 0) << page << ": " << shot.err;
        // The size is only a floor that catches a missing or nearly empty file; what the picture
        // shows is not judged here.
        EXPECT_GT(test::fileBytes(png).size(), 1000u) << page;
    }
}

}  // namespace
}  // namespace korvel
