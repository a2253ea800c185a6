// The information screens: the about menu's reset question and its items,
// the version page's blocks, the legal notice's accept and decline, and the
// log-record question driving the recorder.
#include "fakes/FakeInfoHost.h"
#include "fakes/FakeMenuHost.h"
#include "navigation/gpslog/GpsLogRecorder.h"
#include "screens/ScreenId.h"
#include "screens/info/AboutDialog.h"
#include "screens/info/LegalInfoDialog.h"
#include "screens/info/LogRecordInfoDialog.h"
#include "screens/info/VersionInfoDialog.h"
#include "ui/KeyCodes.h"
#include "ui/UiFixtures.h"

#include <optional>

namespace korvel {
namespace {

// The notices' settings as the program keeps them, and the edition's texts.
class NoticesHost : public test::FakeInfoHost {
public:
    // This name fills the %s in texts 1 and 553, so the notice reads "Korvel shows the way; ..."
    // and the question "May Korvel record its tracks?".
    std::string applicationName() override { return "Korvel"; }
    std::string editionName() override { return edition; }
    std::string versionNote() override { return note; }
    bool legalNoticeShown() override { return legalShown; }
    void setLegalNoticeShown(bool shown) override { legalShown = shown; }
    // Before an answer the setting reads as allowed, while the optional itself stays empty, so a
    // test can tell "not yet answered" from a stored true.
    bool trackLoggingAllowed() override { return allowed.value_or(true); }
    void setTrackLoggingAllowed(bool on) override { allowed = on; }
    // Counted apart from the setting because repeating the same answer would leave the stored
    // value looking unchanged.
    void trackLoggingAnswered() override { ++answers; }

    std::string edition;
    std::string note;
    bool legalShown = false;
    std::optional<bool> allowed;
    int answers = 0;
};

// The about menu's screens by dialog id, and the notices' reset.
class AboutHost : public test::FakeMenuHost {
public:
    UIDialog* createScreen(int dialogId, int /*mode*/) override {
        opened.push_back(dialogId);
        return new test::ProbeDialog("Opened");
    }
    void resetStartupNotices(bool again) override { resets.push_back(again); }

    std::vector<int> opened;
    // One entry per answered question, in order: true for Yes, false for No.
    std::vector<bool> resets;
};

// The program's name, which the question to leave the program gives.
class LeavingHost : public test::FakeToolkitEnvironment {
public:
    std::string applicationName() override { return "Korvel"; }
};

struct InfoScreensTest : test::UiTest {
    void SetUp() override {
        test::UiTest::SetUp();
        // Set after the base set-up so that this fixture's host is the one in force when the
        // dialogs are built.
        setToolkitEnvironment(&ui);
        // The dialogs look their wording up by these numbers. The tests compare against the
        // finished sentences, so a change here has to be made there too.
        loadTexts({{1, "%s shows the way; look at the road."},
                   {2, "%s %s"},
                   {6, "Version"},
                   {98, "Leave %s?"},
                   {237, "The map's own disclaimer."},
                   {553, "May %s record its tracks?"},
                   {556, "Show the start-up notices again?"}});
        // A bottom dialog keeps the stack from running empty: when a tested dialog closes,
        // screen.top() has something else to return.
        screen.show(new test::ProbeDialog("MapDialog"));
    }
    void TearDown() override {
        // The dialogs go first, while the hosts they were handed are still alive and the base
        // fixture is still set up.
        screen.destroyAll();
        test::UiTest::TearDown();
    }
    template <class Dialog>
    Dialog* open(Dialog* dialog) {
        // The dialog is shown and flushed before it is returned, so tests see it after its first
        // display. The pointer keeps its own type for calls such as activateItem().
        screen.show(dialog);
        screen.flush();
        return dialog;
    }
    // Answers the question on top with a key.
    void answer(int key) {
        // Down and up make one whole keystroke, sent through the screen to the dialog on top,
        // whereas handleCommand() is called on a chosen dialog directly.
        screen.onKeyDown(key, true, -1);
        screen.onKeyUp(key, true, -1);
    }
    // A new context is built on each call, but around the same notices and screen, so one dialog's
    // stored answer is visible to the next.
    InfoContext context() { return {notices, screen}; }
    MenuContext menuContext() { return {menus, screen}; }

    LeavingHost ui;
    NoticesHost notices;
    AboutHost menus;
    // Declared last and so destroyed first, before the hosts that its dialogs refer to.
    test::TestScreen screen{480, 272};
};

// Both answers reach the host, Yes as true and No as false, and both close the question and leave
// the about menu on top.
TEST_F(InfoScreensTest, TheResetQuestionRestoresTheNoticesOrOnlyTurnsTheWizardOff) {
    AboutDialog* about = open(new AboutDialog(menuContext(), menus));
    ASSERT_TRUE(about->activateItem(AboutDialog::kResetItem));
    EXPECT_EQ(std::string(screen.top()->getClassName()), "OptionPane");
    answer(ENKey_Soft1);  // Yes
    EXPECT_EQ(screen.top(), about);
    EXPECT_FALSE(about->resetQuestionOpen());
    // The second round also proves that the question can be opened again once it has been
    // answered.
    about->activateItem(AboutDialog::kResetItem);
    answer(ENKey_Soft2);  // No
    EXPECT_EQ(menus.resets, (std::vector<bool>{true, false}));

    // A Yes without the question open changes nothing.
    about->handleCommand(ENKey_Yes);
    // Still the two entries from the real answers; a third would mean the stray command had
    // reached the host.
    EXPECT_EQ(menus.resets.size(), 2u);
    EXPECT_EQ(screen.top(), about);
}

TEST_F(InfoScreensTest, TheAboutItemsOpenTheirScreens) {
    AboutDialog* about = open(new AboutDialog(menuContext(), menus));
    for (const int item : {AboutDialog::kVersionItem, AboutDialog::kMapsItem, AboutDialog::kGpsItem}) {
        EXPECT_TRUE(about->activateItem(item)) << item;
        EXPECT_EQ(std::string(screen.top()->getClassName()), "Opened") << item;
        // Closing the opened screen brings the about menu back to the top before the next item is
        // tried.
        screen.close(screen.top(), false);
    }
    // The ids must come in the same order as the items in the loop above: version, maps, GPS.
    EXPECT_EQ(menus.opened, (std::vector<int>{kVersionInfoDialog, kMapListDialog, kGpsViewDialog}));
}

TEST_F(InfoScreensTest, TheVersionPageNamesTheProgramItsVersionAndItsComponents) {
    notices.edition = "Korvel";
    notices.note = "Fleet edition";
    VersionInfoDialog* page = open(new VersionInfoDialog(notices));
    EXPECT_EQ(page->headerBlock(), "<b>Korvel</b>");
    EXPECT_EQ(page->versionBlock(), "<br>Version <mrac>10.1.15</mrac> <mrac>(1136) H</mrac><br><br>Fleet edition");
    EXPECT_EQ(page->title(),
              "Korvel ?"
              "?"
              "?"
              "?")
        << "a missing edition text shows question marks";
    // Stops the test here on a null row, because the next line reads through the pointer.
    ASSERT_NE(page->row(), nullptr);
    // A missing text becomes an empty string, so the search below fails with the name of the
    // absent part.
    const std::string credits = page->row()->texts[3].value_or("");
    for (const char* part : {"OpenStreetMap contributors", "ODbL", "SDL2", "FreeType", "libpng", "libjpeg-turbo",
                             "zlib", "SQLite", "libcurl", "Mesa", "eSpeak NG"}) {
        EXPECT_NE(credits.find(part), std::string::npos) << part;
    }
    EXPECT_LT(credits.size(), VersionInfoDialog::kCreditsBytes);

    // The host is emptied before a second page is built, so the new page has neither edition nor
    // note to show.
    notices.edition.clear();
    notices.note.clear();
    VersionInfoDialog* bare = open(new VersionInfoDialog(notices));
    EXPECT_EQ(bare->headerBlock(),
              "<b>?"
              "?"
              "?"
              "?</b>");
}

// Accepting leaves legalShown false and declining leaves it true. Each half starts from the
// opposite value, so a dialog that stored nothing would fail.
TEST_F(InfoScreensTest, TheLegalNoticeStoresAcceptAndDecline) {
    notices.legalShown = true;
    {
        // The inner block ends this pointer's life before the purge, and frees the name for the
        // second dialog.
        LegalInfoDialog* legal = open(new LegalInfoDialog(context(), false));
        EXPECT_EQ(legal->text(), "Korvel shows the way; look at the road.");
        legal->handleCommand(ENKey_Soft2);  // accept
        EXPECT_NE(screen.top(), legal);
    }
    screen.purgePending();
    EXPECT_FALSE(notices.legalShown);

    // The second argument selects the variant: false gave text 1 with the program's name, true
    // gives text 237 and turns initialShow() off.
    LegalInfoDialog* legal = open(new LegalInfoDialog(context(), true));
    EXPECT_FALSE(legal->initialShow());
    EXPECT_EQ(legal->text(), "The map's own disclaimer.");
    legal->handleCommand(ENKey_Soft1);  // decline
    // Declining does not close the notice at once; it first asks whether to leave.
    EXPECT_EQ(std::string(screen.top()->getClassName()), "OptionPane");
    answer(ENKey_Soft1);  // Yes: leave
    // An absolute count on the shared test hosts, so it relies on the counter being zero when this
    // test begins.
    EXPECT_EQ(test::testHosts().stack.leaves, 1);
    legal->handleCommand(ENKey_Yes);
    EXPECT_EQ(screen.top(), legal) << "a stray Yes is ignored";
    screen.close(legal, false);
    screen.purgePending();
    EXPECT_TRUE(notices.legalShown);
}

TEST_F(InfoScreensTest, TheLogRecordAnswerDrivesTheRecorder) {
    GpsLogRecorder recorder(dir.path().string());
    LogRecordInfoDialog* question = open(new LogRecordInfoDialog(context(), &recorder));
    EXPECT_TRUE(question->ticked());
    EXPECT_EQ(question->text(), "May Korvel record its tracks?");
    question->handleCommand(ENKey_Soft2);
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(notices.answers, 1);
    // An empty optional does not equal true, so this also proves that the setter was called.
    EXPECT_EQ(notices.allowed, true);
    EXPECT_NE(screen.top(), question);

    // The recorder is still running from the first answer, which is what lets the No below show
    // that it gets stopped.
    question = open(new LogRecordInfoDialog(context(), &recorder));
    question->handleCommand(ENKey_Soft1);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(notices.allowed, false);

    // Without a recorder only the settings change.
    question = open(new LogRecordInfoDialog(context(), nullptr));
    EXPECT_FALSE(question->ticked());
    question->handleCommand(ENKey_Soft2);
    EXPECT_EQ(notices.allowed, true);
    // Yes, No and the Yes without a recorder each counted once.
    EXPECT_EQ(notices.answers, 3);
}

}  // namespace
}  // namespace korvel
