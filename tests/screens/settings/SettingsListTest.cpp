// The settings list over a real settings store: the row table against the
// store's defaults, the rows that follow other rows, what confirming
// writes, edits that survive a relayout, the power-off behind its
// question, the macro row, and the names an alert import may read.
#include "fakes/FakeMenuHost.h"
#include "screens/menus/MenuHost.h"
#include "screens/settings/SettingRows.h"
#include "screens/settings/SettingsFixture.h"
#include "screens/settings/SettingsGroupDialog.h"
#include "screens/settings/SettingsListDialog.h"
#include "support/TempDir.h"
#include "ui/KeyCodes.h"

#include <filesystem>
#include <fstream>

namespace korvel {
namespace {

// Stands in for the program behind the settings screens: the plain members switch what is offered,
// and the vectors and counters log what the screens set off. It serves all three host roles of
// settingsContext().
class SettingsProgram : public test::FakeMenuHost {
public:
    bool trafficOffered() override { return traffic; }
    bool hasSoundOutput() override { return true; }
    // Port -1 is the automatic one. With just two ports, one step from port 1 wraps round to -1.
    std::vector<GpsPortChoice> gpsPorts() override { return {{-1, ""}, {1, "/dev/ttyUSB0"}}; }
    std::vector<uint32_t> gpsBaudRates() override { return {4800, 9600, 57600}; }
    void setTraffic(bool on, int32_t period) override { trafficCalls.emplace_back(on, period); }
    void reopenGps(int32_t port, uint32_t baud) override { reopened.emplace_back(port, baud); }
    void setGpsEnabled(bool on) override { gpsSwitched.push_back(on); }
    void refreshGuidance() override { ++guidanceRefreshed; }
    // An option is on only when its key matches and its switch is set; any other key reads as off.
    bool profileOption(std::string_view key) override {
        return (powerOffOffered && key == "EnableRestorePCSync") || (recordDemo && key == "RecordDemo");
    }
    void suspendDevice() override { ++suspends; }
    uint32_t macroState() override { return macro; }
    void setMacroRecording(bool on) override { recordings.push_back(on); }

    bool traffic = true;
    bool powerOffOffered = false;
    bool recordDemo = false;
    // The state the macro row looks at: at 0 the row starts a recording, at 1 it ends the running
    // one.
    uint32_t macro = 0;
    std::vector<bool> recordings;
    int suspends = 0;
    std::vector<std::pair<bool, int32_t>> trafficCalls;
    std::vector<std::pair<int32_t, uint32_t>> reopened;
    std::vector<bool> gpsSwitched;
    int guidanceRefreshed = 0;
};

struct SettingsListTest : test::SettingsStoreTest {
    void SetUp() override {
        test::SettingsStoreTest::SetUp();
        // Has to follow the base SetUp, which opens the store the screens read their settings
        // from.
        start(menus);
    }
    SettingsListDialog* show(int group = 0) {
        auto* dialog = new SettingsListDialog(settingsContext(), group);
        screen.show(dialog);
        return dialog;
    }
    // Steps a row forward as its plus button does.
    static void step(SettingsListDialog& dialog, int number, int times = 1) {
        // The row must exist and hold a toggler, so this works for value rows but not for an
        // action row such as the power-off.
        TogglerRowItem& row = *dialog.row(number)->toggler;
        for (int i = 0; i < times; ++i) row.selectNext();
        const auto& items = dialog.shownItems();
        // The list scrolls by position among the shown items, not by row number, so the toggler is
        // looked up by its address.
        dialog.scrollToItem(int(std::find(items.begin(), items.end(), &row) - items.begin()));
        // Sent once after all the steps: the dialog reacts to the value the row ends on, not to
        // those passed on the way.
        dialog.handleCommand(5);
    }
    std::string stored(const char* key) { return getSettingString(key); }

    SettingsProgram menus;
};

// Keeps the row table and the store's defaults in step, as they are two separate lists. A row
// whose default differs from the store's, or is missing among its fixed values, fails here under
// its key.
TEST(SettingRowsTable, EveryKeyedRowStartsFromTheStoresDefaultAndOffersIt) {
    for (const SettingRow& row : settingRows()) {
        // A row without a key has no stored value to compare.
        if (row.key == nullptr) continue;
        const auto& defaults = SettingsStore::defaults();
        const auto found = std::find_if(defaults.begin(), defaults.end(), [&](const SettingsStore::DefaultSetting& d) {
            return row.key == std::string(d.key);
        });
        ASSERT_NE(found, defaults.end()) << row.key;
        EXPECT_STREQ(found->value, row.defaultValue) << row.key;
        // Only fixed values stand in the table itself; for the other sources there is nothing here
        // to search.
        if (row.source != SettingValues::Fixed) continue;
        const bool offered = std::any_of(row.values.begin(), row.values.end(), [&](const SettingValue& v) {
            return std::string(v.stored) == row.defaultValue;
        });
        EXPECT_TRUE(offered) << row.key;
    }
}

TEST(SettingRowsTable, LightModesAndPortNamesFollowTheDevice) {
    const std::pair<int, size_t> classes[] = {{0, 2}, {27, 2}, {31, 1}, {34, 2}, {36, 2}, {37, 2}};
    for (auto [deviceClass, count] : classes) EXPECT_EQ(lightModes(deviceClass).size(), count) << deviceClass;
    // A given device name wins over the number. Without one, 12 becomes COM-12, and a negative
    // number such as -4 has no name.
    EXPECT_EQ(gpsPortName(3, "/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(gpsPortName(12, ""), "COM-12");
    EXPECT_EQ(gpsPortName(-4, ""), "Unknown!");
    // Safety keeps its number when traffic is not offered: number 6 is GPS.
    EXPECT_EQ(settingsGroupOfNumber(6, false), 8);
    // The same number 6 means group 7 with traffic and group 8 without, so a number says nothing
    // until it is known whether traffic is offered.
    EXPECT_EQ(settingsGroupOfNumber(6, true), 7);
    EXPECT_EQ(settingsGroupOfNumber(3, false), 4);
}

// The alarm is stored as a position in a list whose length depends on the units. Position 15 is
// the last of 16 entries in miles; the kilometre list has 13, so 15 would lie past its end and
// becomes 12, the last one there.
TEST_F(SettingsListTest, SpeedAlarmInMilesBecomesTheLastKilometreEntry) {
    setSetting("DistanceUnits", "mph");
    setSetting("SpeedAlarm", "15");
    SettingsListDialog* dialog = show();
    EXPECT_EQ(dialog->row(kRowSpeedAlarm)->toggler->optionCount(), 16);
    EXPECT_EQ(dialog->row(kRowSpeedAlarm)->toggler->currentText(), "100mph");
    step(*dialog, kRowDistanceUnits);
    EXPECT_EQ(dialog->row(kRowSpeedAlarm)->toggler->optionCount(), 13);
    EXPECT_EQ(dialog->row(kRowSpeedAlarm)->toggler->currentText(), "160kph");
    // Only the units were stepped by hand, yet the alarm is written too, because its position
    // moved with them. Guidance is refreshed once for the whole save, not once for each row.
    dialog->saveSettings();
    EXPECT_EQ(stored("SpeedAlarm"), "12");
    EXPECT_EQ(stored("DistanceUnits"), "kph");
    EXPECT_EQ(menus.guidanceRefreshed, 1);
}

// Rows that depend on another row follow the value shown, before anything is saved. Each dependent
// row is checked on opening, and some again after the row it hangs on has been stepped.
TEST_F(SettingsListTest, RowsFollowTrafficAdventureAndTheGpsPort) {
    setSetting("LastGpsPort", "1");
    setSetting("AdventureMode", "true");
    SettingsListDialog* dialog = show();
    EXPECT_EQ(dialog->row(kRowTrafficUpdateTime)->toggler->enabled, 0) << "Traffic is stored as false";
    EXPECT_EQ(dialog->row(kRowRoutingMode)->toggler->enabled, 0);
    EXPECT_EQ(dialog->row(kRowAvoidTolls)->toggler->enabled, 0);
    EXPECT_EQ(dialog->row(kRowBaudRate)->toggler->enabled, 1);
    // Traffic has two values, so two steps end on false again and the third turns it on.
    step(*dialog, kRowTraffic, 2);
    EXPECT_EQ(dialog->row(kRowTrafficUpdateTime)->toggler->enabled, 0) << "stepped back to false";
    step(*dialog, kRowTraffic);
    EXPECT_EQ(dialog->row(kRowTrafficUpdateTime)->toggler->enabled, 1);
    // Moves from port 1 to the automatic port, which takes the baud rate out of the user's hands.
    step(*dialog, kRowGpsPort);
    EXPECT_EQ(dialog->shownValue(kRowGpsPort), "-1");
    EXPECT_EQ(dialog->row(kRowBaudRate)->toggler->enabled, 0) << "the automatic port sets its own speed";
    step(*dialog, kRowAdventureMode);
    EXPECT_EQ(dialog->row(kRowRoutingMode)->toggler->enabled, 1);
}

TEST_F(SettingsListTest, SteppingBackAndConfirmingNothingWritesNothing) {
    setSetting("AvoidTolls", "true");
    SettingsListDialog* dialog = show();
    EXPECT_EQ(dialog->shownValue(kRowAvoidTolls), "false") << "the row shows the inverse of the store";
    // Three steps bring the format back to where it began. What counts as a change is the value
    // against the starting one, not that the row was touched.
    step(*dialog, kRowCoordFormat, 3);
    EXPECT_FALSE(dialog->hasChanges());
    // The settings written by the test itself are flushed first, and the count is then compared
    // with its own earlier value, so only writes made by leaving would show.
    settings->flushSettings();
    const size_t before = settings->pendingChanges();
    dialog->handleCommand(ENKey_Soft1);
    EXPECT_STREQ(screen.top()->getClassName(), "Map") << "leaving asks nothing and closes the list";
    EXPECT_EQ(settings->pendingChanges(), before);
    EXPECT_EQ(stored("AvoidTolls"), "true");
    EXPECT_TRUE(menus.reopened.empty());
    EXPECT_TRUE(menus.gpsSwitched.empty());
}

TEST_F(SettingsListTest, ARelayoutKeepsTheEditsAndOnlyChangedRowsAreWritten) {
    // With a real port chosen the baud rate row is open to change; the automatic port would
    // disable it.
    setSetting("LastGpsPort", "1");
    SettingsListDialog* dialog = show();
    step(*dialog, kRowCoordFormat);
    step(*dialog, kRowBaudRate);
    // The relayout must carry over edits that are so far only in the rows and not in the store.
    screen.relayoutAll();
    EXPECT_EQ(dialog->shownValue(kRowCoordFormat), "DMM");
    EXPECT_TRUE(dialog->hasChanges());
    // Changes the store behind the open list, whose row still shows the old value. Saving every
    // row would overwrite 12h.
    setSetting("TimeFormat", "12h");
    dialog->saveSettings();
    EXPECT_EQ(stored("CoordFormat"), "DMM");
    EXPECT_EQ(stored("TimeFormat"), "12h") << "a row that was not changed is not written back";
    ASSERT_EQ(menus.reopened.size(), 1u);
    EXPECT_EQ(menus.reopened[0], std::make_pair(int32_t(1), uint32_t(4800))) << "the shown port with the new speed";
    EXPECT_EQ(stored("LastGpsBaudRate"), "4800");
    EXPECT_TRUE(menus.trafficCalls.empty());
}

// The question alone must not write or drop anything: after No the list is back on top with no
// question pending, and the store still holds the old keyboard.
TEST_F(SettingsListTest, LeavingWithChangesAsksAndNoKeepsTheList) {
    SettingsListDialog* dialog = show();
    step(*dialog, kRowKeyboard);
    dialog->handleCommand(ENKey_Soft1);
    EXPECT_EQ(dialog->pendingQuestion(), SettingsListDialog::kLeaveQuestion);
    answer(ENKey_Soft2);
    EXPECT_EQ(screen.top(), dialog);
    EXPECT_EQ(dialog->pendingQuestion(), 0);
    EXPECT_EQ(stored("Keyboard"), "abc");
}

TEST_F(SettingsListTest, ThePowerOffIsOfferedByTheProfileAndOnlyYesPowersOff) {
    EXPECT_EQ(show()->row(kRowPowerOff), nullptr);
    screen.destroyAll();
    menus.powerOffOffered = true;
    start(menus);
    SettingsListDialog* dialog = show();
    SettingsListRow* powerOff = dialog->row(kRowPowerOff);
    ASSERT_NE(powerOff, nullptr);
    const auto& items = dialog->shownItems();
    const auto at = std::find(items.begin(), items.end(), powerOff->action.get());
    ASSERT_NE(at, items.end());
    // No comes first because the suspend count adds up over both rounds: it must still be 0 after
    // No and reach 1 after Yes.
    for (const auto& [key, suspends] : {std::pair{ENKey_Soft2, 0}, std::pair{ENKey_Soft1, 1}}) {
        dialog->scrollToItem(int(at - items.begin()));
        dialog->handleCommand(ENKey_Enter);
        EXPECT_EQ(dialog->pendingQuestion(), SettingsListDialog::kPowerOffQuestion);
        answer(key);
        EXPECT_EQ(screen.top(), dialog);
        EXPECT_EQ(dialog->pendingQuestion(), 0);
        EXPECT_EQ(menus.suspends, suspends);
    }
}

TEST_F(SettingsListTest, TheGroupMenuNumbersGroupsAsTheListDoes) {
    menus.traffic = false;
    auto* groups = new SettingsGroupDialog(settingsContext());
    screen.show(groups);
    // Without traffic the menu still counts 0 to 7 with no gap, so the entry at 6 opens group 8,
    // the shift settingsGroupOfNumber makes.
    EXPECT_EQ(groups->groupNumbers(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    groups->scrollToItem(6);
    groups->handleCommand(ENKey_Enter);
    auto* list = dynamic_cast<SettingsListDialog*>(screen.top());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectedItem(), list->shownItems()[size_t(list->groupStart(8))]) << "opens at the GPS group";
}

// The macro row, where the profile offers it, starts a recording or ends
// the one running, and leaves the settings for the map.
TEST_F(SettingsListTest, TheMacroRowStartsOrEndsTheRecordingFromTheMap) {
    menus.recordDemo = true;
    for (const uint32_t state : {0u, 1u}) {
        // Set before the menu is built and its row pressed, as the state decides whether recording
        // is switched on or off.
        menus.macro = state;
        auto* groups = new SettingsGroupDialog(settingsContext());
        screen.show(groups);
        // The macro row is no settings group and carries -1. It comes last, so its position is the
        // number of entries less one.
        ASSERT_EQ(groups->groupNumbers().back(), -1);
        groups->scrollToItem(int(groups->groupNumbers().size()) - 1);
        groups->handleCommand(ENKey_Enter);
        EXPECT_STREQ(screen.top()->getClassName(), "Map");
    }
    EXPECT_EQ(menus.recordings, (std::vector<bool>{true, false}));
}

TEST(AlertImportPath, OnlyKmlAndCsvFilesInsideTheFolder) {
    const test::TempDir dir;
    const std::filesystem::path folder = dir.path() / "speedcams";
    std::filesystem::create_directories(folder);
    // A link in the folder to a file outside it.
    std::filesystem::create_symlink(dir.write("elsewhere.kml", "<kml/>"), folder / "linked.kml");
    // One leading slash is dropped, but a second one, a folder part with either kind of slash, or
    // a bare "..kml" is refused. The linked file has a fitting name and fails because it leads out
    // of the folder. The accepted files do not exist, so a name can pass before its file is there.
    const std::pair<const char*, bool> cases[] = {
        {"/cams.kml", true},   {"cams.csv", true},     {"cams.txt", false},   {"../cams.kml", false},
        {"a/cams.kml", false}, {"a\\cams.kml", false}, {"//cams.kml", false}, {"", false},
        {"..kml", false},      {"linked.kml", false},
    };
    for (auto [name, accepted] : cases) {
        const std::optional<std::string> path = alertImportPath(folder.string(), name);
        EXPECT_EQ(path.has_value(), accepted) << name;
        if (path) {
            // The folder is resolved before comparing, because the returned path has its links
            // resolved and the temporary folder may itself lie behind one.
            EXPECT_EQ(std::filesystem::path(*path).parent_path(), std::filesystem::weakly_canonical(folder));
        }
    }
}

}  // namespace
}  // namespace korvel
