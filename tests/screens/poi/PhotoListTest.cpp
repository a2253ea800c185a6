// The photo list of a place: fitting photos to their cells, the grid row's
// cells, reading photos from the map's photo section with its bounds and
// caps, the grid and single-photo dialogs over a real map file, and the
// detail screen's picture and its way to the photos.
#include "datafile/MapFormat.h"
#include "datafile/PageCache.h"
#include "favourites/FavouriteRecord.h"
#include "graphics/image/Image.h"
#include "map/MapWriter.h"
#include "mapdata/MapFile.h"
#include "screens/poi/PhotoGalleryItem.h"
#include "screens/poi/PoiDetailDialog.h"
#include "screens/poi/PoiDetailRowItem.h"
#include "screens/poi/PoiDetailRowRenderer.h"
#include "screens/poi/PoiPhotoSection.h"
#include "screens/poi/TitledListDialog.h"
#include "support/hosts/TestHosts.h"
#include "ui/KeyCodes.h"
#include "ui/UiFixtures.h"

#include <algorithm>
#include <memory>
#include <tuple>

namespace korvel {
namespace {

using test::encodeJpeg;
using test::jpeg;

// Follows photos of a place from the bytes in a map file to the pictures a dialog shows. The first
// tests take the parts alone: scaling, shared ownership, cell layout and the checks on section
// offsets. The fixture then writes a real map with a photo section and opens it, and a record
// lists offsets into that section. Each loadNextPhoto() call deals with one photo, so a test calls
// it once per slot before it looks at the pictures. The grid and the single-photo view share
// pictures through shared pointers.
std::shared_ptr<Image> solid(int w, int h) {
    auto image = std::make_shared<Image>();
    image->allocate({w, h}, true, true);
    return image;
}

// Shrinking uses the smaller of the two side ratios for both sides and does not enlarge: 800 x 600
// in a 200 x 200 cell gives 200/800 = 0.25 and so 200 x 150. Filling takes the cell's size and
// ignores the photo's proportions.
TEST(PhotoGalleryItem, PhotosShrinkToTheirCellOrFillIt) {
    struct Case {
        uint8_t mode;
        int w, h;
        int fitW, fitH;
    };
    const Case cases[] = {
        {PhotoGalleryItem::kShrinkToFit, 800, 600, 200, 150}, {PhotoGalleryItem::kShrinkToFit, 600, 800, 150, 200},
        {PhotoGalleryItem::kShrinkToFit, 120, 90, 120, 90},  // smaller than the cell: its own size
        {PhotoGalleryItem::kShrinkToFit, 400, 150, 200, 75},  {PhotoGalleryItem::kShrinkToFit, 400, 200, 200, 100},
        {PhotoGalleryItem::kFillCell, 800, 600, 200, 200},
    };
    for (const Case& c : cases) {
        PhotoGalleryItem item;
        item.cellWidth = item.cellHeight = 200;
        item.scaleMode = c.mode;
        int w = 0, h = 0;
        item.fittedSize(c.w, c.h, w, h);
        EXPECT_EQ(w, c.fitW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.fitH) << c.w << "x" << c.h;
    }
    // This item keeps its default scale mode, which the result shows to be shrinking. addPhoto()
    // takes the photo over and stores it already scaled, not at its full size.
    PhotoGalleryItem item;
    item.cellWidth = item.cellHeight = 200;
    auto photo = std::make_unique<Image>();
    photo->allocate({800, 600}, true, true);
    item.addPhoto(std::move(photo));
    ASSERT_EQ(item.pictures.size(), 1u);
    EXPECT_EQ(item.pictures[0]->width, 200);
    EXPECT_EQ(item.pictures[0]->height, 150);
}

TEST(PhotoGalleryItem, ABorrowedFirstPhotoOutlivesTheItemAndGivesWayToTheOwnOne) {
    std::shared_ptr<Image> grids = solid(40, 30);
    PhotoGalleryItem item;
    item.addFirstImage(grids);
    // An item that holds a picture ignores this call, so the borrowed one stays in place.
    item.addFirstImage(solid(5, 5));  // only into an empty item
    ASSERT_EQ(item.pictures.size(), 1u);
    EXPECT_TRUE(item.firstBorrowed);
    // The item's own photo replaces the borrowed one instead of being appended, so the count stays
    // at one.
    item.addImage(solid(20, 10));
    ASSERT_EQ(item.pictures.size(), 1u);
    EXPECT_EQ(item.pictures[0]->width, 20);
    EXPECT_FALSE(item.firstBorrowed);
    // A count of one means that only the local pointer is left: the item dropped its share without
    // destroying the picture.
    EXPECT_EQ(grids.use_count(), 1) << "the grid's picture is neither freed nor kept";
}

TEST(PhotoGalleryRow, CellsFollowTheGridAndAreRebuiltOnEveryLayout) {
    test::TestScreen screen{240, 320};
    PhotoGalleryItem item;
    // Lower than the standard height of 40 passed to bindItem(), which therefore wins.
    item.rowHeight = 20;
    std::unique_ptr<UIRow> row(item.createRow());
    EXPECT_EQ(row->bindItem(screen.canvas(), 240, 40), 40) << "a low row height takes the standard one";
    // Bounds are inclusive, so this is 240 x 300. Three cells and four gaps of 6 fill it: 3 x 72 +
    // 24 = 240 across and 3 x 92 + 24 = 300 down. Cells appended on each layout would number 27
    // after three rounds.
    for (int layout = 0; layout < 3; ++layout) row->setBounds(0, 0, 239, 299);
    ASSERT_EQ(item.cells.size(), 9u);
    EXPECT_EQ(item.cellWidth, 72);
    EXPECT_EQ(item.cellHeight, 92);
    EXPECT_EQ(item.cells[0], (Rect{6, 6, 78, 98}));
    // The middle cell lies one step of 72 + 6 and 92 + 6 from the first: left 6 + 78 = 84, top 6 +
    // 98 = 104.
    EXPECT_EQ(item.cells[4], (Rect{84, 104, 156, 196}));
}

TEST(PoiPhotoSection, OffsetsOutsideTheSectionAndOversizedPhotosAreRefused) {
    // The window is the number of bytes from the offset to the section's end, capped at
    // kMaxPoiPhotoBytes. An offset equal to the size already leaves nothing, and one beyond it
    // must not wrap around to a huge length.
    EXPECT_EQ(poiPhotoWindow(100, 99), 1u);
    EXPECT_EQ(poiPhotoWindow(100, 100), 0u);
    EXPECT_EQ(poiPhotoWindow(0xFFFFFFFF, 0), kMaxPoiPhotoBytes);

    // Eight zero bytes put the photo at offset 8, so that offset 0 is inside the section but holds
    // no photo.
    std::vector<uint8_t> section(8, 0);
    const std::vector<uint8_t> small = encodeJpeg(jpeg(16, 12, 3, false));
    section.insert(section.end(), small.begin(), small.end());
    Image image;
    EXPECT_TRUE(decodePoiPhoto(section.data(), section.size(), 8, image));
    EXPECT_EQ(image.width, 16);
    EXPECT_FALSE(decodePoiPhoto(section.data(), section.size(), uint32_t(section.size()), image));
    EXPECT_FALSE(decodePoiPhoto(section.data(), section.size(), 0, image)) << "not a JPEG there";
    // A truncated stream decodes no further than the section's end.
    EXPECT_FALSE(decodePoiPhoto(section.data(), 20, 8, image));

    // Only the width exceeds the limit. The file is whole and starts at offset 0, so the refusal
    // comes from its dimensions.
    const std::vector<uint8_t> wide = encodeJpeg(jpeg(kMaxPoiPhotoSide + 8, 8, 1, false));
    EXPECT_FALSE(decodePoiPhoto(wide.data(), wide.size(), 0, image));
}

// A map whose photo section holds three photos (800 x 600, 64 x 48 and
// 48 x 64) after a few padding bytes, and a record listing them with an
// empty slot and an offset past the section.
struct PhotoDialogTest : test::UiTest {
    // Builds the map in memory, writes it to a file and opens that, so the dialogs read through
    // the ordinary map code. A failed ASSERT here ends SetUp and keeps the test body from running.
    void SetUp() override {
        test::UiTest::SetUp();
        mapwriter::MapWriter writer;
        auto& h = writer.header();
        h.description = "Photos";
        h.packageCode = "P1";
        h.releaseText = "1";
        h.isoCode = "LIE";
        h.countries = {423};
        h.overviewGrid = GridDescriptor::make(0, 0, 100, 100, 2, 2, 0);
        h.detailGrid = GridDescriptor::make(0, 0, 10, 10, 20, 20, 0);
        // The padding keeps the first photo away from offset 0, which the record below uses for an
        // empty slot.
        std::vector<uint8_t> section(4, 0);
        std::vector<uint32_t> offsets;
        for (auto [w, hgt] : {std::pair{800, 600}, std::pair{64, 48}, std::pair{48, 64}}) {
            // Taken before the bytes are appended, so it is where this photo begins.
            offsets.push_back(uint32_t(section.size()));
            const std::vector<uint8_t> bytes = encodeJpeg(jpeg(w, hgt, 3, false));
            section.insert(section.end(), bytes.begin(), bytes.end());
        }
        writer.addSection(kSectionPoiPhotos, section);
        std::vector<uint8_t> image;
        std::string error;
        ASSERT_TRUE(writer.build(image, &error)) << error;
        const std::string path = dir.file("photos.map");
        ASSERT_TRUE(mapwriter::writeFileBytes(path, image));
        ASSERT_TRUE(map.open(path)) << map.lastError();
        record.mapFile = &map;
        // Slots in order: 800 x 600, empty, 64 x 48, ten bytes past the end, 48 x 64. The tests
        // rely on slots 1 and 3 being unreadable.
        record.photoOffsets = {offsets[0], 0, offsets[1], uint32_t(section.size()) + 10, offsets[2]};
        // Counts slots, not readable photos.
        record.photoCount = 5;
        record.thumbnailOffset = offsets[1];
        loadTexts({{TitledListDialog::kPhotosText, "Photos"}});
    }
    // The dialogs hold pointers to the record, which points to the map, so they must go before the
    // fixture's members do.
    void TearDown() override {
        screen.destroyAll();
        test::UiTest::TearDown();
    }
    PoiContext context() { return {test::testHosts().poi, test::testHosts().favourites, screen}; }
    TitledListDialog* showGrid() {
        auto* grid = new TitledListDialog(screen, "Vaduz Castle", 0, &record, TitledListDialog::kGridView, 0, nullptr);
        screen.show(grid);
        // One call per slot, unreadable ones included; fewer calls would leave later slots without
        // an entry.
        for (int i = 0; i < record.photoCount; ++i) grid->loadNextPhoto();
        return grid;
    }
    // Press and release at the same point, which the dialog takes as a tap.
    void release(UIPoint at) {
        screen.onPointerDown(at, true);
        screen.onPointerRelease(at, true);
    }

    // Declared before the map and thus destroyed after it.
    ScopedPageCache pageCache;
    MapFile map;
    PoiPhotoRecord record;
    test::TestScreen screen{240, 320};
};

TEST_F(PhotoDialogTest, TheGridReadsEveryPhotoIntoItsOwnCellAndLeavesBadOnesEmpty) {
    TitledListDialog* grid = showGrid();
    EXPECT_EQ(grid->headerBar.title(), "Vaduz Castle - Photos");
    const PhotoGalleryItem& item = grid->photoItem();
    ASSERT_EQ(item.cells.size(), 9u);
    ASSERT_EQ(item.pictures.size(), 5u);
    ASSERT_NE(item.pictures[0], nullptr);
    int w = 0, h = 0;
    // The cell size depends on how the dialog lays out this screen, so the expected size is asked
    // of the item instead of being written down.
    item.fittedSize(800, 600, w, h);
    EXPECT_EQ(item.pictures[0]->width, w);
    EXPECT_EQ(item.pictures[0]->height, h);
    // A slot that cannot be read gets a null entry, which keeps the index of a picture equal to
    // that of its cell and its offset.
    EXPECT_EQ(item.pictures[1], nullptr) << "an empty slot";
    EXPECT_EQ(item.pictures[2]->width, 64);
    EXPECT_EQ(item.pictures[3], nullptr) << "an offset past the section";
    EXPECT_EQ(item.pictures[4]->height, 64);
    grid->loadNextPhoto();
    EXPECT_EQ(item.pictures.size(), 5u) << "nothing is read past the count";
}

TEST_F(PhotoDialogTest, TapsOpenTheTappedPhotoOrTheFirstButNeverOneThatIsMissing) {
    TitledListDialog* grid = showGrid();
    const PhotoGalleryItem& item = grid->photoItem();
    const Rect cell2 = item.cells[2];
    release({(cell2.left + cell2.right) / 2, (cell2.top + cell2.bottom) / 2});
    auto* single = dynamic_cast<TitledListDialog*>(screen.top());
    ASSERT_NE(single, grid);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->view(), TitledListDialog::kSinglePhotoView);
    EXPECT_EQ(single->currentPhoto(), 2);
    // Both dialogs hold the same Image, not equal copies.
    EXPECT_EQ(single->photoItem().pictures[0], item.pictures[2]) << "shown at once, before its own read";
    screen.close(single, false);
    // Without this the closed view could still be on the stack when the next tap comes.
    screen.purgePending();

    // The gap between two cells belongs to no cell: the first photo opens.
    const Rect cell0 = item.cells[0];
    release({cell0.right + 1, cell0.top + 2});
    single = dynamic_cast<TitledListDialog*>(screen.top());
    ASSERT_NE(single, grid);
    EXPECT_EQ(single->currentPhoto(), 0);
    screen.close(single, false);
    screen.purgePending();

    // Cell 1 has no photo and cells past the count have none either.
    for (int cell : {1, 7}) {
        const Rect c = item.cells[size_t(cell)];
        release({(c.left + c.right) / 2, (c.top + c.bottom) / 2});
        EXPECT_EQ(screen.top(), grid) << cell;
    }
}

TEST_F(PhotoDialogTest, TheSinglePhotoViewStepsWithWrapAroundAndKeepsTheGridsPhoto) {
    TitledListDialog* grid = showGrid();
    std::shared_ptr<Image> shown = grid->photoItem().pictures[4];
    // Opens on the last slot with the grid's picture as the borrowed first image, so nothing has
    // to be read yet.
    auto* single =
        new TitledListDialog(screen, "Vaduz Castle", 0, &record, TitledListDialog::kSinglePhotoView, 4, shown);
    screen.show(single);
    // The grid lays out again meanwhile and drops its photos.
    grid->layout(screen.screenRect(), screen.canvas());
    EXPECT_TRUE(grid->photoItem().pictures.empty());
    ASSERT_EQ(single->photoItem().pictures.size(), 1u);
    EXPECT_EQ(single->photoItem().pictures[0]->height, 64) << "the borrowed photo is still alive";

    // Soft2 steps forward and Soft1 back, both modulo the count of five: 4 goes to 0, and 0 goes
    // to 4.
    single->handleCommand(ENKey_Soft2);
    EXPECT_EQ(single->currentPhoto(), 0) << "next on the last photo shows the first";
    // Stepping changes only the index; the photo for it comes with this call.
    single->loadNextPhoto();
    ASSERT_EQ(single->photoItem().pictures.size(), 1u);
    EXPECT_NE(single->photoItem().pictures[0], nullptr);
    single->handleCommand(ENKey_Soft1);
    EXPECT_EQ(single->currentPhoto(), 4);
    single->handleCommand(ENKey_Soft1);
    EXPECT_EQ(single->currentPhoto(), 3);
    single->loadNextPhoto();
    // Unlike the grid, which needs a null entry to keep its cells in line, the single view holds
    // no entry at all.
    EXPECT_TRUE(single->photoItem().pictures.empty()) << "a photo that cannot be read leaves the view empty";
    single->handleCommand(ENKey_Ok);
    screen.purgePending();
    EXPECT_EQ(screen.top(), grid);
}

TEST_F(PhotoDialogTest, TheDetailItemReadsTheThumbnailOnlyWhenTheRecordNamesOne) {
    PoiDetailRowItem item(&record, &map);
    EXPECT_TRUE(item.thumbnailLoaded);
    EXPECT_EQ(item.thumbnail.width, 64);
    // A negative offset means that the record names no thumbnail. The item reads in its
    // constructor, so each change of the record needs a new item.
    record.thumbnailOffset = -1;
    EXPECT_FALSE(PoiDetailRowItem(&record, &map).thumbnailLoaded);
    // The field has 64 bits while section offsets have 32; a value this large must be refused, not
    // cut down.
    record.thumbnailOffset = 1LL << 40;
    EXPECT_FALSE(PoiDetailRowItem(&record, &map).thumbnailLoaded);
}

// A map POI's picture stands in its detail row, shrunk to a narrow row;
// its photos are the screen's further details, offered only when it has
// some, which the photo list reads from the map.
TEST_F(PhotoDialogTest, TheDetailsShowTheMapPoisPictureAndOpenItsPhotos) {
    auto place = std::make_unique<FavouriteRecord>(kFavouriteMapPoi);
    place->name = "Vaduz Castle";
    // The 64-pixel picture keeps its size, the 800-pixel one shrinks to 230 in a row of 240, and
    // -1 shows none.
    for (auto [picture, rowWidth, shownWidth] :
         {std::tuple{record.thumbnailOffset, 240, 64}, std::tuple{int64_t(record.photoOffsets[0]), 240, 230},
          std::tuple{int64_t(-1), 240, 0}}) {
        place->picture = picture;
        PoiDetailRowItem item(place.get(), &map, test::testHosts().favourites);
        PoiDetailRowRenderer row(&item);
        const int height = row.bindItem(screen.canvas(), rowWidth, 48);
        row.setBounds(0, 0, rowWidth - 1, height - 1);
        const Rect& box = row.pictureBox();
        // The box is inclusive, hence the + 1. An empty box is counted as 0, since the formula
        // does not hold for it.
        EXPECT_EQ(box.isEmpty() ? 0 : box.right - box.left + 1, shownWidth) << picture;
        EXPECT_LE(box.bottom, height - 1) << "the row makes room for it";
    }

    // Built without photo offsets, so the entry for further details must be missing.
    const std::vector<PoiDetailDialog::Entry> plain =
        PoiDetailDialog(context(), 0, std::make_unique<FavouriteRecord>(kFavouriteMapPoi), 65535, &map).menuEntries();
    EXPECT_EQ(std::count(plain.begin(), plain.end(), PoiDetailDialog::kMoreDetails), 0);
    // The dialog takes the place over, so the local pointer is null from here on.
    auto* details = new PoiDetailDialog(context(), 0, std::move(place), 65535, &map, record.photoOffsets);
    screen.show(details);
    EXPECT_EQ(details->menuEntries().back(), PoiDetailDialog::kMoreDetails);
    details->onPaneMenuPick(PoiDetailDialog::kMoreDetails);
    auto* grid = dynamic_cast<TitledListDialog*>(screen.top());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->view(), TitledListDialog::kGridView);
    EXPECT_EQ(grid->headerBar.title(), "Vaduz Castle - Photos");
    std::vector<bool> read;
    for (size_t i = 0; i < record.photoOffsets.size(); ++i) {
        grid->loadNextPhoto();
        // Each call appends one entry, null if the read failed, so the last entry tells how this
        // slot went.
        read.push_back(grid->photoItem().pictures.back() != nullptr);
    }
    EXPECT_EQ(read, (std::vector<bool>{true, false, true, false, true}));
}

}  // namespace
}  // namespace korvel
