// Option panes: answers by button set and key, captions, layout, and the
// callback that always hears the outcome with the dialog beneath.
#include "TestScreen.h"
#include "fakes/FakeToolkitEnvironment.h"
#include "support/hosts/TestHosts.h"
#include "ui/KeyCodes.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/panes/OptionPane.h"
#include "ui/theme/UIScheme.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::ProbeDialog;
using test::TestScreen;

// What the pane's callback last reported. The result starts at -1 because 0 is a real report, that
// of a pane closed without an answer; calls shows a callback that ran twice or not at all.
struct Answer {
    UIDialog* dialog = nullptr;
    int result = -1;
    int calls = 0;
};

// Each test starts with the asker as the only dialog, and ask() puts a pane over it whose callback
// writes to answer. Members are destroyed in reverse order, answer before screen, so the
// destructor empties the screen first, while a callback from a pane still open would find answer
// alive.
struct PaneTest : ::testing::Test {
    PaneTest() { screen.show(asker); }
    ~PaneTest() override {
        screen.destroyAll();
        setToolkitEnvironment(&test::testHosts().environment);
    }
    // The returned pointer is for use while the pane is open; the tests leave it alone once the
    // pane has answered.
    OptionPane* ask(int set, const char* text = "Question?") {
        auto* pane = new OptionPane(screen, set, text, [this](UIDialog* d, int r) {
            answer.dialog = d;
            answer.result = r;
            ++answer.calls;
        });
        screen.show(pane);
        screen.flush();
        return pane;
    }
    void key(int code) {
        screen.onKeyDown(code, true, -1);
        screen.onKeyUp(code, true, -1);
    }
    TestScreen screen{240, 320};
    ProbeDialog* asker = new ProbeDialog("Asker");
    Answer answer;
};

// Results follow the meaning of the button, not its side: set 3 has Ok on the left key and Cancel
// on the right, set 4 the other way round. Sets 1, 5 and 6 give one answer whichever of their keys
// is pressed.
TEST_F(PaneTest, EachButtonSetAnswersItsKeys) {
    struct Case {
        int set, key, result;
    } cases[] = {
        {1, ENKey_Soft1, ENKey_Ok},     {1, ENKey_Soft2, ENKey_Ok},     {1, ENKey_Enter, ENKey_Ok},
        {2, ENKey_Soft1, ENKey_Yes},    {2, ENKey_Soft2, ENKey_No},     {3, ENKey_Soft1, ENKey_Ok},
        {3, ENKey_Soft2, ENKey_Cancel}, {4, ENKey_Soft1, ENKey_Cancel}, {4, ENKey_Soft2, ENKey_Ok},
        {5, ENKey_Soft1, ENKey_Cancel}, {5, ENKey_Enter, ENKey_Cancel}, {6, ENKey_Soft1, ENKey_Enter},
        {6, ENKey_Enter, ENKey_Enter},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so one call means that this pane answered exactly once.
        answer = {};
        OptionPane* pane = ask(c.set);
        key(c.key);
        EXPECT_EQ(answer.calls, 1) << "set " << c.set << " key " << c.key;
        EXPECT_EQ(answer.result, c.result) << "set " << c.set << " key " << c.key;
        EXPECT_EQ(answer.dialog, asker);  // the dialog beneath, not the pane
        EXPECT_EQ(screen.top(), asker);
        (void)pane;
    }
    // Enter of a two-button set answers as the table says, by command.
    OptionPane* two = ask(2);
    // Asked directly, without a key press, so the pane stays open. A key that has no answer in the
    // set gives 0.
    EXPECT_EQ(two->resultFor(ENKey_Enter), ENKey_No);
    EXPECT_EQ(two->resultFor(ENKey_Soft4), 0);
}

TEST_F(PaneTest, SetsFiveAndSixIgnoreTheRightSoftKey) {
    for (int set : {5, 6}) {
        answer = {};
        OptionPane* pane = ask(set);
        key(ENKey_Soft2);
        EXPECT_EQ(screen.top(), pane);
        EXPECT_EQ(answer.calls, 0);
        // The left key still answers, so the ignored key has neither closed the pane nor blocked
        // it.
        key(ENKey_Soft1);
        EXPECT_EQ(answer.calls, 1);
    }
}

TEST_F(PaneTest, APaneTakenOffWithoutAnAnswerStillReports) {
    OptionPane* pane = ask(2);
    // Only the continuation frees this string, so the test also shows that whatever a caller hands
    // to the continuation is released when nobody answers.
    auto* kept = new std::string("what the asker keeps for the answer");
    int seen = -1;
    pane->resultContinuation = [&seen, kept](OptionPaneResultRecord record) {
        seen = record.result;
        delete kept;  // leaks (and fails under the sanitizer) unless called
    };
    // The reports are checked after both calls; the test does not say which of the two delivers
    // them.
    screen.closeToRoot();
    screen.purgePending();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.dialog, nullptr);
    EXPECT_EQ(seen, 0);
}

TEST_F(PaneTest, ButtonsAreAtLeastFortyFivePixelsHighAndSwapInRightToLeft) {
    TestScreen tiny(160, 120);
    auto* pane = new OptionPane(tiny, 2, "?", nullptr);
    tiny.show(pane);
    const Rect& left = pane->leftKey().bounds();
    EXPECT_EQ(left.bottom - left.top, OptionPane::kMinButtonHeight);

    OptionPane* yesNo = ask(2);
    const Rect yes = yesNo->leftKey().bounds();
    EXPECT_LT(yes.left, yesNo->rightKey().bounds().left);
    test::FakeToolkitEnvironment host;
    host.rtl = true;
    setToolkitEnvironment(&host);
    // The reading direction is applied by layout, so an open pane swaps its buttons only when laid
    // out again.
    screen.relayoutAll();
    EXPECT_GT(yesNo->leftKey().bounds().left, yesNo->rightKey().bounds().left);  // Yes on the right
}

// Supplies a suffix for every request, whatever the section and key: (A) for the affirmative
// subkey and (N) for any other.
struct OemHost : test::FakeToolkitEnvironment {
    bool oemValue(const char* /*section*/, const char* /*key*/, const char* subkey, std::string& value) override {
        value = std::string(subkey) == "addToAffirmative" ? "(A)" : "(N)";
        return true;
    }
};

TEST_F(PaneTest, TheOemSuffixGoesOnTwoButtonSetsWithoutCustomCaptions) {
    OemHost host;
    setToolkitEnvironment(&host);
    OptionPane* one = ask(1);
    EXPECT_EQ(one->leftCaptionShown(), "Ok");
    OptionPane* four = ask(4);
    EXPECT_EQ(four->leftCaptionShown(), "Cancel (A)");  // by key, whatever it means
    EXPECT_EQ(four->rightCaptionShown(), "Ok (N)");
    four->setLeftCaption("Later");
    // Showing the pane again must neither add the suffix to the custom caption nor bring the
    // built-in one back.
    four->onShow();
    EXPECT_EQ(four->leftCaptionShown(), "Later");
    EXPECT_STREQ(four->leftKey().caption, "Later");
}

TEST_F(PaneTest, MessagesAreFormattedSafelyAndCutAtACharacter) {
    // The two arguments are used up by %s and %d; %n and %p have none left and must come out as
    // plain text. These panes are never shown, so the test deletes them itself.
    auto* pane = new OptionPane(screen, 1, "%s has %d roads %n%p", nullptr, {"Vaduz", 12});
    EXPECT_EQ(pane->messageText(), "Vaduz has 12 roads %n%p");
    delete pane;
    std::string longText(1022, 'a');
    // Each é is two bytes. A cut at 1023 would keep 1022 letters and half of the first é, so the
    // text has to end at 1022.
    longText += "\xC3\xA9\xC3\xA9";  // é straddles the 1023-byte limit
    auto* cut = new OptionPane(screen, 1, "%s", nullptr, {longText});
    EXPECT_EQ(cut->messageText().size(), 1022u);
    delete cut;
}

TEST_F(PaneTest, TapsOnTheButtonsAnswerAndAMoveOffCancelsThePress) {
    OptionPane* pane = ask(3);
    const Rect ok = pane->leftKey().bounds();
    const UIPoint centre{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2};
    EXPECT_EQ(pane->commandAt(centre), ENKey_Soft1);
    screen.onPointerDown(centre, true);
    EXPECT_TRUE(pane->leftKey().hasFlag(kFlagPressed));
    // Moving 30 px above the button drops the press, so the release there answers nothing; a new
    // press and release on the button does.
    screen.onPointerMove({centre.x, ok.top - 30}, true);
    EXPECT_FALSE(pane->leftKey().hasFlag(kFlagPressed));
    screen.onPointerRelease({centre.x, ok.top - 30}, true);
    EXPECT_EQ(answer.calls, 0);
    screen.onPointerDown(centre, true);
    screen.onPointerRelease(centre, true);
    EXPECT_EQ(answer.result, ENKey_Ok);
}

TEST_F(PaneTest, AMessagePaneHandsItsAnswerToTheDialogBeneath) {
    auto* pane = new MessagePane(screen, 0);
    screen.show(pane);
    EXPECT_FALSE(pane->leftKey().isVisible());
    key(ENKey_Enter);
    EXPECT_EQ(screen.top(), asker);
    // An assertion that stops the test, since back() on an empty vector is undefined. The message
    // pane has no callback here: its answer arrives as an event of the asker.
    ASSERT_FALSE(asker->events.empty());
    EXPECT_EQ(asker->events.back(), (ProbeDialog::Event{ENKey_Ok, 0}));
}

}  // namespace
}  // namespace korvel
