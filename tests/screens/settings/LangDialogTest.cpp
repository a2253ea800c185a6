// The language and voice list: the voice in use closes without a switch,
// the sample respects a silent volume, a missing voice leads to the store,
// the first start has no left key, and leaving unconfirmed takes the
// switch back.
#include "fakes/FakeMenuHost.h"
#include "screens/menus/MenuHost.h"
#include "screens/settings/LangDialog.h"
#include "screens/settings/SettingsFixture.h"
#include "ui/KeyCodes.h"

namespace korvel {
namespace {

// Plays the program behind the voice list: it answers from a fixed list of voices and logs what
// the dialog asks for, so a test can also prove that nothing was asked.
class VoiceHost : public test::FakeMenuHost {
public:
    std::vector<VoiceChoice> voices() override { return list; }
    std::string currentVoice() override { return current; }
    // Logs every attempt, even a failing one. The current voice changes only when the name is
    // listed and its file is present.
    bool selectVoiceFile(const std::string& name) override {
        selected.push_back(name);
        for (const VoiceChoice& voice : list) {
            if (voice.fileName == name && voice.present) {
                current = name;
                return true;
            }
        }
        return false;
    }
    bool loadLanguageTables() override {
        ++tablesLoaded;
        return true;
    }
    void playVoiceSample(const std::string& name) override { samples.push_back(name); }
    void openStoreProduct(uint32_t product) override { storePages.push_back(product); }

    // Only the third voice is missing, and its product number 31 is the one the store page must
    // open with.
    std::vector<VoiceChoice> list{{"VoxaEN.zbi", "English", false, true, false, 13, {}},
                                  {"VoxaDE.zbi", "Deutsch", false, true, false, 12, {}},
                                  {"VoxaFR.zbi", "Francais", false, false, false, 31, {}}};
    std::string current = "VoxaEN.zbi";
    std::vector<std::string> selected, samples;
    std::vector<uint32_t> storePages;
    int tablesLoaded = 0;
};

struct LangDialogTest : test::SettingsStoreTest {
    void SetUp() override {
        test::SettingsStoreTest::SetUp();
        start(voices);
    }
    // Hands the dialog back so that a test can drive it while it is on the stack.
    LangDialog* show(LangDialog* dialog) {
        screen.show(dialog);
        return dialog;
    }
    // Outlives the dialogs that refer to it, because TearDown destroys the screens before the
    // fixture's members go.
    VoiceHost voices;
};

TEST_F(LangDialogTest, TheVoiceInUseClosesWithoutLoadingAnything) {
    LangDialog* dialog = show(new LangDialog(context(), voices));
    EXPECT_EQ(dialog->currentIndex(), 0);
    dialog->handleCommand(ENKey_Soft2);
    EXPECT_STREQ(screen.top()->getClassName(), "Map");
    EXPECT_TRUE(voices.selected.empty());
    EXPECT_EQ(voices.tablesLoaded, 0);
}

TEST_F(LangDialogTest, TheSampleIsHeardOnlyWithTheVolumeUp) {
    LangDialog* dialog = show(new LangDialog(context(), voices));
    // Set after the dialog is up: the volume counts at the key press, not at the time the list was
    // built.
    setSetting("SpeakerVolume", "0");
    dialog->handleCommand(ENKey_Enter);
    EXPECT_TRUE(voices.samples.empty());
    setSetting("SpeakerVolume", "3");
    dialog->handleCommand(ENKey_Enter);
    EXPECT_EQ(voices.samples, std::vector<std::string>{"VoxaEN.zbi"});
}

TEST_F(LangDialogTest, AMissingVoiceAsksForTheStoreAndKeepsTheVoice) {
    LangDialog* dialog = show(new LangDialog(context(), voices));
    // Row 2 is the voice without a file, so confirming it raises a question instead of switching.
    dialog->scrollToItem(2);
    dialog->handleCommand(ENKey_Soft2);
    EXPECT_STRNE(screen.top()->getClassName(), "LangDialog") << "the question is up";
    answer(ENKey_Soft1);  // Yes
    EXPECT_EQ(screen.top(), dialog);
    EXPECT_EQ(voices.storePages, std::vector<uint32_t>{31});
    EXPECT_EQ(voices.current, "VoxaEN.zbi");
}

TEST_F(LangDialogTest, ASwitchIsKeptWhenConfirmedAndTakenBackWhenLeft) {
    LangDialog* dialog = show(new LangDialog(context(), voices));
    dialog->scrollToItem(1);
    dialog->handleCommand(ENKey_Soft2);
    EXPECT_EQ(voices.current, "VoxaDE.zbi");
    EXPECT_EQ(getSettingString("OsAutoLanguageSelect"), "false");
    EXPECT_STREQ(screen.top()->getClassName(), "Map");
    // Lets the closed dialog finish before the second look, since the take-back belongs to leaving
    // and must not hit a confirmed switch.
    screen.flush();
    EXPECT_EQ(voices.current, "VoxaDE.zbi") << "a confirmed switch stays";

    LangDialog* first = show(openLangDialog(context(), voices));
    EXPECT_FALSE(first->bottomBar.leftButton.isVisible());
    EXPECT_STREQ(screen.top()->getClassName(), "OptionPane") << "the first start's notice";
    answer(ENKey_Soft1);
    // Switches behind the dialog's back, without a confirming key. The dialog was opened with
    // VoxaDE in use, so that is the voice it must bring back.
    voices.selectVoiceFile("VoxaEN.zbi");
    screen.close(first, false);
    screen.purgePending();
    EXPECT_EQ(voices.current, "VoxaDE.zbi") << "an unconfirmed switch is taken back";
}

}  // namespace
}  // namespace korvel
