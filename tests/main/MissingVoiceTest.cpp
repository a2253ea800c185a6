// A voice the store installed whose file is gone, through the program's own
// hosts: the update host keeps the voice's product in the user database
// when the store installs it, the menu host lists the voice as missing
// under its product's name once its file is gone, and the language list's
// question opens that product's page in the store.
#include "app/AppMenuHost.h"
#include "app/AppStartUp.h"
#include "app/AppWings.h"
#include "core/Publications.h"
#include "core/threading/WindowTimer.h"
#include "main/ProgramUpdateHost.h"
#include "platform/MessagingService.h"
#include "platform/PowerManager.h"
#include "platform/linux/NullAudioOutput.h"
#include "screens/ScreenId.h"
#include "screens/settings/LangDialog.h"
#include "screens/store/StoreProductDialog.h"
#include "storage/SettingsStore.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "ui/KeyCodes.h"
#include "ui/StackHost.h"
#include "ui/TestScreen.h"
#include "voice/VoiceSettings.h"
#include "voice/VoiceSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace korvel {
namespace {

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";

class ScreenApplication : public test::TestApplication {
public:
    std::unique_ptr<DialogStack> createDialogStack(int width, int height) override {
        return std::make_unique<test::TestScreen>(stackHost(), width, height);
    }
};

class MissingVoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app_.openSettingsDatabase(dir_.file("appdata")));
        // The card holds the English voice only.
        std::filesystem::create_directories(dir_.path() / "voices");
        std::filesystem::copy_file(kCard + "/voices/VoxaEN.zbi", dir_.path() / "voices" / "VoxaEN.zbi");
        VoiceSystemOptions options;
        options.dataFolder = dir_.path().string();
        options.settings = &VoiceSettings::store();
        app_.platform().voices = VoiceSystem::create(std::make_unique<platform::NullAudioOutput>(), options);
        ASSERT_TRUE(app_.platform().voices);
        ASSERT_TRUE(app_.startUp().initScreen(800, 480));
        app_.dialogStack()->show(new test::ProbeDialog("MapDialog"));
        app_.running = true;
    }
    // The screens go while the menu host they were made with is there.
    void TearDown() override {
        app_.dialogStack()->closeToRoot();
        app_.dialogStack()->purgePending();
        published().settings = nullptr;
    }

    test::TempDir dir_;
    ScreenApplication app_;
    AppMenuHost& menu_ = app_.menus();
    ProgramUpdateHost update_{app_};
};

TEST_F(MissingVoiceTest, AStoreVoiceWhoseFileIsGoneOpensItsProductPage) {
    update_.keepVoiceProduct({"VoxaDE.zbi", 12, "German voice"});
    update_.keepVoiceProduct({"VoxaEN.zbi", 13, "English voice"});
    const std::vector<VoiceChoice> voices = menu_.voices();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].fileName, "VoxaEN.zbi");
    EXPECT_TRUE(voices[0].present);
    EXPECT_EQ(voices[0].productId, 13u);
    EXPECT_EQ(voices[1].fileName, "VoxaDE.zbi");
    EXPECT_EQ(voices[1].caption, "German voice");
    EXPECT_FALSE(voices[1].present);
    EXPECT_EQ(voices[1].productId, 12u);

    auto* languages = dynamic_cast<LangDialog*>(menu_.createScreen(kLangDialog, 0));
    ASSERT_NE(languages, nullptr);
    app_.dialogStack()->show(languages);
    languages->scrollToItem(1);
    languages->handleCommand(ENKey_Soft2);
    ASSERT_STREQ(app_.dialogStack()->top()->getClassName(), "OptionPane") << "the missing voice's question";
    app_.dialogStack()->top()->handleCommand(ENKey_Soft1);
    const auto* page = dynamic_cast<const StoreProductDialog*>(app_.dialogStack()->top());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->record().id, 12u);
    EXPECT_EQ(menu_.currentVoice(), "") << "no voice was switched to";
}

}  // namespace
}  // namespace korvel
