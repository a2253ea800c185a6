/*
 * Drives a macro recorder through a test screen and checks the text file it writes, line by line.
 * A fake host supplies the folder, the date, the map state and the map cursor; recordState takes
 * them, names the file and writes a header. From then on, key, pen and dialog events sent to the
 * screen append lines until recordEnd or the screen's destruction adds the closing line. The tests
 * count the header lines first and then look only at what follows them. The fake clock moves only
 * when a test advances it, so the delays in the first column can be compared exactly.
 */
#include "navigation/gpslog/DemoPlayer.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "ui/KeyCodes.h"
#include "ui/TestScreen.h"
#include "ui/input/MacroRecorder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace korvel {
namespace {

// Answers from public fields, so a test decides what the recorder sees by assigning them before it
// calls recordState.
class FakeMacroHost : public MacroHost {
public:
    std::string dataFolder() override { return folder; }
    std::optional<std::string> currentDateTime() override { return dateTime; }
    MacroMapState mapState() override { return map; }
    UIPoint mapCursor() override { return cursor; }

    std::string folder;
    // Empty unless a test sets it; the file is then named plain kdemo.txt.
    std::optional<std::string> dateTime;
    // The header writes these as whole numbers: 1000 and -2000 on the -6 line, 1.5 as 1 on the -8
    // line, 90 on the -9 line and 30 on the -7 line.
    MacroMapState map{1000, -2000, 1.5f, 90, 30};
    // The origin for pen positions on the map dialog: a press at (120, 160) is recorded as (20,
    // 10).
    UIPoint cursor{100, 150};
};

// A dialog whose left strip is the left soft key, whose top strip
// is a button that must not be recorded, and whose menu cells answer
// their index when it poses as a grid menu.
class MenuDialog : public test::ProbeDialog {
public:
    using ProbeDialog::ProbeDialog;
    const char* getBaseClassName() const override { return base.c_str(); }
    int commandAt(UIPoint p) override {
        // The top strip is tested first, so it also wins in the corner where it overlaps the left
        // strip.
        if (p.y < 10) return MacroRecorder::kCommandNotRecorded;
        return p.x < 40 ? ENKey_Soft1 : 0;
    }
    // Cells are 100 pixels wide and start at y = 200, so (150, 210) is cell 1; -1 means no cell.
    int commandIndexAt(UIPoint p) override { return p.y >= 200 ? p.x / 100 : -1; }
    std::string base = "undefined";
};

std::vector<std::string> lines(const std::string& path) {
    std::istringstream in(test::fileBytes(path));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct MacroRecording : ::testing::Test {
    MacroRecording() { host.folder = dir.path().string(); }
    MenuDialog* push(const char* name) {
        auto* dialog = new MenuDialog(name);
        screen.show(dialog);
        return dialog;
    }
    std::vector<std::string> recorded() { return lines(screen.macroRecorder().fileName()); }
    // Members are destroyed in reverse order, and a screen that goes away while recording still
    // writes its end line. The folder, clock and host therefore have to be declared before the
    // screen.
    test::TempDir dir;
    test::FakeClock clock;
    FakeMacroHost host;
    test::TestScreen screen{320, 240};
};

TEST_F(MacroRecording, HeaderEndAndFileNameFromTheDate) {
    host.dateTime = "2026-12-13 19:05:07";
    MenuDialog* root = push("MapDialog");
    screen.macroRecorder().recordState(host, root);
    // The dashes, the space and the colons of the date all turn into underscores.
    EXPECT_EQ(screen.macroRecorder().fileName(), host.folder + "/kdemo_2026_12_13_19_05_07.txt");
    screen.macroRecorder().recordEnd();
    const std::vector<std::string> got = recorded();
    const std::vector<std::string> heads = {
        "00000000000000,00000000000000,00000000000000,00000000000001//",
        "00000000000000,00000000000000,00000000000000,00000000000001//",
        "00000000000050,-0000000000003,-0000000000003,00000000000000//",
        "00000000000050,-0000000000006,00000000001000,-0000000002000//",
        "00000000000050,-0000000000008,00000000000001,00000000000000//",
        "00000000000050,-0000000000009,00000000000090,00000000000000//",
        "00000000000050,-0000000000007,00000000000030,00000000000000//",
        "00000000000000,-0000000000003,00000000000000,00000000000000//",
    };
    // Stops the test on a wrong count, because the checks below index into the lines.
    ASSERT_EQ(got.size(), heads.size());
    // The first 61 characters are four columns of 14, three commas and the two slashes: 56 + 3 +
    // 2.
    for (size_t i = 0; i < heads.size(); ++i) EXPECT_EQ(got[i].substr(0, 61), heads[i]) << i;
    EXPECT_EQ(got[0].substr(61), std::string(38, ' ') + "[Demo File Version: 1]");
    EXPECT_EQ(got[1].substr(61), std::string(39, ' ') + "[Saved @  320 x  240]");
    EXPECT_EQ(got[2].substr(61), "          EDemoCloseAllDialogs" + std::string(18, ' ') + "[Demo Start]");
    EXPECT_EQ(got[3].substr(61), "         EDemoSetMapStartPoint          [set initial values]");
    EXPECT_EQ(got[7].substr(61), "          EDemoCloseAllDialogs" + std::string(20, ' ') + "[Demo End]");
    // The remark is padded on its left so that it ends at column 121; for the first line that is
    // 61 + 38 spaces + 22 characters.
    for (const std::string& line : got) EXPECT_EQ(line.size(), 121u) << line;
    // The demo player reads every line back.
    DemoEvent event;
    ASSERT_TRUE(DemoPlayer::parseLine(got[3], event));
    EXPECT_EQ(event.delay, 50u);
    EXPECT_EQ(event.type, -6);
    EXPECT_EQ(event.first, 1000);
    EXPECT_EQ(event.second, -2000);
    for (const std::string& line : got) EXPECT_TRUE(DemoPlayer::parseLine(line, event)) << line;
}

TEST_F(MacroRecording, LiveInputBecomesKeyPenAndDialogLines) {
    MenuDialog* root = push("Menu");
    screen.macroRecorder().recordState(host, root);
    // The number of header lines already in the file; they are cut off before the comparison.
    const size_t header = recorded().size();

    // The delay column holds the time since the previous recorded line, so the key down gets 250
    // and the key up 40.
    clock.advance(250);
    screen.onKeyDown('a', true, -1);
    clock.advance(40);
    screen.onKeyUp('a', true, -1);
    screen.onKeyDown(ENKey_VolumeUp, true, -1);  // volume keys are not recorded
    screen.onKeyDown('b', false, -1);            // nor replayed ones
    screen.onPointerDown({20, 100}, true);       // the button: its command
    screen.onPointerRelease({20, 100}, true);
    screen.onPointerDown({200, 5}, true);  // command 27: nothing
    screen.onPointerRelease({200, 5}, true);
    clock.advance(30);
    // The line holds the offset from the centre: 180 - 159 = 21 and 130 - 119 = 11.
    screen.onPointerDown({180, 130}, true);        // no command: pen line against the centre (159, 119)
    screen.onPointerMove({159 + 80, 119}, true);   // 80 px from the centre: recorded
    screen.onPointerMove({159 + 100, 119}, true);  // 100 px: dropped
    // Offsets keep their sign, so a release 88 pixels above the centre is written as -88.
    screen.onPointerRelease({159, 119 - 88}, true);
    screen.onPointerMove({160, 120}, true);  // after the release: not recorded
    auto* second = new MenuDialog("Second");
    // Has to be set before the dialog is shown, since showing it writes the line that carries the
    // id.
    second->dialogId = 7;
    screen.show(second);

    std::vector<std::string> got = recorded();
    got.erase(got.begin(), got.begin() + long(header));
    // The second column is the kind of event: 2 and 1 for key down and up, 4, 5 and 3 for pen
    // down, move and up, 0 for a dialog. The dialog line has a delay of 100 although the clock has
    // not moved since the pen went up, so that delay is not measured.
    const std::vector<std::string> expected = {
        "00000000000250,00000000000002,00000000000097,-0000000000001//                EKorvelKeyDown"
        "                             a",
        "00000000000040,00000000000001,00000000000097,-0000000000001//                  EKorvelKeyUp"
        "                             a",
        "00000000000000,00000000000002,00000000000010,-0000000000001//                EKorvelKeyDown"
        "                   ENKey_Soft1",
        "00000000000000,00000000000001,00000000000010,-0000000000001//                  EKorvelKeyUp"
        "                   ENKey_Soft1",
        "00000000000030,00000000000004,00000000000021,00000000000011//" + std::string(44, ' ') + "EEventStylusDown",
        "00000000000000,00000000000005,00000000000080,00000000000000//" + std::string(44, ' ') + "EEventStylusMove",
        "00000000000000,00000000000003,00000000000000,-0000000000088//" + std::string(46, ' ') + "EEventStylusUp",
        "00000000000100,00000000000000,00000000000007,00000000000000//              Wait for dialog "
        "                 'Second' [ 7]",
    };
    EXPECT_EQ(got, expected);
}

TEST_F(MacroRecording, MenuTapsBecomeIndexesAndMapPenCountsFromTheCursor) {
    MenuDialog* grid = push("Grid");
    // This base class name makes the recorder ask for cell indexes; it is set before the first
    // tap.
    grid->base = "GridMenuDialog";
    screen.macroRecorder().recordState(host, grid);
    const size_t header = recorded().size();
    screen.onPointerDown({150, 210}, true);  // grid cell 1
    screen.onPointerRelease({150, 210}, true);
    screen.macroRecorder().recordEnd();

    test::TestScreen mapScreen{320, 240};
    auto* map = new MenuDialog("MapDialog");
    mapScreen.show(map);
    // No date is set, so both recordings are called kdemo.txt; a folder of its own keeps the
    // second from sharing the first one's file.
    host.folder = (dir.path() / "map").string();
    // The folder must exist before recordState, or the header lines would be lost and the count
    // below would be wrong.
    std::filesystem::create_directories(host.folder);
    mapScreen.macroRecorder().recordState(host, map);
    const size_t mapHeader = lines(mapScreen.macroRecorder().fileName()).size();
    mapScreen.onPointerDown({120, 160}, true);
    mapScreen.onPointerMove({121, 160}, true);
    mapScreen.onPointerMove({121, 160}, true);  // the same point again: dropped
    mapScreen.onPointerRelease({121, 160}, true);

    std::vector<std::string> got = recorded();
    // Down, up and the end line.
    ASSERT_EQ(got.size(), header + 3);
    EXPECT_EQ(got[header].substr(0, 61), "00000000000000,00000000000002,00000000000001,00000000000001//");
    EXPECT_EQ(got[header + 1].substr(0, 61), "00000000000000,00000000000001,00000000000001,00000000000001//");

    got = lines(mapScreen.macroRecorder().fileName());
    // Down, one move and up; this recording has not been ended, so there is no end line yet.
    ASSERT_EQ(got.size(), mapHeader + 3);
    // Skips the 14-digit delay and its comma, leaving three columns, two commas and the slashes:
    // 42 + 2 + 2 = 46.
    EXPECT_EQ(got[mapHeader].substr(15, 46), "00000000000004,00000000000020,00000000000010//");
    EXPECT_EQ(got[mapHeader + 1].substr(15, 46), "00000000000005,00000000000021,00000000000010//");
    EXPECT_EQ(got[mapHeader + 2].substr(15, 46), "00000000000003,00000000000021,00000000000010//");
}

TEST_F(MacroRecording, WithoutDateOrFolderOrMapPosition) {
    // An unset x alone is enough to drop the start point, although y still has a value.
    host.map.x = MacroMapState::kUnset;
    MenuDialog* root = push("Root");
    screen.macroRecorder().recordState(host, root);
    EXPECT_EQ(screen.macroRecorder().fileName(), host.folder + "/kdemo.txt");
    const std::vector<std::string> got = recorded();
    // The usual seven header lines less the start point.
    ASSERT_EQ(got.size(), 6u);  // no start point line
    EXPECT_EQ(got[3].find("EDemoSetMapStartPoint"), std::string::npos);
    screen.macroRecorder().recordEnd();

    // A "/" in the date cannot leave the folder; no folder, no recording.
    EXPECT_EQ(MacroRecorder::composeFileName("/d", std::string("../../x")), "/d/kdemo_.._.._x.txt");
    host.folder.clear();
    screen.macroRecorder().recordState(host, root);
    EXPECT_FALSE(screen.macroRecorder().isRecording());
    // Without a recording a key must simply pass through; the test only needs this call to return.
    screen.onKeyDown('a', true, -1);
}

TEST_F(MacroRecording, AnUnwritableFolderLosesLinesButNotTheRecording) {
    host.folder = (dir.path() / "missing").string();
    MenuDialog* root = push("Root");
    screen.macroRecorder().recordState(host, root);
    // A failed write does not switch the recorder off.
    EXPECT_TRUE(screen.macroRecorder().isRecording());
    screen.onKeyDown('a', true, -1);
    std::filesystem::create_directories(host.folder);
    screen.onKeyUp('a', true, -1);
    // The header and the key down are lost, but the key up arrives once the folder exists, so the
    // recorder has to try the file anew for later lines.
    EXPECT_EQ(recorded().size(), 1u);
}

TEST_F(MacroRecording, DestroyingTheStackEndsTheRecording) {
    std::string name;
    {
        test::TestScreen other{320, 240};
        auto* root = new MenuDialog("Root");
        other.show(root);
        other.macroRecorder().recordState(host, root);
        // Copied out, because the recorder is gone when the file is read.
        name = other.macroRecorder().fileName();
    }
    const std::vector<std::string> got = lines(name);
    ASSERT_FALSE(got.empty());
    EXPECT_NE(got.back().find("[Demo End]"), std::string::npos);
}

}  // namespace
}  // namespace korvel
