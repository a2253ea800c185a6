// The map template chooser without a map view: the names it offers and
// stores, the preselection, and what the soft keys store.
#include "fakes/FakeMapTemplatesHost.h"
#include "render/MapPainter.h"
#include "render/MapRenderer.h"
#include "screens/maps/MapTemplatesListDialog.h"
#include "storage/SettingsStore.h"
#include "ui/KeyCodes.h"
#include "ui/UiFixtures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace korvel {
namespace {

namespace fs = std::filesystem;

// Stubs the stored day and night templates.
class ChooserHost : public test::FakeMapTemplatesHost {
public:
    // A time of day without a stored name reads as an empty string, because operator[] inserts a
    // default entry.
    std::string storedTemplate(bool night) override { return stored[night]; }
    void storeTemplate(bool night, const std::string& fileName) override { stored[night] = fileName; }
    std::map<bool, std::string> stored;
};

struct ChooserTest : test::UiTest {
    // Builds a folder that mixes names the chooser offers with names it leaves out: .hidden.xml,
    // noext and readme.txt do not appear in the list the tests expect.
    void SetUp() override {
        test::UiTest::SetUp();
        folder = dir.file("templates");
        for (const char* name :
             {"day.xml", "night.xml", "Dark.ni.xml", "sub/Alpine.xml", ".hidden.xml", "noext", "readme.txt"}) {
            const fs::path path = fs::path(folder) / name;
            // Makes templates itself and, for Alpine.xml, the sub folder; a folder that is already
            // there is no error.
            fs::create_directories(path.parent_path());
            std::ofstream(path) << "<KVScheme/>";
        }
        // A root dialog below the chooser, so that a test can tell from the top of the stack that
        // the chooser has closed.
        screen.show(new test::ProbeDialog("MapDialog"));
    }
    void TearDown() override {
        screen.destroyAll();
        test::UiTest::TearDown();
    }
    // The screen takes the new chooser and destroys it, so the returned pointer must not be used
    // once the chooser has been closed and purged.
    MapTemplatesListDialog* open(bool night) {
        auto* chooser = new MapTemplatesListDialog(chooserHost, screen, night, nullptr, folder, [this] { ++closes; });
        screen.show(chooser);
        screen.flush();
        return chooser;
    }
    std::string shownName(const MapTemplatesListDialog& chooser) { return chooser.chooser().currentText(); }

    ChooserHost chooserHost;
    std::string folder;
    test::TestScreen screen{480, 272};
    int closes = 0;
};

TEST(TemplateNames, StoredNamesAndPlainNames) {
    // Listed path on the left, stored name on the right. The folder is cut off and the name ends
    // at its second dot, which is kept: Dark.ni.xml gives "Dark.ni.", while day.xml has one dot
    // and stays whole. In the fourth pair the cut falls behind the backslash and the later slash
    // stays. A leading dot or no dot at all gives an empty name.
    const std::pair<const char*, const char*> stored[] = {
        {"day.xml", "day.xml"},      {"Dark.ni.xml", "Dark.ni."}, {"sub/Alpine.xml", "Alpine.xml"},
        {"sub\\x/y.xml", "x/y.xml"}, {".hidden.xml", ""},         {"noext", ""},
    };
    for (auto [listed, name] : stored) EXPECT_EQ(MapTemplatesListDialog::storedName(listed), name) << listed;
    // Refused are the empty name, both kinds of separator, and two dots in a row even inside a
    // name, as in a..b.xml.
    for (const char* bad : {"", "../day.xml", "sub/day.xml", "..\\day.xml", "a..b.xml"}) {
        EXPECT_FALSE(MapTemplatesListDialog::plainName(bad)) << bad;
    }
    EXPECT_TRUE(MapTemplatesListDialog::plainName("night.xml"));
    EXPECT_TRUE(MapTemplatesListDialog::listTemplates("/no/such/folder").empty());
}

TEST_F(ChooserTest, TheFolderIsOfferedByBaseNamesItsOwnFilesFirst) {
    chooserHost.stored[false] = "night.xml";
    MapTemplatesListDialog* chooser = open(false);
    // Alpine.xml comes last although it sorts first by letter, because it lies in a subfolder.
    EXPECT_EQ(chooser->fileNames(), (std::vector<std::string>{"Dark.ni.", "day.xml", "night.xml", "Alpine.xml"}));
    EXPECT_EQ(shownName(*chooser), "night");
    // The selection starts at index 2, night; two steps left lead over index 1, day, to index 0,
    // Dark.
    chooser->handleCommand(ENKey_Left);
    EXPECT_EQ(shownName(*chooser), "day");
    chooser->handleCommand(ENKey_Left);
    EXPECT_EQ(shownName(*chooser), "Dark") << "offered by its base name";
    chooser->handleCommand(ENKey_Soft2);
    EXPECT_EQ(chooserHost.stored[false], "Dark.ni.") << "stored up to the second dot";
    EXPECT_EQ(screen.top()->getClassName(), std::string("MapDialog"));
    screen.purgePending();
    EXPECT_EQ(closes, 1);
}

TEST_F(ChooserTest, AnUnknownNamePreselectsTheLastAndTheLeftKeyKeepsTheSetting) {
    chooserHost.stored[true] = "gone.xml";
    MapTemplatesListDialog* chooser = open(true);
    // The stored name matches none of the four entries, so index 3 is shown, and one step right
    // wraps to index 0.
    EXPECT_EQ(shownName(*chooser), "Alpine");
    chooser->handleCommand(ENKey_Right);
    EXPECT_EQ(shownName(*chooser), "Dark") << "wraps around";
    chooser->handleCommand(ENKey_Soft1);
    EXPECT_EQ(chooserHost.stored[true], "gone.xml");
    EXPECT_EQ(screen.top()->getClassName(), std::string("MapDialog"));
}

TEST_F(ChooserTest, AnEmptyFolderStoresNothing) {
    // SetUp fills only the templates folder, so nothing is listed here.
    folder = dir.file("empty");
    chooserHost.stored[false] = "day.xml";
    MapTemplatesListDialog* chooser = open(false);
    EXPECT_EQ(chooser->chooser().optionCount(), 0);
    // The preview frame lies between the header and the chooser row.
    EXPECT_GT(chooser->previewRect().top, chooser->headerBar.bounds().bottom);
    // With no entry to take a name from, the storing key must leave the old setting as it was.
    chooser->handleCommand(ENKey_Soft2);
    EXPECT_EQ(chooserHost.stored[false], "day.xml");
}

// The day and night templates of new settings come with the demo card: the
// chooser offers both and the renderer reads each.
TEST_F(ChooserTest, TheDemoCardShipsTheTemplatesNewSettingsName) {
    folder = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel/templates";
    if (!fs::exists(folder)) GTEST_SKIP() << "demo card not built";
    // Takes the names from the defaults table, so a changed default is checked without touching
    // this test.
    for (const SettingsStore::DefaultSetting& setting : SettingsStore::defaults()) {
        const std::string key = setting.key;
        if (key != "DayMapTemplate" && key != "NightMapTemplate") continue;
        const bool night = key == "NightMapTemplate";
        chooserHost.stored[night] = setting.value;
        MapTemplatesListDialog* chooser = open(night);
        const std::vector<std::string>& names = chooser->fileNames();
        // The list holds names in their stored form, so a default also has to survive the cut at
        // the second dot unchanged.
        EXPECT_NE(std::find(names.begin(), names.end(), setting.value), names.end()) << key;
        MapPainter painter("");
        MapRenderer renderer(&painter);
        EXPECT_TRUE(renderer.loadTemplate(folder + "/" + setting.value)) << setting.value;
        // Closes without storing, so the second pass starts from the root dialog again. The names
        // reference belongs to this chooser and must not be used after this.
        chooser->handleCommand(ENKey_Soft1);
    }
}

}  // namespace
}  // namespace korvel
