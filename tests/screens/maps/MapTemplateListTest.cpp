// The day and night map template page: template titles, the switch that
// counts only "true" as on, the night rows it enables, the times it shows
// and the chooser the buttons open.
#include "fakes/FakeMapTemplatesHost.h"
#include "screens/maps/MapTemplateListDialog.h"
#include "ui/KeyCodes.h"
#include "ui/UiFixtures.h"

namespace korvel {
namespace {

// Stubs the stored templates and the switch, the times, the chooser and
// the map taking up the template.
class TemplateHost : public test::FakeMapTemplatesHost {
public:
    std::string storedTemplate(bool night) override { return night ? nightTemplate : dayTemplate; }
    bool automaticSwitch() override { return automatic; }
    // Records the call and changes the value that automaticSwitch returns, so the page reads back
    // what it has just written, as it would from a stored setting.
    void setAutomaticSwitch(bool on) override { switches.push_back(automatic = on); }
    LightState lightState() override { return light; }
    // Only makes the dialog and notes which one was asked for; putting it on the screen is left to
    // the page, which the tests check through the top dialog.
    UIDialog* createChooser(bool night, DialogStack&) override {
        choosers.push_back(night ? "night" : "day");
        return new test::ProbeDialog("Chooser");
    }
    void applyTemplate() override { ++templatesApplied; }

    std::string dayTemplate, nightTemplate;
    bool automatic = false;
    std::vector<bool> switches;
    // The first value tells whether it is night now; the times are the start and the end of the
    // day.
    LightState light{false, "07:12", "17:45"};
    std::vector<std::string> choosers;
    int templatesApplied = 0;
};

struct MapTemplateListTest : test::UiTest {
    void SetUp() override {
        test::UiTest::SetUp();
        // The night header's text is left out, so that a test can see what a missing text shows.
        loadTexts({{MapTemplateListDialog::kTitleText, "Map colours"}, {MapTemplateListDialog::kDayText, "Day"}});
    }
    void TearDown() override {
        // Removes the shown pages while the fixture's host, to which they were given a reference,
        // still exists.
        screen.destroyAll();
        test::UiTest::TearDown();
    }
    MapTemplateListDialog* show() {
        auto* dialog = new MapTemplateListDialog(templates, screen);
        screen.show(dialog);
        return dialog;
    }
    // Runs a row command with the row at index focused.
    void command(MapTemplateListDialog* dialog, int index, int code) {
        dialog->scrollToItem(index);
        dialog->handleCommand(code);
    }

    TemplateHost templates;
    test::TestScreen screen{240, 320};
};

// A name without a dot gives an empty title, not the whole name, and so does a name that begins
// with its dot. With several dots the first one counts: "night.v2.xml" becomes "night".
TEST(MapTemplateTitle, TheTitleIsTheNameUpToItsFirstDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"Daylight.xml", "Daylight"}, {"night.v2.xml", "night"}, {"NoExtension", ""}, {"", ""}, {".xml", ""},
    };
    for (auto [name, title] : cases) EXPECT_EQ(MapTemplateListDialog::templateTitle(name), title) << name;
}

TEST_F(MapTemplateListTest, TheAutomaticSwitchEnablesTheNightRows) {
    templates.dayTemplate = "Daylight.xml";
    templates.nightTemplate = "Dark.night.xml";
    {
        // Looks at the page as it is built, without showing it. The block ends its life before the
        // switch changes; the second page is built afterwards and starts from the new value.
        MapTemplateListDialog dialog(templates, screen);
        EXPECT_FALSE(dialog.automatic());
        EXPECT_EQ(dialog.nightHeader().enabled, 0);
        EXPECT_EQ(dialog.nightButton().enabled, 0);
    }
    templates.automatic = true;
    MapTemplateListDialog dialog(templates, screen);
    EXPECT_TRUE(dialog.automatic());
    EXPECT_EQ(dialog.automaticSwitch().checked, 1);
    EXPECT_EQ(dialog.nightButton().enabled, 1);
    EXPECT_EQ(dialog.dayButton().title, "Daylight");
    EXPECT_EQ(dialog.nightButton().title, "Dark");
    EXPECT_EQ(dialog.dayHeader().text, "Day");
    EXPECT_EQ(dialog.nightHeader().text, "") << "a missing language text shows nothing";
}

// The night span is the day span turned round. The next change is the end of the day while it is
// day, 17:45, and its start while it is night, 07:12. A single missing time empties both spans and
// the next change, even though the other time is known.
TEST_F(MapTemplateListTest, TheHeadersShowTheSpansAndTheSwitchTheNextChange) {
    struct Case {
        LightState light;
        const char* dayExtra;
        const char* nightExtra;
        const char* next;
    };
    const Case cases[] = {
        {{false, "07:12", "17:45"}, "07:12 ~ 17:45", "17:45 ~ 07:12", "17:45"},
        {{true, "07:12", "17:45"}, "07:12 ~ 17:45", "17:45 ~ 07:12", "07:12"},
        {{true, "", "17:45"}, "", "", ""},
    };
    for (const Case& c : cases) {
        templates.light = c.light;
        MapTemplateListDialog dialog(templates, screen);
        EXPECT_EQ(dialog.dayHeader().extraText, c.dayExtra);
        EXPECT_EQ(dialog.nightHeader().extraText, c.nightExtra);
        // The "?" keeps a text that was never set apart from an empty one: the last case expects a
        // text that is set and empty.
        EXPECT_EQ(dialog.automaticSwitch().secondText.value_or("?"), c.next);
    }
}

TEST_F(MapTemplateListTest, TheSwitchWritesTheSettingAndUnlocksTheNightChooser) {
    MapTemplateListDialog* dialog = show();
    EXPECT_EQ(dialog->headerBar.title(), "Map colours");
    // Row 1 is the day button, row 3 the night button and row 4 the switch. The command reaches
    // the night row directly, so it is the page that has to refuse it while the row is off.
    command(dialog, 3, MapTemplateListDialog::kCommandPress);
    EXPECT_TRUE(templates.choosers.empty()) << "the night button is off while the switch is";
    EXPECT_EQ(screen.top(), dialog);

    command(dialog, 4, MapTemplateListDialog::kCommandToggle);
    EXPECT_EQ(templates.switches, std::vector<bool>{true});
    EXPECT_EQ(dialog->nightButton().enabled, 1);
    command(dialog, 3, MapTemplateListDialog::kCommandPress);
    // The night chooser is still on top here; the command goes straight to the page, which opens
    // the day chooser as well.
    command(dialog, 1, MapTemplateListDialog::kCommandPress);
    EXPECT_EQ(templates.choosers, (std::vector<std::string>{"night", "day"}));
    EXPECT_EQ(screen.top()->getClassName(), std::string("Chooser")) << "shown on the page's stack";
    screen.closeToRoot();

    command(dialog, 4, MapTemplateListDialog::kCommandToggle);
    EXPECT_EQ(templates.switches, (std::vector<bool>{true, false}));
    // Neither pressing a button nor moving the switch makes the map take up the template; that
    // waits for a command the rows don't handle.
    EXPECT_EQ(templates.templatesApplied, 0);
    dialog->handleCommand(ENKey_Soft1);
    EXPECT_EQ(templates.templatesApplied, 1) << "other commands apply the choice to the map";
}

}  // namespace
}  // namespace korvel
