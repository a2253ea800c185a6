// Guidance on the demo card's real map through routetool: the maneuvers of
// a drive from Ruggell to Balzers (its roundabouts checked by hand against
// the drawn map: the route enters each from the north and leaves to the
// south, the second exit) and the announcements of the simulated drive.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "../routing/RoutingFixture.h"
#include "support/PseudoTerminal.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace korvel::test {
namespace {

const char* const kRuggell = "47.2380,9.5270";
const char* const kBalzers = "47.0660,9.5030";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

ToolResult routetool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), demoCardFolder());
    return runTool("routetool", arguments);
}

// Whether `wanted` appear in `lines` in this order (not necessarily next
// to each other).
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    size_t next = 0;
    for (const std::string& line : lines)
        if (next < wanted.size() && line.find(wanted[next]) != std::string::npos) ++next;
    return next == wanted.size();
}

TEST(RealMapGuidance, ManeuversFromRuggellToBalzers) {
    const ToolResult r = routetool({"--from", kRuggell, "--to", kBalzers, "--maneuvers"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_GT(lines.size(), 10u);
    unsigned last = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        unsigned at = 0;
        char name[64] = {};
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "maneuver %u m \"%63[^\"]\" \"", &at, name), 2) << lines[i];
        EXPECT_GE(at, last) << lines[i];
        last = at;
    }
    EXPECT_TRUE(inOrder(lines,
                        {
                            "\"enter the roundabout\" \"\" cross_roundabout",
                            "\"take the second exit\" \"Schaaner Strasse\" take_2_exit",
                            "\"enter the roundabout\" \"Adlerkreisel\" cross_roundabout",
                            "\"take the second exit\" \"\xC3\x84ulestrasse\" take_2_exit",
                            "\"enter the roundabout\" \"Kreisel Landtag\" cross_roundabout",
                            "\"take the second exit\" \"Heiligkreuz\" take_2_exit",
                            "\"enter the roundabout\" \"Aukreisel\" cross_roundabout",
                            "\"take the second exit\" \"Austrasse\" take_2_exit",
                        }))
        << r.out;
    EXPECT_EQ(lines.back().rfind("maneuver ", 0), 0u);
    // The words of the drive's announcements, then the street, then the name.
    EXPECT_NE(lines.back().find(" \"arrive at your destination\" "), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find(" reach_destination"), std::string::npos) << lines.back();
    // A bare map file, without the card's voices, lists the same words.
    const ToolResult bare = runTool(
        "routetool", {demoCardFolder() + "/maps/LIE_OSM.map", "--from", kRuggell, "--to", kBalzers, "--maneuvers"});
    EXPECT_EQ(bare.out, r.out);
}

TEST(RealMapGuidance, DriveAnnouncesEveryManeuverAndArrives) {
    const ToolResult r = routetool({"--from", kRuggell, "--to", kBalzers, "--drive"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "arrive");
    int last = -1;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        int at = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "say %d m \"", &at), 1) << lines[i];
        EXPECT_GE(at, last) << lines[i];
        EXPECT_EQ(lines[i].back(), '"') << lines[i];
        last = at;
    }
    EXPECT_TRUE(inOrder(lines,
                        {
                            "In 1000 meters, enter the roundabout, then take the second exit onto "
                            "\xC3\x84ulestrasse.\"",
                            "In 300 meters, enter the roundabout, then take the second exit onto "
                            "\xC3\x84ulestrasse.\"",
                            "\"Enter the roundabout, then take the second exit.\"",
                            "\"Arrive at your destination.\"",
                        }))
        << r.out;
}

TEST(RealMapGuidance, DriveOnFoot) {
    const ToolResult r = routetool({"--from", "47.1650,9.5088", "--to", "47.1410,9.5215", "--pedestrian", "--drive"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    EXPECT_EQ(lines.back(), "arrive");
    EXPECT_TRUE(inOrder(lines, {"\"Enter the roundabout.\"", "\"Arrive at your destination.\""})) << r.out;
}

// A card whose configuration has a "RouteMonitor" section: the drive speaks
// at the distances it names, for driving and for walking (the first entry of
// each list is the one said at the maneuver, without a distance).
TEST(RealMapGuidance, TheCardsRouteMonitorSectionSetsTheAnnouncements) {
    TempDir card;
    for (const auto& entry : std::filesystem::directory_iterator(demoCardFolder()))
        std::filesystem::create_symlink(entry.path(), card.path() / entry.path().filename());
    card.write("navigation.oe",
               "<KVConfig version=\"1\"><config name=\"RouteMonitor\"><dict>"
               "<key>warnings</key><array><string>700</string><string>50</string></array>"
               "<key>warnings-pedestrian</key><array><string>200</string><string>5</string></array>"
               "</dict></config></KVConfig>\n");
    const ToolResult drive =
        runTool("routetool", {card.path().string(), "--from", kRuggell, "--to", kBalzers, "--drive"});
    ASSERT_EQ(drive.status, 0) << drive.out << drive.err;
    EXPECT_NE(drive.out.find("\"In 700 meters, enter the roundabout"), std::string::npos) << drive.out;
    EXPECT_EQ(drive.out.find("In 1000 meters"), std::string::npos) << drive.out;
    EXPECT_EQ(drive.out.find("In 300 meters"), std::string::npos) << drive.out;
    const ToolResult walk = runTool("routetool", {card.path().string(), "--from", "47.1650,9.5088", "--to",
                                                  "47.1410,9.5215", "--pedestrian", "--drive"});
    ASSERT_EQ(walk.status, 0) << walk.out << walk.err;
    EXPECT_NE(walk.out.find("\"In 200 meters, enter the roundabout.\""), std::string::npos) << walk.out;
    EXPECT_EQ(walk.out.find("In 100 meters"), std::string::npos) << walk.out;
}

TEST(RealMapGuidance, ManeuversAndDriveAreExclusive) {
    EXPECT_EQ(routetool({"--from", kRuggell, "--to", kBalzers, "--maneuvers", "--drive"}).status, 2);
    // The receiver's log belongs to a drive.
    EXPECT_EQ(routetool({"--from", kRuggell, "--to", kBalzers, "--nmea", "x.nmea"}).status, 2);
}

// The drive as a receiver's log: one position a second that the program's
// own receiver reads back, with a 3D fix; the checked-in drive is this one.
TEST(RealMapGuidance, DriveWrittenAsReceiverLog) {
    TempDir dir;
    const std::string log = (dir.path() / "drive.nmea").string();
    const ToolResult r = routetool({"--from", "47.1400,9.5220", "--to", "47.1660,9.5050", "--drive", "--nmea", log});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const ToolResult read = runTool("nmeadump", {log});
    ASSERT_EQ(read.status, 0) << read.err;
    const std::vector<std::string> lines = linesOf(read.out);
    size_t positions = 0, fixes = 0;
    for (const std::string& line : lines) {
        positions += line.find("\"class\":\"RMC\"") != std::string::npos;
        fixes += line.find("\"quality\":3") != std::string::npos;
    }
    EXPECT_GT(positions, 120u);
    EXPECT_GE(fixes, positions - 5);  // the receiver takes a few readings to trust the fix
    EXPECT_NE(lines.front().find("\"lat\":47.13997"), std::string::npos) << lines.front();
    EXPECT_EQ(readFile(log), readFile(std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/drives/vaduz-schaan.nmea"))
        << "the checked-in drive differs from routetool's";

    // The same drive stamped at night.
    const ToolResult night = routetool(
        {"--from", "47.1400,9.5220", "--to", "47.1660,9.5050", "--drive", "--nmea", log, "--nmea-start", "21:00:00"});
    ASSERT_EQ(night.status, 0) << night.out << night.err;
    EXPECT_EQ(readFile(log),
              readFile(std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/drives/vaduz-schaan-night.nmea"))
        << "the checked-in night drive differs from routetool's";
    EXPECT_NE(routetool({"--from", "47.1400,9.5220", "--to", "47.1660,9.5050", "--drive", "--nmea", log, "--nmea-start",
                         "24:00:00"})
                  .status,
              0);
}

}  // namespace
}  // namespace korvel::test
