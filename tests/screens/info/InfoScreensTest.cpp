// The information screens: the about menu's reset question, the version
// page's blocks, the legal notice's accept and decline, and the log-record
// question driving the recorder.
#include "navigation/gpslog/GpsLogRecorder.h"
#include "screens/ScreenId.h"
#include "screens/info/AboutDialog.h"
#include "screens/info/LegalInfoDialog.h"
#include "screens/info/LogRecordInfoDialog.h"
#include "screens/info/VersionInfoDialog.h"
#include "ui/KeyCodes.h"
#include "ui/UiFixtures.h"

namespace korvel {
namespace {

class InfoHost : public test::FakeUiHost {
public:
    bool setSetting(const std::string& name, const std::string& value) override {
        settings[name] = value;
        writes.push_back(name + "=" + value);
        return true;
    }
    std::string applicationName() override { return "Korvel"; }
    void leaveProgram() override { ++leaves; }
    UIDialog* createDialog(int dialogId) override {
        opened.push_back(dialogId);
        return new test::ProbeDialog("Opened");
    }

    std::vector<std::string> writes;
    std::vector<int> opened;
    int leaves = 0;
};

struct InfoScreensTest : test::UiTest {
    void SetUp() override {
        test::UiTest::SetUp();
        setUiHost(&info);
        loadTexts({{1, "%s shows the way; look at the road."},
                   {2, "%s %s"},
                   {6, "Version"},
                   {98, "Leave %s?"},
                   {237, "The map's own disclaimer."},
                   {553, "May %s record its tracks?"},
                   {556, "Show the start-up notices again?"}});
        screen.show(new test::ProbeDialog("MapDialog"));
    }
    void TearDown() override {
        screen.destroyAll();
        test::UiTest::TearDown();
    }
    template <class Dialog>
    Dialog* open(Dialog* dialog) {
        screen.show(dialog);
        screen.flush();
        return dialog;
    }
    // Answers the question on top with a key.
    void answer(int key) {
        screen.onKeyDown(key, true, -1);
        screen.onKeyUp(key, true, -1);
    }

    InfoHost info;
    test::TestScreen screen{480, 272};
};

TEST_F(InfoScreensTest, TheResetQuestionRestoresTheNoticesOrOnlyTurnsTheWizardOff) {
    AboutDialog* about = open(new AboutDialog);
    ASSERT_TRUE(about->activateItem(AboutDialog::kResetItem));
    EXPECT_EQ(std::string(screen.top()->getClassName()), "OptionPane");
    answer(ENKey_Soft1);  // Yes
    EXPECT_EQ(screen.top(), about);
    EXPECT_EQ(info.writes, (std::vector<std::string>{"ShowStartupWizard=true", "ShowLegalInfo=true",
                                                     "ShowPrivacyStatement=true", "ShowLogRecordInfo=true"}));
    EXPECT_FALSE(about->resetQuestionOpen());

    info.writes.clear();
    about->activateItem(AboutDialog::kResetItem);
    answer(ENKey_Soft2);  // No
    EXPECT_EQ(info.writes, (std::vector<std::string>{"ShowStartupWizard=false"}));

    // A Yes without the question open changes nothing.
    info.writes.clear();
    about->handleCommand(ENKey_Yes);
    EXPECT_TRUE(info.writes.empty());
    EXPECT_EQ(screen.top(), about);
}

TEST_F(InfoScreensTest, TheAboutItemsOpenTheirScreens) {
    AboutDialog* about = open(new AboutDialog);
    EXPECT_TRUE(about->activateItem(AboutDialog::kVersionItem));
    EXPECT_EQ(std::string(screen.top()->getClassName()), "VersionInfoDialog");
    screen.close(screen.top(), false);
    EXPECT_TRUE(about->activateItem(AboutDialog::kGpsItem));
    EXPECT_EQ(info.opened, (std::vector<int>{kGpsViewDialog}));
}

TEST_F(InfoScreensTest, TheVersionPageNamesTheProgramItsVersionAndItsComponents) {
    info.customisation[3] = "Korvel";
    info.oem["AdditionalStrings/VersionInfoDialog/OEMInfo"] = "Fleet edition";
    VersionInfoDialog* page = open(new VersionInfoDialog);
    EXPECT_EQ(page->headerBlock(), "<b>Korvel</b>");
    EXPECT_EQ(page->versionBlock(), "<br>Version <mrac>10.1.15</mrac> <mrac>(1136) H</mrac><br><br>Fleet edition");
    EXPECT_EQ(page->title(),
              "Korvel ?"
              "?"
              "?"
              "?")
        << "a missing customisation entry shows question marks";
    ASSERT_NE(page->row(), nullptr);
    const std::string credits = page->row()->texts[3].value_or("");
    for (const char* part : {"OpenStreetMap contributors", "ODbL", "SDL2", "FreeType", "libpng", "libjpeg-turbo",
                             "zlib", "SQLite", "libcurl", "Mesa", "eSpeak NG"}) {
        EXPECT_NE(credits.find(part), std::string::npos) << part;
    }
    EXPECT_LT(credits.size(), VersionInfoDialog::kCreditsBytes);

    info.customisation.erase(3);
    info.oem.clear();
    VersionInfoDialog* bare = open(new VersionInfoDialog);
    EXPECT_EQ(bare->headerBlock(),
              "<b>?"
              "?"
              "?"
              "?</b>");
}

TEST_F(InfoScreensTest, TheLegalNoticeStoresAcceptAndDecline) {
    info.settings["ShowLegalInfo"] = "true";
    {
        LegalInfoDialog* legal = open(new LegalInfoDialog(false));
        EXPECT_EQ(legal->text(), "Korvel shows the way; look at the road.");
        legal->handleCommand(ENKey_Soft2);  // accept
        EXPECT_NE(screen.top(), legal);
    }
    screen.purgePending();
    EXPECT_EQ(info.settings["ShowLegalInfo"], "false");

    info.writes.clear();
    LegalInfoDialog* legal = open(new LegalInfoDialog(true));
    EXPECT_FALSE(legal->initialShow());
    EXPECT_EQ(legal->text(), "The map's own disclaimer.");
    legal->handleCommand(ENKey_Soft1);  // decline
    EXPECT_EQ(std::string(screen.top()->getClassName()), "OptionPane");
    answer(ENKey_Soft1);  // Yes: leave
    EXPECT_EQ(info.leaves, 1);
    legal->handleCommand(ENKey_Yes);
    EXPECT_EQ(screen.top(), legal) << "a stray Yes is ignored";
    screen.close(legal, false);
    screen.purgePending();
    EXPECT_EQ(info.settings["ShowLegalInfo"], "true");
}

TEST_F(InfoScreensTest, TheLogRecordAnswerDrivesTheRecorder) {
    GpsLogRecorder recorder(dir.path().string());
    LogRecordInfoDialog* question = open(new LogRecordInfoDialog(&recorder));
    EXPECT_EQ(info.settings["SilentLogRecordAllowed"], "true") << "missing counts as allowed";
    EXPECT_TRUE(question->ticked());
    EXPECT_EQ(question->text(), "May Korvel record its tracks?");
    question->handleCommand(ENKey_Soft2);
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(info.settings["ShowLogRecordInfo"], "false");
    EXPECT_EQ(info.settings["SilentLogRecordAllowed"], "true");

    question = open(new LogRecordInfoDialog(&recorder));
    question->handleCommand(ENKey_Soft1);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(info.settings["SilentLogRecordAllowed"], "false");

    // Without a recorder only the settings change.
    question = open(new LogRecordInfoDialog(nullptr));
    EXPECT_FALSE(question->ticked());
    question->handleCommand(ENKey_Soft2);
    EXPECT_EQ(info.settings["SilentLogRecordAllowed"], "true");
}

}  // namespace
}  // namespace korvel
