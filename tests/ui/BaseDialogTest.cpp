/*
 * Shows dialogs on a test screen and follows pointer and key input through their bars to the
 * commands they receive. TestDialog notes each command and tab reload before or around the base
 * class's own work, and showOn puts such a dialog over a root, so that a close is seen as the root
 * returning to the top. Titles and captions are numbers in a descriptor, looked up in the texts
 * loaded by SetUp. Targets for the pointer are taken from the bounds of the bars, so a dialog must
 * be shown before they are computed. Host settings count from the next show, onShow or layout.
 */
#include "UiFixtures.h"
#include "core/threading/WindowTimer.h"
#include "support/FakeClock.h"
#include "support/TestMessageLoop.h"
#include "ui/KeyCodes.h"
#include "ui/dialogs/BaseDialog.h"

namespace korvel::test {
namespace {

// The fields are text numbers: the title, then the left caption wide and narrow, then the right
// caption wide and narrow. They match the texts loaded in SetUp, so changing a number on one side
// means changing the other.
constexpr DialogDescriptor kSettingsDescriptor{5, 10, 11, 12, 13};
// The special value stands in the place of the wide right caption and changes what the right key
// does: it closes the dialog instead of returning to the map.
constexpr DialogDescriptor kClosingDescriptor{5, 10, 11, BaseDialog::kCloseCaption, 13};

// Lets a test see what BaseDialog does inside: each command is recorded and still handled by the
// base, so the behaviour stays real.
class TestDialog : public BaseDialog {
public:
    // The base constructor has already run when the style and tab mode are set, so they can take
    // effect only later, when the dialog is shown.
    explicit TestDialog(const DialogDescriptor* d, int style = kStyleDefault, TabMode tabs = TabMode::Plain)
        : BaseDialog(d) {
        dialogStyle = style;
        tabMode = tabs;
    }
    const char* getClassName() const override { return "TestDialog"; }
    void handleCommand(int code) override {
        // Recorded before the base handles it. Handling one command can lead to another, and
        // noting it afterwards would put the pair in the wrong order.
        commands.push_back(code);
        BaseDialog::handleCommand(code);
    }
    void reloadTabs() override {
        ++reloads;
        // The base reload runs first, so whatever it does to tabEntries is over before the test's
        // own entries are added.
        BaseDialog::reloadTabs();
        for (int i = 0; i < tabsToAdd; ++i) {
            auto entry = std::make_unique<TabEntry>();
            entry->key = "tab" + std::to_string(i);
            tabEntries.push_back(std::move(entry));
        }
    }
    std::vector<int> commands;
    int reloads = 0;
    // Read during the reload that showing the dialog triggers, so it must be set before the show.
    // At 0 the dialog has no tabs and hides its strip.
    int tabsToAdd = 0;
};

class BaseDialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Text 2 is the pattern for a title put together from two customisation entries; the rest
        // are the texts the descriptors refer to.
        loadTexts({{2, "%s %s"}, {5, "Settings"}, {10, "Back wide"}, {11, "Back"}, {12, "Map wide"}, {13, "Map"}});
    }
    // A dialog shown over a root dialog on a screen of the given size.
    TestDialog* showOn(TestScreen& screen, const DialogDescriptor* d, int style = BaseDialog::kStyleDefault,
                       BaseDialog::TabMode tabs = BaseDialog::TabMode::Plain) {
        // Bar heights depend on the icon size, so it is computed before anything is laid out.
        screen.canvas().computeIconSize();
        // Something has to lie beneath the dialog: tests recognise a close by the class name
        // "root" at the top.
        screen.show(new ProbeDialog("root"));
        auto* dialog = new TestDialog(d, style, tabs);
        screen.show(dialog);
        // Painting is finished here, so that tests can read pixels straight after the call.
        screen.flush();
        return dialog;
    }
    static UIPoint centreOf(const UIElement& e) {
        return {(e.bounds().left + e.bounds().right) / 2, (e.bounds().top + e.bounds().bottom) / 2};
    }
    // A point on a button's face away from its caption.
    static UIPoint faceOf(const IconTextElement& e) { return {e.frame().left + 6, e.frame().top + 3}; }
};

// The two widths sit on either side of the limit: 240 still takes the narrow captions, 241 the
// wide ones.
TEST_F(BaseDialogTest, CaptionsFollowTheScreenWidth) {
    for (const auto& [width, left, right] :
         {std::tuple{240, "Back", "Map"}, std::tuple{241, "Back wide", "Map wide"}}) {
        TestScreen screen(width, 320);
        TestDialog* dialog = showOn(screen, &kSettingsDescriptor);
        EXPECT_EQ(dialog->bottomBar.leftButton.caption, left) << width;
        EXPECT_EQ(dialog->bottomBar.rightButton.caption, right) << width;
        EXPECT_EQ(dialog->titleText(), "Settings");
    }
}

// The descriptor does carry captions, so the empty left caption shows that the style leaves them
// out.
TEST_F(BaseDialogTest, StyleSevenSetsNoCaptions) {
    TestScreen screen(320, 240);
    TestDialog* dialog = showOn(screen, &kSettingsDescriptor, BaseDialog::kStyleClose);
    EXPECT_EQ(dialog->bottomBar.leftButton.caption, "");
    EXPECT_EQ(dialog->bottomBar.mode(), IconToolBar::kModeClose);
}

TEST_F(BaseDialogTest, TitleComesFromTheOverrideTheCustomisationOrTheLanguage) {
    // Title number 0 refers to no text, which leaves the title to the host. The test then adds the
    // sources from the weakest to the strongest, calling onShow after each: entries 3 and 4 in the
    // pattern, entry 24, and last the host's own title.
    const DialogDescriptor appTitle{0, 10, 11, 12, 13};
    TestScreen screen(320, 240);
    TestDialog* dialog = showOn(screen, &appTitle);
    // Each %s whose customisation entry is missing becomes four question marks.
    EXPECT_EQ(dialog->titleText(), "???? ????");
    host.customisation[3] = "Korvel";
    host.customisation[4] = "Navigator";
    dialog->onShow();
    EXPECT_EQ(dialog->titleText(), "Korvel Navigator");
    EXPECT_EQ(dialog->headerBar.title(), "Korvel Navigator");
    host.customisation[24] = "Road Helper";
    dialog->onShow();
    EXPECT_EQ(dialog->titleText(), "Road Helper");
    host.title = "Override";
    dialog->onShow();
    EXPECT_EQ(dialog->titleText(), "Override");
}

TEST_F(BaseDialogTest, ALongTitleIsCutOnACharacterBoundary) {
    host.title = std::string(258, 'a') + "\xC3\xA9\xC3\xA9";  // 258 bytes, then two 2-byte characters
    TestScreen screen(320, 240);
    TestDialog* dialog = showOn(screen, &kSettingsDescriptor);
    // Both accented characters are dropped whole. A cut after byte 259 would keep a lone 0xC3, the
    // first half of a character, which is not valid UTF-8.
    EXPECT_EQ(dialog->titleText().size(), 258u);
}

TEST_F(BaseDialogTest, AHostileTitleFormatIsNotTrusted) {
    // In a printf call %n would write through an argument and the third %s would read one that was
    // not passed. Here only the first two %s are replaced, by "A" and by the question marks for
    // the missing entry 4; the rest stays as plain text.
    loadTexts({{2, "%s %n %s %s"}, {5, "Settings"}});
    host.customisation[3] = "A";
    const DialogDescriptor appTitle{0, 10, 11, 12, 13};
    TestScreen screen(320, 240);
    TestDialog* dialog = showOn(screen, &appTitle);
    EXPECT_EQ(dialog->titleText(), "A %n ???? %s");
}

TEST_F(BaseDialogTest, BareStyleLeavesTheWholeDialogToTheContent) {
    TestScreen screen(320, 240);
    TestDialog* dialog = showOn(screen, &kSettingsDescriptor, BaseDialog::kStyleBare);
    // The list's type is spelled out because the bars are of different classes, and their pointers
    // have no common type to deduce.
    for (const UIElement* bar : std::initializer_list<const UIElement*>{
             &dialog->headerBar, &dialog->editBox, &dialog->bottomBar, &dialog->tabBar, &dialog->progressPanel}) {
        EXPECT_FALSE(bar->isVisible());
    }
}

TEST_F(BaseDialogTest, BarsTakeTheirStrips) {
    TestScreen screen(320, 240);
    TestDialog* dialog = showOn(screen, &kSettingsDescriptor, BaseDialog::kStyleProgress);
    EXPECT_TRUE(dialog->headerBar.isVisible());
    EXPECT_EQ(dialog->headerBar.bounds().top, 0);
    EXPECT_EQ(dialog->bottomBar.bounds(), (Rect{0, 239 - 36, 319, 239}));
    ASSERT_TRUE(dialog->progressPanel.isVisible());
    // With inclusive edges the bottom bar covers rows 203 to 239 and the panel 179 to 203, so both
    // rectangles name row 203.
    EXPECT_EQ(dialog->progressPanel.bounds(), (Rect{0, 203 - 24, 319, 203}));
}

// Style 1 is the one shown with two models, and its mode follows the model: 0 for model 0, 7 for
// model 38. The model is set before the dialog is made, because the tool bar picks its starting
// mode on construction.
TEST_F(BaseDialogTest, BarModesFollowTheStyle) {
    struct Case {
        int style, model, mode;
    };
    for (const Case& c : {Case{1, 0, 0}, Case{1, 38, 7}, Case{2, 0, 2}, Case{3, 0, 1}, Case{4, 0, 3}, Case{5, 0, 5},
                          Case{6, 0, 6}, Case{7, 0, 8}, Case{8, 0, 9}}) {
        host.model = c.model;
        TestScreen screen(320, 240);
        TestDialog* dialog = showOn(screen, &kSettingsDescriptor, c.style);
        EXPECT_EQ(dialog->bottomBar.mode(), c.mode) << "style " << c.style;
    }
}

TEST_F(BaseDialogTest, RightKeyClosesOnlyWithTheCloseCaption) {
    for (const DialogDescriptor* d : {&kClosingDescriptor, &kSettingsDescriptor}) {
        // The counter is shared and outlives the screen, so it is cleared for each round;
        // otherwise a return counted in one round would spoil the exact numbers of the next.
        test::testHosts().stack.returnsToMap = 0;
        TestScreen screen(320, 240);
        TestDialog* dialog = showOn(screen, d);
        const IconTextElement& right = dialog->bottomBar.rightButton;
        const UIPoint face = faceOf(right);
        // The colour is taken before the press, at a point beside the caption so that letters do
        // not disturb it, and serves below to show both that the look changed and that it came
        // back.
        const uint16_t normal = screen.pixel(face.x, face.y);
        screen.onPointerDown(centreOf(right), true);
        EXPECT_TRUE(right.hasFlag(kFlagPressed));
        EXPECT_EQ(screen.pixel(face.x, face.y), rgb565(UIScheme::current().SoftKeyPressedTopMiddleFromColor));
        EXPECT_NE(screen.pixel(face.x, face.y), normal);
        screen.onPointerRelease(centreOf(right), true);
        if (d == &kClosingDescriptor) {
            // In this round the dialog has been closed, so neither it nor the button reference
            // into it is used again; the top is recognised by name instead.
            EXPECT_STREQ(screen.top()->getClassName(), "root");
            EXPECT_EQ(test::testHosts().stack.returnsToMap, 0);
        } else {
            EXPECT_EQ(screen.top(), dialog);
            // A return to the map is only counted by the test's stack. The dialog therefore stays
            // on top, and its button can still be checked.
            EXPECT_EQ(test::testHosts().stack.returnsToMap, 1);
            EXPECT_EQ(screen.pixel(face.x, face.y), normal);  // the pressed look ended
        }
    }
}

TEST_F(BaseDialogTest, LeftKeyClosesTheDialog) {
    TestScreen screen(320, 240);
    TestDialog* dialog = showOn(screen, &kSettingsDescriptor);
    screen.onPointerDown(centreOf(dialog->bottomBar.leftButton), true);
    EXPECT_TRUE(dialog->bottomBar.leftButton.hasFlag(kFlagPressed));
    screen.onPointerRelease(centreOf(dialog->bottomBar.leftButton), true);
    EXPECT_STREQ(screen.top()->getClassName(), "root");
}

// The point 160,100 is in the content, well above the bottom bar. Leaving the button ends the
// press for good: coming back to release on it does not close the dialog.
TEST_F(BaseDialogTest, MovingOffAPressedButtonEndsItsPressedLook) {
    TestScreen screen(320, 240);
    TestDialog* dialog = showOn(screen, &kSettingsDescriptor);
    const IconTextElement& left = dialog->bottomBar.leftButton;
    screen.onPointerDown(centreOf(left), true);
    screen.onPointerMove({160, 100}, true);
    EXPECT_FALSE(left.hasFlag(kFlagPressed));
    screen.onPointerRelease(centreOf(left), true);
    EXPECT_EQ(screen.top(), dialog);  // a release without a press does nothing
}

TEST_F(BaseDialogTest, KeyboardModeMiddleButtonShowsTheKeyboardThenActs) {
    TestScreen screen(320, 240);
    TestDialog* dialog = showOn(screen, &kSettingsDescriptor, BaseDialog::kStyleEdit);
    ASSERT_EQ(dialog->bottomBar.mode(), IconToolBar::kModeKeyboard);
    const UIPoint middle = centreOf(dialog->bottomBar.middleButton);
    screen.onPointerDown(middle, true);
    screen.onPointerRelease(middle, true);
    // One tap gives two commands, first the one that opens the keyboard and then Ok.
    EXPECT_EQ(dialog->commands, (std::vector<int>{ENKey_ShowKeyboard, ENKey_Ok}));
    EXPECT_EQ(dialog->keyboardState, kKeyboardShown);
    // The same point answered the tap a moment ago. With the keyboard open the middle button no
    // longer has a command.
    EXPECT_EQ(dialog->commandAt(middle), 0);  // the keyboard is open
}

TEST_F(BaseDialogTest, MiddleAndFourthButtonsIgnoreAPressWhileTheLeftIsPressed) {
    TestScreen screen(320, 240);
    TestDialog* dialog = showOn(screen, &kSettingsDescriptor, BaseDialog::kStylePhoto);
    IconToolBar& bar = dialog->bottomBar;
    // The pressed state is set by hand and the presses go directly to the dialog, so nothing on
    // the way through the screen can release the left button first.
    bar.leftButton.setPressed(true);
    PointerEvent event;
    for (const IconTextElement* button : {&bar.middleButton, &bar.extraButton}) {
        const UIPoint p = centreOf(*button);
        event.x = p.x;
        event.y = p.y;
        dialog->handlePointer(kPointerPress, event);
        EXPECT_FALSE(button->hasFlag(kFlagPressed));
    }
    // The counterpart: once the left button is up, the extra button works, so it was the held key
    // that made the dialog ignore it.
    bar.leftButton.setPressed(false);
    const UIPoint extra = centreOf(bar.extraButton);
    EXPECT_EQ(dialog->commandAt(extra), BaseDialog::kCommandExtraButton);
    screen.onPointerDown(extra, true);
    screen.onPointerRelease(extra, true);
    EXPECT_EQ(dialog->commands, (std::vector<int>{BaseDialog::kCommandExtraButton}));
}

TEST_F(BaseDialogTest, CommandAtNamesTheBarButtons) {
    TestScreen screen(320, 240);
    TestDialog* dialog = showOn(screen, &kSettingsDescriptor, BaseDialog::kStyleInfo);
    IconToolBar& bar = dialog->bottomBar;
    EXPECT_EQ(dialog->commandAt(centreOf(bar.leftButton)), ENKey_Soft1);
    EXPECT_EQ(dialog->commandAt(centreOf(bar.rightButton)), ENKey_Soft2);
    EXPECT_EQ(dialog->commandAt(centreOf(bar.middleButton)), ENKey_Ok);
    EXPECT_EQ(dialog->commandAt({160, 100}), 0);
    bar.rightButton.setEnabled(false);
    // A disabled button answers like empty content, with 0.
    EXPECT_EQ(dialog->commandAt(centreOf(bar.rightButton)), 0);
}

TEST_F(BaseDialogTest, EditStyleTypesIntoTheField) {
    TestScreen screen(320, 240);
    TestDialog* dialog = showOn(screen, &kSettingsDescriptor, BaseDialog::kStyleEdit);
    EXPECT_TRUE(dialog->editBox.isVisible());
    EXPECT_FALSE(dialog->headerBar.isVisible());
    const Rect field = dialog->editBox.field.bounds();
    EXPECT_EQ(screen.pixel(field.left + 1, (field.top + field.bottom) / 2), 0xFFFF);  // the field is painted
    std::vector<std::string> texts;
    // 0xE9 is one character but two bytes in UTF-8, and Backspace removes a whole character. In
    // the expected texts the b has a literal of its own, since directly after \xA9 it would be
    // read as another hex digit.
    for (int key : {int('a'), 0xE9, int('b'), int(ENKey_Backspace)}) {
        screen.onKeyDown(key, true, 0);
        screen.onKeyUp(key, true, 0);
        texts.push_back(dialog->editBox.field.text());
    }
    // The field starts words with a capital.
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "A\xC3\xA9",
                                               "A\xC3\xA9"
                                               "b",
                                               "A\xC3\xA9"}));
    // Keys that the field takes, Backspace included, must not reach the dialog as commands as
    // well.
    EXPECT_TRUE(dialog->commands.empty());
}

TEST_F(BaseDialogTest, HeldDeleteKeyRepeatsUntilThePenLeaves) {
    FakeClock clock;
    TestMessageLoop loop;
    WindowTimer timer{&loop};
    // The timer is a local object, so it must be withdrawn before the test ends. The inner block
    // makes sure the screen and its dialog are gone by then.
    setAppTimer(&timer);
    timer.start();
    {
        TestScreen screen(320, 240);
        TestDialog* dialog = showOn(screen, &kSettingsDescriptor, BaseDialog::kStyleEdit);
        dialog->editBox.field.setText("abcdefgh");
        const UIPoint key = centreOf(dialog->editBox.deleteKey);
        screen.onPointerDown(key, true);
        // The press itself deletes one character at once, before any time has passed.
        EXPECT_EQ(dialog->editBox.field.text(), "abcdefg");
        for (int i = 0; i < 6; ++i) {
            // The repeat needs both steps: the clock moves on, then tick lets the timer notice.
            clock.advance(91);
            timer.tick();
        }
        const std::string held = dialog->editBox.field.text();
        // At least one repeat must have happened; how many is left open so that the repeat rate
        // can change without breaking the test.
        EXPECT_LT(held.size(), 7u);
        screen.onPointerMove({160, 120}, true);
        for (int i = 0; i < 6; ++i) {
            clock.advance(91);
            timer.tick();
        }
        // The pen has left the key but is still down, and the same stretch of time must now delete
        // nothing.
        EXPECT_EQ(dialog->editBox.field.text(), held);
        // The dialogs are destroyed while the timer is still installed.
        screen.destroyAll();
    }
    setAppTimer(nullptr);
}

TEST_F(BaseDialogTest, TabModeLoadsTabsAndShowsTheStripOnlyWithRecords) {
    TestScreen screen(320, 240);
    TestDialog* empty = showOn(screen, &kSettingsDescriptor, BaseDialog::kStyleDefault, BaseDialog::TabMode::Tabs);
    EXPECT_EQ(empty->reloads, 1);
    EXPECT_FALSE(empty->tabBar.isVisible());
    EXPECT_EQ(empty->selectedTab(), nullptr);

    // Made by hand and not with showOn, which would show the dialog before tabsToAdd could be set.
    auto* dialog = new TestDialog(&kSettingsDescriptor, BaseDialog::kStyleDefault, BaseDialog::TabMode::Tabs);
    dialog->tabsToAdd = 3;
    screen.show(dialog);
    screen.flush();
    ASSERT_TRUE(dialog->tabBar.isVisible());
    EXPECT_TRUE(dialog->tabsActive());
    // The strip ends on the row directly above the bottom bar, without sharing one.
    EXPECT_EQ(dialog->tabBar.bounds().bottom, dialog->bottomBar.bounds().top - 1);
    ASSERT_NE(dialog->selectedTab(), nullptr);
    EXPECT_EQ(dialog->selectedTab()->key, "tab0");

    // A tap on the third tab selects it and reports the tab key.
    const UIPoint third = centreOf(*dialog->tabBar.button(2));
    screen.onPointerDown(third, true);
    screen.onPointerRelease(third, true);
    EXPECT_EQ(dialog->selectedTab()->key, "tab2");
    EXPECT_EQ(dialog->commands, (std::vector<int>{ENKey_Tab}));
    // Arrow keys move between tabs while they are active.
    screen.onKeyDown(ENKey_Left, true, 0);
    screen.onKeyUp(ENKey_Left, true, 0);
    EXPECT_EQ(dialog->selectedTab()->key, "tab1");

    // With the keyboard open the strip is hidden.
    dialog->keyboardState = kKeyboardShown;
    // Setting the keyboard state by hand moves nothing, so a layout is needed before the strip's
    // visibility is checked.
    dialog->layout(dialog->bounds(), screen.canvas());
    EXPECT_FALSE(dialog->tabBar.isVisible());
    EXPECT_FALSE(dialog->tabsActive());
}

TEST_F(BaseDialogTest, ClearTabsEmptiesTheStrip) {
    TestScreen screen(320, 240);
    auto* dialog = new TestDialog(&kSettingsDescriptor, BaseDialog::kStyleDefault, BaseDialog::TabMode::Tabs);
    dialog->tabsToAdd = 12;
    screen.show(dialog);
    EXPECT_EQ(dialog->tabBar.buttonCount(), 12);
    dialog->clearTabs();
    EXPECT_TRUE(dialog->tabEntries.empty());
    EXPECT_EQ(dialog->tabBar.buttonCount(), 0);
    // The strip must also let go of its list; otherwise it would go on pointing at tabs that have
    // been cleared.
    EXPECT_EQ(dialog->tabBar.tabList, nullptr);
}

TEST_F(BaseDialogTest, NavigationMenuCommandActsAsTheMiddleButton) {
    TestScreen screen(320, 240);
    TestDialog* dialog = showOn(screen, &kSettingsDescriptor);
    dialog->handleEvent(kEventKindKeyUp, kCommandNavigationMenu);
    // The menu command is translated before it is handled, so Ok is the only command recorded.
    EXPECT_EQ(dialog->commands, (std::vector<int>{ENKey_Ok}));
}

TEST_F(BaseDialogTest, IdentifiesAsTheBaseDialog) {
    // Without a descriptor there is no title to look up. onShow has to cope with that and leave
    // the title empty, here even for a dialog that was never put on a screen.
    TestDialog dialog(nullptr);
    EXPECT_EQ(dialog.getDialogId(), kBaseDialog);
    EXPECT_EQ(dialog.getBaseDialogId(), kBaseDialog);
    EXPECT_STREQ(dialog.getBaseClassName(), "BaseDialog");
    dialog.onShow();  // no descriptor: nothing changes
    EXPECT_EQ(dialog.titleText(), "");
}

}  // namespace
}  // namespace korvel::test
