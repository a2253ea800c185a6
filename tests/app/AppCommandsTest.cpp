#include "app/Application.h"
#include "core/events/AppEvents.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "ui/TestScreen.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace korvel {
namespace {

class AppCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        bool created = false;
        ASSERT_EQ(db_->open(dir_.file("appdata"), created), 0);
        ASSERT_EQ(SettingsStore::createSettingsTable(db_.get()), 0);
        settings_ = std::make_unique<SettingsStore>(db_.get());
        SettingsStore::setInstance(settings_.get());
        app_.screens.dialogStack = std::make_unique<test::TestScreen>(320, 240);
        app_.screens.dialogStack->show(new test::ProbeDialog("MapDialog"));
        app_.running = true;
    }
    ~AppCommandsTest() override { SettingsStore::setInstance(nullptr); }

    std::string topName() { return app_.dialogStack()->top()->getClassName(); }

    test::TempDir dir_;
    std::unique_ptr<DBManager> db_ = std::make_unique<DBManager>();
    std::unique_ptr<SettingsStore> settings_;
    test::TestApplication app_;
};

TEST_F(AppCommandsTest, HomeNeedsBothCoordinatesForTheLaunchAction) {
    int routes = 0;
    app_.bootServices.routeTo = [&routes](Application&, int32_t, int32_t) { ++routes; };
    setSettingInt("HomeX", 0);
    setSettingInt("HomeY", 5);
    app_.onKorvelMsg(Application::kRequestHome);
    app_.runLaunchAction();
    EXPECT_EQ(topName(), "OptionPane");
    EXPECT_EQ(routes, 0);
    EXPECT_EQ(app_.launchAction, 0);
    setSettingInt("HomeX", 3);
    app_.onKorvelMsg(Application::kRequestHome);
    app_.runLaunchAction();
    EXPECT_EQ(routes, 1);
}

TEST_F(AppCommandsTest, ActionsWaitForTheStartAndRunOnce) {
    app_.running = false;
    app_.onKorvelMsg(Application::kRequestGpsView);
    app_.runLaunchAction();
    EXPECT_EQ(topName(), "MapDialog");
    EXPECT_EQ(app_.launchAction, Application::kLaunchGpsView);
    app_.running = true;
    app_.runLaunchAction();
    EXPECT_EQ(topName(), "GpsViewDialog");
    UIDialog* shown = app_.dialogStack()->top();
    app_.runLaunchAction();
    EXPECT_EQ(app_.dialogStack()->top(), shown);
    // Without favourites or recent destinations: their notices.
    for (uint32_t request : {Application::kRequestFavourites, Application::kRequestRecent}) {
        app_.onKorvelMsg(request);
        app_.runLaunchAction();
        EXPECT_EQ(topName(), "OptionPane") << request;
    }
}

TEST_F(AppCommandsTest, ResettingAllDataAsksTwiceThenDeletesTheDatabase) {
    bool created = false;
    app_.stores.mainDb = std::make_unique<DBManager>();
    ASSERT_EQ(app_.stores.mainDb->open(dir_.file("userdb"), created), 0);
    app_.onResetAllData();
    EXPECT_EQ(topName(), "OptionPane");
    EXPECT_TRUE(std::filesystem::exists(dir_.file("userdb")));
    EXPECT_EQ(app_.windowDestroyed, 0);
    app_.onResetAllData();
    EXPECT_FALSE(std::filesystem::exists(dir_.file("userdb")));
    EXPECT_EQ(app_.windowDestroyed, 1);
}

}  // namespace
}  // namespace korvel
