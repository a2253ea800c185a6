// The map screen as the boot creates it takes the appearance scheme's label
// sizes: the font-size entries of the scheme reach both of the map's
// level-of-detail tables, and the scheme's list is spent.
#include "app/AppEventHandler.h"
#include "app/AppMapScreen.h"
#include "app/AppPlatform.h"
#include "app/AppToolkitEnvironment.h"
#include "app/AppWings.h"
#include "app/Application.h"
#include "core/threading/WindowTimer.h"
#include "platform/ConnectionManager.h"
#include "platform/MessagingService.h"
#include "platform/PowerManager.h"
#include "render/LodTable.h"
#include "screens/map/MapDialog.h"
#include "support/TestApplication.h"
#include "support/TestMessageLoop.h"
#include "support/hosts/TestHosts.h"
#include "ui/TestScreen.h"
#include "ui/UiFixtures.h"
#include "ui/theme/UIScheme.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace korvel::test {
namespace {

// One test follows a scheme text from parsing to the finished map screen. The scheme is published
// first and the screen created after it, because the sizes are picked up while the screen is being
// made. Each of the view's two tables is then compared with the built-in defaults of its own kind,
// so an entry that should have no effect shows up as a difference.
const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";

class MapScreenSchemeTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (!std::filesystem::exists(kCard + "/maps/LIE_OSM.map")) GTEST_SKIP() << "demo card not built";
        saved_ = UIScheme::current();
    }
    void TearDown() override {
        // The application is null when the set-up skipped the test, since tear-down still runs
        // then.
        if (app_) {
            // The dialogs go first, while the stack host and the rest of the application they were
            // built on still exist.
            app_->screens().dialogStack.reset();
            app_->mainWindow = nullptr;
            // Messages still queued are handed to the application's event handler to discard, so
            // this has to happen before app_ is reset.
            PostedMessage m;
            while (loop_.next(m, 0)) app_->events().discardMessage(m.message, int(m.wParam), m.lParam);
            app_.reset();
        }
        UIScheme::current() = saved_;
        UiTest::TearDown();
    }

    // The map screen on the demo card, as the boot step makes it.
    MapDialog& createMapScreen() {
        // The root folder is set before the screen is created, and the dialog stack exists before
        // makeRoot() needs it.
        app_ = std::make_unique<TestApplication>();
        app_->mainWindow = &loop_;
        app_->environment().setRootFolder(kCard);
        setToolkitEnvironment(&app_->toolkit());
        app_->screens().dialogStack = std::make_unique<TestScreen>(app_->stackHost(), 800, 480);
        app_->screens().mapScreen = app_->mapScreen().createMapScreen();
        // ASSERT_NE would not compile here: it returns without a value, and this function returns
        // a reference.
        EXPECT_NE(app_->screens().mapScreen, nullptr);
        app_->screens().dialogStack->makeRoot(app_->screens().mapScreen, true);
        return static_cast<MapDialog&>(*app_->screens().mapScreen);
    }

    // Declared before app_, which keeps a pointer to it as its main window, so the loop is
    // destroyed later.
    TestMessageLoop loop_;
    std::unique_ptr<TestApplication> app_;
    UIScheme saved_;
};

TEST_F(MapScreenSchemeTest, TheSchemesLabelSizesReachBothTablesOfTheMap) {
    const std::string text =
        "<KVScheme><AppearanceOptions><MapViewer>"
        "<StreetNameFontSize><ToponymyFrc0>14</ToponymyFrc0><ToponymyFerry>11</ToponymyFerry>"
        "<Motorway>30</Motorway></StreetNameFontSize>"
        "<SettlementNameFontSize><SettlementDc3>17</SettlementDc3><SettlementXx5>23</SettlementXx5>"
        "<SettlementDc14>19</SettlementDc14></SettlementNameFontSize>"
        "</MapViewer></AppearanceOptions></KVScheme>";
    UIScheme parsed;
    ASSERT_TRUE(parsed.parseText(text.data(), text.size()));
    // All six entries survive parsing, including the three that must change nothing; they are
    // sorted out later, when the sizes are applied.
    ASSERT_EQ(parsed.fontSizes.size(), 6u);
    UIScheme::publish(parsed);

    MapView& view = createMapScreen().mapView();
    // The order matches the index of lodTable(): 0 is the normal table, 1 the quality table.
    const LodTable defaults[2] = {LodTable::normalDefaults(), LodTable::qualityDefaults()};
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        const LodTable& table = view.lodTable(t);
        EXPECT_EQ(table.roadLabelSizes[0], 14u);
        EXPECT_EQ(table.roadLabelSizes[9], 11u);  // the ferries
        // "Motorway" lacks the "Toponymy" prefix of the other two road entries, so its 30 must not
        // turn up here.
        EXPECT_EQ(table.roadLabelSizes[1], defaults[t].roadLabelSizes[1]);
        EXPECT_EQ(table.placeLabelSizes[3], 17u);
        // A settlement name without "Dc" and an index past the places' table
        // change nothing.
        EXPECT_EQ(table.placeLabelSizes[5], defaults[t].placeLabelSizes[5]);
        // SettlementDc14 asks for 19 at index 14. Had the index been clamped to the table's end,
        // the 19 would show in this entry.
        EXPECT_EQ(table.placeLabelSizes[13], defaults[t].placeLabelSizes[13]);
    }
    EXPECT_TRUE(UIScheme::current().fontSizes.empty());
}

}  // namespace
}  // namespace korvel::test
