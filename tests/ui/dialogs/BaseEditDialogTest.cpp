// The text entry screen: where its keys sit with the keyboard open and
// closed, the delete key's repeat, confirming and cancelling.
#include "../UiFixtures.h"
#include "ui/KeyCodes.h"
#include "ui/dialogs/BaseEditDialog.h"
#include "ui/text/OnScreenKeyboard.h"

#include <optional>

namespace korvel::test {
namespace {

UIPoint centreOf(const UIElement& e) {
    return {(e.bounds().left + e.bounds().right) / 2, (e.bounds().top + e.bounds().bottom) / 2};
}

// Opens the entry screen on a headless stack and drives it through the stack's own key and pointer
// calls, so that routing to the dialog and the on-screen keyboard is tested too. The result
// function only records what it is given; whatever closes the dialog is therefore the dialog's own
// doing.
class BaseEditDialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The header title is joined from two of these: 138 and the prompt 300 give "Enter name".
        loadTexts({{81, "Cancel"}, {82, "Back"}, {83, "OK"}, {138, "Enter"}, {300, "name"}});
    }
    // A text entry screen over a root dialog; the result is recorded.
    BaseEditDialog* open(TestScreen& screen, const char* initial = "Home", int promptId = 300,
                         int keyboard = kKeyboardShown) {
        screen.canvas().computeIconSize();
        screen.show(new ProbeDialog("root"));
        auto* dialog = new BaseEditDialog(
            [this](UIDialog* top, std::string text, DialogStack&) {
                resultTop = top;
                result = std::move(text);
            },
            "category", 20, kKeyboardLetters, initial, kEditLower, promptId);
        // Set before the dialog is shown, so that its first layout already has the keyboard in
        // this state.
        if (keyboard != kKeyboardShown) dialog->keyboardState = keyboard;
        screen.show(dialog);
        screen.flush();
        return dialog;
    }
    // Both halves are needed, because confirming happens on key up.
    static void key(TestScreen& screen, int code) {
        screen.onKeyDown(code, true, -1);
        screen.onKeyUp(code, true, -1);
    }

    // Optional, so that a confirmed but empty text can be told from a result function that was not
    // called.
    std::optional<std::string> result;
    // Points at a dialog of the test's screen, so it may be followed only while that screen lives.
    UIDialog* resultTop = nullptr;
};

TEST_F(BaseEditDialogTest, KeyboardOpenShowsTheOkKeyCentredUnderTheField) {
    TestScreen screen(240, 320);
    BaseEditDialog* dialog = open(screen);
    const Rect& field = dialog->field().bounds();
    const Rect& ok = dialog->okKey.bounds();
    EXPECT_TRUE(dialog->okKey.isVisible());
    EXPECT_FALSE(dialog->bottomBar.isVisible());
    // The edit area ends on the row just above the keyboard.
    EXPECT_EQ(dialog->editArea().bottom, screen.keyboard().bounds().top - 1);
    // Edges are inclusive: the columns run from 0 to 239, so a centred key has left and right
    // adding up to 239.
    EXPECT_EQ(ok.left + ok.right + 1, 240);  // centred on the screen
    EXPECT_GT(ok.top, field.bottom);
    EXPECT_LE(ok.bottom, dialog->editArea().bottom);
    EXPECT_EQ(std::string(dialog->okKey.caption), "OK");
    EXPECT_EQ(dialog->headerBar.title(), "Enter name");
    // The keyboard is drawn over the screen's lower part.
    EXPECT_TRUE(screen.keyboard().isVisible());
}

TEST_F(BaseEditDialogTest, MinimisedKeyboardShowsTheBarAndHidesTheOkKey) {
    TestScreen screen(240, 320);
    // With -1 for the prompt text the title falls back to the category name, giving "Enter
    // category".
    BaseEditDialog* dialog = open(screen, "Home", -1, kKeyboardMinimised);
    EXPECT_FALSE(dialog->okKey.isVisible());
    EXPECT_TRUE(dialog->bottomBar.isVisible());
    EXPECT_EQ(dialog->bottomBar.mode(), IconToolBar::kModeKeyboard);
    EXPECT_EQ(dialog->bottomBar.leftButton.caption, "Back");
    EXPECT_EQ(dialog->headerBar.title(), "Enter category");
    EXPECT_FALSE(screen.keyboard().isVisible());
    // The bar's middle button opens the keyboard again.
    const UIPoint middle = centreOf(dialog->bottomBar.middleButton);
    screen.onPointerDown(middle, true);
    screen.onPointerRelease(middle, true);
    EXPECT_EQ(dialog->keyboardState, kKeyboardShown);
    EXPECT_TRUE(dialog->okKey.isVisible());
    EXPECT_FALSE(dialog->bottomBar.isVisible());
    EXPECT_TRUE(screen.keyboard().isVisible());
}

TEST_F(BaseEditDialogTest, FieldAndDeleteKeyKeepTheirMinimumSizes) {
    for (const auto& [width, height] : {std::pair{150, 100}, std::pair{240, 320}, std::pair{480, 640}}) {
        // Declared inside the loop, so that each stack ends before the next one begins; the end of
        // a stack clears the current one.
        TestScreen screen(width, height);
        BaseEditDialog* dialog = open(screen);
        const Rect& a = dialog->editArea();
        // The field takes 40 % of the edit area's height but at least 20. The delete key takes 20
        // % of the screen's width but at least 32: width 150 would give 30 and is raised to 32,
        // 240 gives 48 and 480 gives 96.
        const int fh = std::max((a.bottom - a.top + 1) * 40 / 100, 20);
        const int kw = std::max(width * 20 / 100, 32);
        const Rect& field = dialog->field().bounds();
        EXPECT_EQ(field.bottom - field.top, fh) << width;
        EXPECT_EQ(field.right, a.right - kw - 2) << width;
        EXPECT_EQ(dialog->deleteKey.bounds().left, field.right + 2) << width;
        EXPECT_EQ(dialog->deleteKey.bounds().right, width - 3) << width;
    }
}

TEST_F(BaseEditDialogTest, RightToLeftPutsTheDeleteKeyFirst) {
    // Must be set before the dialog opens, as the layout is made then.
    host.rtl = true;
    TestScreen screen(240, 320);
    BaseEditDialog* dialog = open(screen);
    EXPECT_EQ(dialog->deleteKey.bounds().left, 2);
    EXPECT_EQ(dialog->field().bounds().left, dialog->deleteKey.bounds().right + 2);
    // Two columns stay free on either side: the delete key starts at 2, and the field ends at 237
    // of 0 to 239.
    EXPECT_EQ(dialog->field().bounds().right, 237);
}

TEST_F(BaseEditDialogTest, HeldDeleteKeyRepeatsUntilLiftedOrLeft) {
    // Two ways to end the repeat: lifting the pen on the key, and sliding it off while still down.
    for (const bool leave : {false, true}) {
        TestScreen screen(240, 320);
        BaseEditDialog* dialog = open(screen, "abcdefghij");
        const UIPoint del = centreOf(dialog->deleteKey);
        screen.onPointerDown(del, true);
        // The press itself deletes one letter at once, leaving 9 of 10; the repeat comes on top
        // after its delay.
        EXPECT_EQ(dialog->field().text(), "abcdefghi");
        EXPECT_EQ(dialog->pressedKey(), &dialog->deleteKey);
        for (int i = 0; i < 5; ++i) screen.tick();  // 450 ms: past the 300 ms delay
        const size_t held = dialog->field().text().size();
        // Fewer than 9 letters proves that the repeat ran. The exact count is left open and kept
        // in held for the comparison below.
        EXPECT_LT(held, 9u);
        EXPECT_EQ(dialog->pressedKey(), &dialog->deleteKey);
        if (leave) {
            screen.onPointerMove({del.x, 5}, true);  // up onto the header
        } else {
            screen.onPointerRelease(del, true);
        }
        EXPECT_EQ(dialog->pressedKey(), nullptr);
        // As many ticks again as before must delete nothing more, which shows that the repeat has
        // stopped and is not just waiting.
        for (int i = 0; i < 5; ++i) screen.tick();
        EXPECT_EQ(dialog->field().text().size(), held) << leave;
        EXPECT_FALSE(dialog->deleteKey.hasFlag(kFlagPressed));
    }
}

TEST_F(BaseEditDialogTest, ConfirmingHandsTheTextToTheOpener) {
    TestScreen screen(240, 320);
    BaseEditDialog* dialog = open(screen, "");
    // Typed on the on-screen keyboard: the stack hands it the pen.
    const KeyboardKey* letter = nullptr;
    // The key may send its letter in either case, so both are accepted. The pointer belongs to the
    // screen's keyboard and is only borrowed.
    for (const auto& k : screen.keyboard().keys()) {
        if (k->sentCode() == 'k' || k->sentCode() == 'K') letter = k.get();
    }
    ASSERT_NE(letter, nullptr);
    screen.onPointerDown(centreOf(*letter), true);
    screen.onPointerRelease(centreOf(*letter), true);
    // A hardware key goes into the same field as the on-screen one, after the letter already
    // there.
    key(screen, 'x');
    EXPECT_EQ(dialog->field().text(), "kx");
    const UIPoint ok = centreOf(dialog->okKey);
    screen.onPointerDown(ok, true);
    screen.onPointerRelease(ok, true);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "kx");
    ASSERT_NE(resultTop, nullptr);
    // The function is given the dialog beneath the entry screen, not the entry screen itself, so
    // an opener can carry on from there.
    EXPECT_STREQ(resultTop->getClassName(), "root");
    EXPECT_EQ(screen.findByName("BaseEditDialog"), nullptr);
}

TEST_F(BaseEditDialogTest, ClosedKeyboardShowsNoPressedOkKeyButKeyUpConfirms) {
    for (const int code : {int(ENKey_Enter), int(ENKey_Soft2)}) {
        TestScreen screen(240, 320);
        // The fixture's result outlives the loop pass; without the reset the second key could pass
        // on the first one's "Home".
        result.reset();
        BaseEditDialog* dialog = open(screen, "Home", 300, kKeyboardMinimised);
        screen.onKeyDown(code, true, -1);
        // The OK key is hidden while the keyboard is minimised, so key down has nothing to show as
        // pressed. The confirmation on key up does not depend on it.
        EXPECT_EQ(dialog->pressedKey(), nullptr) << code;
        EXPECT_FALSE(dialog->okKey.hasFlag(kFlagPressed));
        screen.onKeyUp(code, true, -1);
        EXPECT_EQ(result, "Home") << code;
    }
}

TEST_F(BaseEditDialogTest, CancellingNeverCallsTheResultFunction) {
    for (const int code : {int(ENKey_Soft1), int(ENKey_Soft3)}) {
        TestScreen screen(240, 320);
        open(screen, "Home", 300, kKeyboardMinimised);
        key(screen, code);
        // No reset is needed between the passes, since neither key may ever set the result.
        EXPECT_FALSE(result.has_value()) << code;
        EXPECT_EQ(screen.findByName("BaseEditDialog"), nullptr) << code;
    }
    // The left bar button is the same cancel.
    TestScreen screen(240, 320);
    BaseEditDialog* dialog = open(screen, "Home", 300, kKeyboardMinimised);
    const UIPoint left = centreOf(dialog->bottomBar.leftButton);
    screen.onPointerDown(left, true);
    screen.onPointerRelease(left, true);
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(screen.findByName("BaseEditDialog"), nullptr);
}

TEST_F(BaseEditDialogTest, CommandAtAnswersTheVisibleKeys) {
    TestScreen screen(240, 320);
    BaseEditDialog* dialog = open(screen);
    // The answer is the key code that has the same effect as the tap: ENKey_Soft2 also confirms
    // from the keys.
    EXPECT_EQ(dialog->commandAt(centreOf(dialog->okKey)), ENKey_Soft2);
    EXPECT_EQ(dialog->commandAt(centreOf(dialog->deleteKey)), ENKey_Backspace);
    // A point on neither key answers 0, which stands for no command.
    EXPECT_EQ(dialog->commandAt({1, 1}), 0);
    // A disabled key answers 0 as well, although it is still visible.
    dialog->okKey.setFlag(kFlagEnabled, false);
    EXPECT_EQ(dialog->commandAt(centreOf(dialog->okKey)), 0);
}

}  // namespace
}  // namespace korvel::test
