// The map information text: the map's own pieces, the 3D block with its
// version split, the camera block only when there are cameras, and long
// texts cut at a character boundary.
#include "datafile/MapFormat.h"
#include "datafile/PageCache.h"
#include "graphics/3d/Map3DObjects.h"
#include "map/MapWriter.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/maps/MapInfoDialog.h"
#include "ui/UiFixtures.h"

namespace korvel {
namespace {

// Part of the build output, so the demo card has to be built before these tests run; without it
// the open in SetUp fails.
const std::string kDemoMap = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel/maps/LIE_OSM.map";

// Answers the dialog from plain fields, which a test may change between two calls of buildText. As
// created it matches no real map path and counts no cameras, so neither block appears until a test
// asks for it.
class InfoSource : public MapInfoSource {
public:
    // No value means no 3D block at all. A value with its loaded flag off is a different answer:
    // it brings the red "Not loaded" line.
    std::optional<Map3DSectionInfo> objects3D(const std::string& path) override {
        if (path != objectsPath) return std::nullopt;
        return objects;
    }
    // Counts for one country only, so a camera block also shows that the dialog asked with that
    // code.
    uint32_t cameraCount(uint16_t country) override { return country == cameraCountry ? cameras : 0; }
    std::string cameraListDate(uint16_t) override { return "2026-12-14"; }

    std::string objectsPath;
    Map3DSectionInfo objects;
    uint16_t cameraCountry = 123;
    uint32_t cameras = 0;
};

struct MapInfoTest : test::UiTest {
    void SetUp() override {
        test::UiTest::SetUp();
        // The POI group title has to be loaded here: without it, searching the text for that title
        // would find nothing whatever the dialog did.
        loadTexts({{3, "Map information"},
                   {6, "Version"},
                   {13, "POI groups"},
                   {1128, "About"},
                   {68, "Product"},
                   {145, "3D objects"},
                   {221, "Not loaded"},
                   {496, "Speed cameras"}});
        ASSERT_TRUE(map.open(kDemoMap)) << map.lastError();
        map.registryFlags = MapFlags::Compatible | MapFlags::Chosen;
        map.readInfoXml();
    }
    ScopedPageCache pageCache;
    MapFile map;
    InfoSource source;
};

TEST_F(MapInfoTest, TheDemoMapShowsItsOwnPiecesAndNoCameraBlockWithoutCameras) {
    const std::string text = MapInfoDialog::buildText(map, source);
    for (const char* part :
         {"<br><b>Product</b><br><br>", "<mrac>ZQ-EUR-LIE-OSM-2013.08</mrac>",
          "Version <mrac>2.18</mrac><br><br><mrac>20130803 19:00:02</mrac>", "Liechtenstein<br><br>"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    // Holds for a demo map with or without information of its own: the heading must appear exactly
    // when there is some.
    EXPECT_EQ(map.info().present, text.find("<b>About</b>") != std::string::npos);
    EXPECT_EQ(text.find("POI groups"), std::string::npos) << "the POI group list's title is no heading here";
    EXPECT_EQ(text.find("Speed cameras"), std::string::npos) << "no cameras: no block, not a zero count";
    EXPECT_EQ(text.find("Not loaded"), std::string::npos);

    source.cameras = 7;
    const std::string withCameras = MapInfoDialog::buildText(map, source);
    EXPECT_NE(withCameras.find("<mrac>7 </mrac>Speed cameras<br><br><mrac>2026-12-14</mrac>"), std::string::npos);
}

// "8 - Liechtenstein 2013" has 22 characters: the first piece is its first 4, the second starts at
// position 7, and the "Lie" between them is not shown. At 18 characters there is no version line.
TEST_F(MapInfoTest, TheThreeDVersionIsSplitOnlyWhenLongerThanEighteenCharacters) {
    source.objectsPath = map.path();
    source.objects.loaded = true;
    source.objects.versionOk = true;
    source.objects.name = "Vaduz landmarks";
    source.objects.objectCount = 12;
    struct Case {
        const char* version;
        const char* versionLine;  // null: none
    };
    const Case cases[] = {
        {"8 - Liechtenstein1", nullptr},  // exactly 18
        {"8 - Liechtenstein 2013", "Version <mrac>8 - </mrac><br><br><mrac>chtenstein 2013</mrac>"},
    };
    for (const Case& c : cases) {
        source.objects.versionText = c.version;
        const std::string text = MapInfoDialog::buildText(map, source);
        EXPECT_NE(text.find("<b>3D objects</b><br><br>"), std::string::npos);
        EXPECT_NE(text.find("12 3D objects<br><br>Vaduz landmarks<br><br>"), std::string::npos);
        // Searched together with the 8, because the map's own line, version 2.18, begins with the
        // same word.
        if (c.versionLine == nullptr) {
            EXPECT_EQ(text.find("Version <mrac>8"), std::string::npos) << c.version;
        } else {
            EXPECT_NE(text.find(c.versionLine), std::string::npos) << text;
        }
    }
    source.objects.loaded = false;
    source.objects.versionOk = false;
    EXPECT_NE(MapInfoDialog::buildText(map, source).find("<font color='#FF0000'>Not loaded</font>"), std::string::npos);
}

TEST_F(MapInfoTest, LongTextsAreCutNotOverflowed) {
    test::TempDir dir;
    mapwriter::MapWriter writer;
    writer.header().countries = {123};
    writer.header().description = "Long";
    // Each round adds 9 bytes, so the loop stops after 1112 rounds with 10008 bytes.
    std::string about;
    while (about.size() < 10000) about += "Vaduz \xC3\xA4 ";  // two-byte characters on the way
    writer.addSection(kSectionMapInfo, std::vector<uint8_t>{});
    const std::string xml = "<mapinfo><about><![CDATA[" + about + "]]></about></mapinfo>";
    writer.setSectionBody(0, std::vector<uint8_t>(xml.begin(), xml.end()));
    std::string error;
    const std::string path = dir.file("long.map");
    ASSERT_TRUE(writer.finish(path, &error)) << error;
    MapFile longMap;
    ASSERT_TRUE(longMap.open(path)) << longMap.lastError();
    longMap.readInfoXml();
    ASSERT_TRUE(longMap.info().present);
    // The reader delivers the whole text, so whatever is missing further down was cut by the
    // dialog.
    ASSERT_EQ(longMap.info().aboutText, about);
    const std::string text = MapInfoDialog::buildText(longMap, source);
    EXPECT_LE(text.size(), MapInfoDialog::kMaxTextBytes);
    // 1000 bytes are 111 rounds of 9 and the V of the next, so this piece itself ends between two
    // characters.
    EXPECT_NE(text.find(about.substr(0, 1000)), std::string::npos) << "the text begins as the map has it";
    EXPECT_EQ(text.find(about), std::string::npos) << "and is cut";
    EXPECT_NE(text.find("...<br><br>"), std::string::npos);
    // Every cut lies between characters.
    for (size_t i = 0; i + 3 < text.size(); ++i) {
        // 0xC3 is the first byte of the two-byte character; standing right before the dots, it
        // would have lost its second.
        if (text.compare(i, 3, "...") == 0 && i > 0) {
            EXPECT_NE(static_cast<unsigned char>(text[i - 1]), 0xC3u) << "a character was split";
        }
    }
    // The limit counts bytes and includes the dots: of 5 bytes they take 3, and the other 2 hold
    // one two-byte character. A text exactly as long as the limit stays whole.
    EXPECT_EQ(MapInfoDialog::cut("\xC3\xA4\xC3\xA4\xC3\xA4", 5), "\xC3\xA4...");
    EXPECT_EQ(MapInfoDialog::cut("abc", 3), "abc");

    test::TestScreen screen{480, 272};
    auto* dialog = new MapInfoDialog(longMap, source);
    screen.show(dialog);
    screen.flush();
    EXPECT_EQ(dialog->headerBar.title(), "Map information");
    EXPECT_EQ(dialog->text(), text);
}

}  // namespace
}  // namespace korvel
