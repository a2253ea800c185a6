// Item records and the rows that show them: layout, hit codes, images and
// their release.
#include "ListFixture.h"
#include "fakes/FakeToolkitEnvironment.h"
#include "graphics/ImageFixtures.h"
#include "graphics/canvas/RasterCanvas.h"
#include "support/hosts/TestHosts.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/lists/GenericRowRenderer.h"
#include "ui/lists/TwoLineCaption.h"
#include "ui/lists/UITextRow.h"
#include "ui/lists/UIVoiceRow.h"

namespace korvel {
namespace {

using test::ListTest;

// A row of the item bound and laid out over (0, 0, 239, 27).
template <typename Row, typename Item>
std::unique_ptr<Row> placedRow(Item& item, RasterCanvas& canvas) {
    auto row = std::unique_ptr<Row>(static_cast<Row*>(item.createRow()));
    row->bindItem(canvas, 240, canvas.iconSize);
    row->imagesLoaded = 1;
    row->loadImages();
    row->setBounds(0, 0, 239, canvas.iconSize - 1);
    return row;
}

TEST(RowItem, IconSettersKeepTheFieldsTheRowReads) {
    RowItem item;
    auto* archive = reinterpret_cast<ZbiArchive*>(0x10);
    item.setIcon(nullptr, nullptr, archive);
    EXPECT_TRUE(item.iconName.empty());  // no name, no icon, whatever the archive
    item.setIcon("flag", nullptr, nullptr);
    EXPECT_EQ(item.iconArchive, archive);  // kept from the earlier call
    item.setSecondaryIcon(nullptr);
    EXPECT_EQ(item.secondaryIconName, "");
    EXPECT_EQ(item.enabled, 1);
    EXPECT_EQ(item.standardHeight, 1);
}

TEST_F(ListTest, GenericRowPlacesTextsBetweenItsImages) {
    RowItem item;
    item.setText("Vaduz");
    auto row = placedRow<GenericRowRenderer>(item, screen.canvas());
    // No images: the text spans left + 5 + 4 to right - 5 - 4.
    EXPECT_EQ(row->titleLabel().bounds(), (Rect{9, 0, 230, 27}));
    EXPECT_FALSE(row->extraLabel().isVisible());

    item.setIcon("icon", nullptr, nullptr);
    item.setSecondaryIcon("lock");
    row = placedRow<GenericRowRenderer>(item, screen.canvas());
    EXPECT_EQ(row->iconRect(), (Rect{5, 2, 28, 25}));
    EXPECT_EQ(row->secondaryIconRect(), (Rect{211, 2, 234, 25}));
    EXPECT_EQ(row->titleLabel().bounds().left, 34);
    EXPECT_EQ(row->titleLabel().bounds().right, 206);

    // Right to left: the icon at the right, the secondary image at the left.
    test::FakeToolkitEnvironment host;
    host.rtl = true;
    setToolkitEnvironment(&host);
    row->setBounds(0, 0, 239, 27);
    setToolkitEnvironment(&test::testHosts().environment);
    EXPECT_EQ(row->iconRect(), (Rect{211, 2, 234, 25}));
    EXPECT_EQ(row->secondaryIconRect(), (Rect{5, 2, 28, 25}));
    row->select();
    PointerEvent tap;
    tap.x = 10;
    tap.y = 10;
    EXPECT_EQ(row->hitTest(kPointerRelease, tap), 11);  // the secondary image, now at the left
}

TEST_F(ListTest, GenericRowTextSizesFollowTheIconSize) {
    screen.canvas().iconStep = 32;
    RowItem item;
    item.setText("Title");
    auto row = placedRow<GenericRowRenderer>(item, screen.canvas());
    EXPECT_EQ(row->titleLabel().fontSize, 16);
    item.setExtraText("second line");
    row->setBounds(0, 0, 239, 27);
    EXPECT_EQ(row->titleLabel().fontSize, 14);
    EXPECT_EQ(row->extraLabel().fontSize, 11);
    EXPECT_TRUE(row->extraLabel().isVisible());
    item.setExtraText(nullptr);
    row->setBounds(0, 0, 239, 27);  // the next layout hides the second line
    EXPECT_FALSE(row->extraLabel().isVisible());
}

TEST_F(ListTest, GenericRowHitCodesAndNumbers) {
    RowItem item;
    item.setSecondaryIcon("lock");
    item.showNumber = 1;
    item.number = 3;
    auto row = placedRow<GenericRowRenderer>(item, screen.canvas());
    EXPECT_FALSE(row->numberShown());  // a number needs an icon
    PointerEvent onImage;
    onImage.x = 220;
    onImage.y = 10;
    PointerEvent elsewhere;
    elsewhere.x = 100;
    elsewhere.y = 10;
    EXPECT_EQ(row->hitTest(kPointerRelease, onImage), 0);  // not selected
    row->select();
    EXPECT_EQ(row->hitTest(kPointerRelease, onImage), 11);
    EXPECT_EQ(row->hitTest(kPointerRelease, elsewhere), 1);

    item.setIcon("icon", nullptr, nullptr);
    row = placedRow<GenericRowRenderer>(item, screen.canvas());
    EXPECT_TRUE(row->numberShown());
    EXPECT_EQ(row->numberLabel().text(), std::optional<std::string>("3"));
    EXPECT_GT(row->iconRect().left, 5);  // moved behind the number
}

TEST_F(ListTest, TextRowStateIconAndHitCodes) {
    TextRowItem item;
    item.iconName = "icon";
    item.wheel = 1;
    item.telescope = 1;
    auto fresh = std::unique_ptr<UITextRow>(static_cast<UITextRow*>(item.createRow()));
    EXPECT_EQ(fresh->iconSize(), 24);  // before the first bind
    fresh->loadImages();
    fresh->setBounds(0, 0, 239, 27);
    EXPECT_EQ(fresh->iconRect().top, -12);  // centred on a row height of 0
    auto row = placedRow<UITextRow>(item, screen.canvas());
    ASSERT_TRUE(row->stateIcon());
    EXPECT_TRUE(cache.contains("24/wheel"));
    EXPECT_FALSE(cache.contains("24/telescope"));  // wheel wins
    PointerEvent onState;
    onState.x = 220;
    onState.y = 10;
    EXPECT_EQ(row->hitTest(kPointerRelease, onState), 0);
    row->select();
    EXPECT_EQ(row->hitTest(kPointerRelease, onState), 11);
}

TEST_F(ListTest, VoiceRowChoosesItsImagesAndGivesThemBack) {
    struct Case {
        uint8_t installed, warning;
        const char* secondary;
    } cases[] = {{0, 1, "lock"}, {0, 0, "lock"}, {1, 1, "warning"}, {1, 0, "loudspeaker_run"}};
    for (const Case& c : cases) {
        VoiceRowItem item;
        item.displayName = "Anna";
        item.synthesized = 1;
        item.installed = c.installed;
        item.warning = c.warning;
        auto row = placedRow<UIVoiceRow>(item, screen.canvas());
        EXPECT_EQ(item.secondaryIconName, c.secondary);
        EXPECT_EQ(item.extraText, "TTS");
        EXPECT_EQ(item.text, "Anna");
        EXPECT_TRUE(row->secondaryIcon());
        // The row gives its images back like every other row.
        row->releaseImages();
        EXPECT_FALSE(row->secondaryIcon());
        const uint64_t before = cache.pixelBytes();
        cache.purge();
        EXPECT_LT(cache.pixelBytes(), before) << c.secondary;  // nothing held any more
    }
}

TEST_F(ListTest, AnEvictedOwnPictureIsLoadedAgain) {
    const std::string photo =
        test::writeFile(dir.file("photo.png"), test::encodePng(test::png(2, 2, 2, 8, std::vector<uint8_t>(12, 90))));
    RowItem item;
    item.setText("photo");
    item.tag = 3;
    item.imagePath = photo;
    item.imageState = ImageState::ToLoad;
    std::vector<ListItem*> one{&item};
    showList(&one);
    container().lazyImages = true;
    container().relayout();
    container().imageStep();  // asks the cache
    EXPECT_EQ(item.imageState, ImageState::Loaded);
    container().imageStep();  // the row takes it
    auto* row = static_cast<GenericRowRenderer*>(container().rowAt(0));
    ASSERT_TRUE(row->ownIconLoaded());

    // The cache lets the picture go: the row asks for it again instead of
    // forgetting that the item has one.
    row->releaseImages();
    cache.purge();
    EXPECT_FALSE(cache.contains(photo));
    container().relayout();
    EXPECT_EQ(item.tag, 3);
    EXPECT_EQ(item.imageState, ImageState::ToLoad);
    for (int i = 0; i < 3; ++i) container().imageStep();
    row = static_cast<GenericRowRenderer*>(container().rowAt(0));
    EXPECT_TRUE(row->ownIconLoaded());
}

TEST(TwoLineCaption, TheWidgetShowsBothLinesAndFollowsTheirChanges) {
    TwoLineCaption caption;
    EXPECT_EQ(caption.marks[0], -1);
    caption.first.setText("Vaduz");
    caption.second.setText("Liechtenstein");
    ImageWidget widget;
    widget.setCaption(caption);
    EXPECT_EQ(widget.firstLine.text(), std::optional<std::string>("Vaduz"));
    EXPECT_EQ(widget.secondLine.text(), std::optional<std::string>("Liechtenstein"));
    caption.first.setText("Schaan");
    caption.first.notifyMembers();
    EXPECT_EQ(widget.firstLine.text(), std::optional<std::string>("Schaan"));
}

}  // namespace
}  // namespace korvel
