// The waiting notices: what each code shows, switching codes, progress
// texts, and what the keys do on a connection notice and on a card wait.
#include "fakes/FakeInfoHost.h"
#include "screens/info/AppEventDialog.h"
#include "ui/KeyCodes.h"
#include "ui/UiFixtures.h"

namespace korvel {
namespace {

// Counts what a notice asks of the application, so tests can tell an aborted connection from an
// ended card wait. The edition name is the word that fills the last placeholder of text 200.
class NoticeHost : public test::FakeInfoHost {
public:
    std::string editionName() override { return "Korvel"; }
    void abortConnection() override { ++aborts; }
    void closeMainWindow() override { ++windowClosed; }
    void endCardWait() override { ++cardWaitsEnded; }

    int aborts = 0;
    int windowClosed = 0;
    int cardWaitsEnded = 0;
};

struct AppEventDialogTest : test::UiTest {
    void SetUp() override {
        test::UiTest::SetUp();
        // Each text differs from the others, so a notice that picks the wrong number fails. Text
        // 29 is absent, which leaves 346 as the connection text.
        loadTexts({{197, "The card was removed."},
                   {198, "Unloading"},
                   {199, "Card found"},
                   {200, "Insert the card.%sor end %s."},
                   {201, "Card gone after resume"},
                   {202, "Card back after resume"},
                   {346, "Dialling..."},
                   {96, "OK"}});
        screen.show(beneath);
    }
    void TearDown() override {
        screen.destroyAll();
        test::UiTest::TearDown();
    }
    AppEventDialog* open(AppEventDialog* notice) {
        screen.show(notice);
        screen.flush();
        return notice;
    }

    InfoContext context() { return {notices, screen}; }

    NoticeHost notices;
    test::TestScreen screen{480, 272};
    test::ProbeDialog* beneath = new test::ProbeDialog("MapDialog");
};

TEST_F(AppEventDialogTest, EachCodeShowsItsTextsAndProgress) {
    struct Case {
        // Each opener is a static function that takes just the context, so one loop can run
        // through them all.
        AppEventDialog* (*opener)(const InfoContext&);
        int code;
        const char* message;
        const char* caption;
        uint64_t percent;
    };
    // The percentage doesn't follow from the message: removal and return start with a full strip,
    // the wait and both notices after a resume with an empty one. "Card found" is the message of
    // code 23 but the caption of 26 and 27.
    const Case cases[] = {
        {&AppEventDialog::openWaitingForCard, 21, AppEventDialog::kWaitingText, AppEventDialog::kWaitingText, 0},
        {&AppEventDialog::openCardRemoved, 22, "The card was removed.", "Unloading", 100},
        {&AppEventDialog::openCardBack, 23, "Card found", "", 100},
        {&AppEventDialog::openCardRemovedAfterResume, 26, "Card gone after resume", "Card found", 0},
        {&AppEventDialog::openCardBackAfterResume, 27, "Card back after resume", "Card found", 0},
    };
    for (const Case& c : cases) {
        AppEventDialog* notice = open(c.opener(context()));
        EXPECT_EQ(notice->eventCode(), c.code);
        EXPECT_FALSE(notice->cancellable());
        EXPECT_EQ(notice->shownMessage(), c.message) << c.code;
        EXPECT_EQ(notice->messageText(), c.message) << c.code;
        EXPECT_EQ(notice->progress().caption(), c.caption) << c.code;
        EXPECT_EQ(notice->progress().percent(), c.percent) << c.code;
        EXPECT_TRUE(notice->progress().isVisible());
        EXPECT_FALSE(notice->connectionPanel().isVisible());
        // The progress strip lies inside the panel, above the message.
        EXPECT_LT(notice->progress().bounds().bottom, notice->message().bounds().top) << c.code;
        EXPECT_TRUE(
            notice->frame().bounds().contains({notice->progress().bounds().left, notice->progress().bounds().top}));
        // Takes the notice off again so that the next case opens over the same dialog beneath.
        screen.closeToRoot();
    }
}

// These codes have no texts of their own, so the placeholder appears and the strip is shown full.
TEST_F(AppEventDialogTest, UnknownAndImageryCodesShowOnlyThePlaceholder) {
    for (int code : {24, 92, 93}) {
        AppEventDialog* notice = open(new AppEventDialog(context(), code, false));
        EXPECT_EQ(notice->shownMessage(), AppEventDialog::kUnknownText) << code;
        EXPECT_EQ(notice->progress().percent(), 100u) << code;
        screen.closeToRoot();
    }
}

TEST_F(AppEventDialogTest, TheConnectionTextFallsBackWhenTheLanguageLacksIt) {
    AppEventDialog* notice = open(AppEventDialog::openConnecting(context()));
    EXPECT_TRUE(notice->cancellable());
    // A connection notice uses its own panel in place of the strip and the ordinary message, which
    // is why shownMessage() is empty although a text is on screen.
    EXPECT_TRUE(notice->connectionPanel().isVisible());
    EXPECT_FALSE(notice->progress().isVisible());
    EXPECT_EQ(notice->connectionPanel().message.text(), "Dialling...");
    EXPECT_EQ(notice->shownMessage(), "");
    // Bounds include their last pixel, hence the 1 added to get the height.
    EXPECT_GE(notice->connectionPanel().bounds().bottom - notice->connectionPanel().bounds().top + 1,
              AppEventDialog::kMinPanelHeight);
    screen.closeToRoot();

    // The new table replaces the fixture's. With neither text available the notice falls back to
    // its built-in English wording.
    loadTexts({{1, "Yes"}});  // a language without texts 29 and 346
    notice = open(AppEventDialog::openConnecting(context()));
    EXPECT_EQ(notice->connectionPanel().message.text(), "Connecting...");
    // The connection fails: the error text and an OK button.
    notice->setEvent(AppEventDialog::kConnectionFailed);
    // The failure reuses the same notice and panel. The button reads "Ok", the built-in caption,
    // and not the "OK" of text 96, which went with the first table.
    EXPECT_EQ(notice->connectionPanel().message.text(), "HTTP connection error!");
    EXPECT_EQ(notice->leftCaptionShown(), "Ok");
    EXPECT_TRUE(notice->connectionPanel().failurePicture.isVisible());
}

TEST_F(AppEventDialogTest, CancellingTheConnectionAbortsItAndCloses) {
    int aborts = 0;
    for (int key : {ENKey_Soft1, ENKey_Soft2, ENKey_Enter}) {
        open(AppEventDialog::openConnecting(context()));
        // Press and release both go through the screen, as from a real keyboard. The count may
        // rise by just one for the pair, so a notice that acted on both would fail.
        screen.onKeyDown(key, true, -1);
        screen.onKeyUp(key, true, -1);
        EXPECT_EQ(notices.aborts, ++aborts) << key;
        EXPECT_EQ(screen.top(), beneath) << key;
    }
    // Giving up a connection must not end the program, unlike the same keys during a card wait.
    EXPECT_EQ(notices.windowClosed, 0);
}

TEST_F(AppEventDialogTest, AnySoftKeyWhileWaitingForTheCardEndsTheProgram) {
    int ends = 0;
    for (int key : {ENKey_Soft1, ENKey_Soft2, ENKey_Enter}) {
        AppEventDialog* notice = open(AppEventDialog::openWaitingForCard(context()));
        // Without the card the program can't go on, so each of these keys ends the wait and closes
        // the main window, once apiece. The connection is left alone, as none is open.
        notice->handleCommand(key);
        ++ends;
        EXPECT_EQ(notices.windowClosed, ends) << key;
        EXPECT_EQ(notices.cardWaitsEnded, ends) << key;
        EXPECT_EQ(notices.aborts, 0);
        screen.closeToRoot();
    }
    // Other commands leave the notice alone.
    AppEventDialog* notice = open(AppEventDialog::openWaitingForCard(context()));
    notice->handleCommand(ENKey_Up);
    EXPECT_EQ(notices.windowClosed, ends);
    EXPECT_EQ(screen.top(), notice);
}

TEST_F(AppEventDialogTest, SwitchingCodesAndProgressTexts) {
    AppEventDialog* notice = open(AppEventDialog::openWaitingForCard(context()));
    notice->setText(40, "Unloading Maps...");
    EXPECT_EQ(notice->progressText(), "Unloading Maps...");
    EXPECT_EQ(notice->progress().caption(), "Unloading Maps...");
    EXPECT_EQ(notice->progress().percent(), 40u);
    // The two arguments are handled apart: 101 is out of range and leaves the strip at 40, yet the
    // new text is taken, as the caption check after the switch of code shows.
    notice->setText(101, "Loading Images...");
    EXPECT_EQ(notice->progress().percent(), 40u) << "a percentage above 100 is left out";

    // Switching an open notice sets the strip to 100, whereas a notice opened with this code
    // starts at 0. The code's own caption, "Card found", stays hidden behind the progress text set
    // earlier.
    notice->setEvent(AppEventDialog::kCardBackAfterResume);
    EXPECT_EQ(notice->shownMessage(), "Card back after resume");
    EXPECT_EQ(notice->progress().percent(), 100u);
    EXPECT_EQ(notice->progress().caption(), "Loading Images...") << "the last progress text stays";

    // An empty text restores the code's own texts.
    notice->setText(200, nullptr);
    // Null clears the progress text, and the caption of the current code comes back. The 200
    // passed with it is above the limit and changes nothing.
    EXPECT_EQ(notice->progressText(), "");
    EXPECT_EQ(notice->progress().caption(), "Card found");

    // Giving up ends the card wait by itself, without a key. In text 200 the first placeholder
    // becomes two line breaks and the second the edition name.
    notice->setEvent(AppEventDialog::kCardWaitGaveUp);
    EXPECT_EQ(notice->shownMessage(), "Insert the card.<br><br>or end Korvel.");
    EXPECT_FALSE(notice->progress().isVisible());
    EXPECT_EQ(notices.cardWaitsEnded, 1);
}

}  // namespace
}  // namespace korvel
