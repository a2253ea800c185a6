// The photo gallery row: its grid of cells and what it draws in them.
#include "graphics/image/Image.h"
#include "screens/poi/PhotoGalleryRow.h"
#include "ui/rows/RowsFixture.h"
#include "ui/theme/UIScheme.h"

namespace korvel::test {
namespace {

using PhotoGalleryRowTest = ContentRowsTest;

TEST_F(PhotoGalleryRowTest, ThreeByThreePageOf240By300HasCells72By92) {
    PhotoGalleryPage page;
    PhotoGalleryRow row(&page);
    row.setBounds(0, 10, 239, 309);
    // A second layout replaces the cells: a page always holds R x K of them.
    row.setBounds(0, 10, 239, 309);
    ASSERT_EQ(page.cells.size(), 9u);
    EXPECT_EQ(page.cellWidth, 72);
    EXPECT_EQ(page.cellHeight, 92);
    EXPECT_EQ(page.cells[0], (Rect{6, 16, 78, 108}));
    EXPECT_EQ(page.cells[4], (Rect{6 + 78, 16 + 98, 78 + 78, 108 + 98}));
    EXPECT_EQ(page.cells[8].right, 6 + 2 * 78 + 72);

    page.rows = 2;
    page.columns = 4;
    row.setBounds(0, 0, 239, 299);
    EXPECT_EQ(page.cells.size(), 8u);
    page.rows = 0;  // a page without rows still lays out one
    row.setBounds(0, 0, 239, 299);
    EXPECT_EQ(page.cells.size(), 4u);
}

TEST_F(PhotoGalleryRowTest, PageIsAtLeastTheStandardHeight) {
    for (const auto& [wanted, expected] : {std::pair{100, 300}, std::pair{400, 400}}) {
        PhotoGalleryPage page;
        page.rowHeight = wanted;
        PhotoGalleryRow row(&page);
        EXPECT_EQ(row.bindItem(screen.canvas(), kWidth, 300), expected);
    }
}

TEST_F(PhotoGalleryRowTest, CellsWithoutAPictureShowOnlyTheirFrame) {
    UIScheme::current().PhotosGalleryBackgroundColor = 0xFFFFFFFF;
    UIScheme::current().PhotosGalleryThumbnailBorderColor = 0xFF000000;
    PhotoGalleryPage page;
    auto picture = std::make_shared<Image>();
    picture->allocate({20, 20}, true, true);
    page.pictures = {picture, nullptr};
    PhotoGalleryRow row(&page);
    row.setBounds(0, 0, 239, 299);
    paint(row);
    UIScheme::current().applyDefaultColours();
    const Rect& first = page.cells[0];
    const Rect& second = page.cells[1];
    const int cx = (first.left + first.right) / 2, cy = (first.top + first.bottom) / 2;
    EXPECT_NE(screen.pixel(cx, cy), 0xFFFF);  // the picture
    EXPECT_EQ(screen.pixel((second.left + second.right) / 2, (second.top + second.bottom) / 2), 0xFFFF);
    EXPECT_EQ(screen.pixel(second.left, cy), 0x0000);     // the frame
    EXPECT_EQ(screen.pixel(first.left - 2, cy), 0xFFFF);  // the gap
}

}  // namespace
}  // namespace korvel::test
