// Set-up shared by the tests of the content rows: a screen with fonts, a
// host whose layout direction a test sets, an images archive with the
// icons the rows ask for, and binding a row the way the list does.
#pragma once

#include "../UiFixtures.h"
#include "../text/TextScreen.h"
#include "support/hosts/TestHosts.h"
#include "ui/PointerEvent.h"
#include "ui/UIDialog.h"
#include "ui/lists/ListItem.h"
#include "ui/lists/UIRow.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel::test {

struct ContentRowsTest : ::testing::Test {
    static constexpr int kWidth = 240;
    static constexpr int kStandard = 40;

    ContentRowsTest() {
        setToolkitEnvironment(&host);
        setGlobalImageCache(&cache);
        screen.canvas().iconStep = 32;
        std::vector<tools::ZbiEntrySpec> entries = {
            {"64/information", squarePng(64)}, {"32/checked", squarePng(32)}, {"32/store", squarePng(30)},
            {"generic_32", squarePng(28)},     {"shop", squarePng(20)},
        };
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(tools::buildZbi(entries, tools::ZbiInfoSpec{}, bytes, error)) << error;
        EXPECT_TRUE(archive.open(writeFile(dir.file("images.zbi"), bytes))) << archive.lastError();
        cache.setImagesArchive(&archive);
    }
    ~ContentRowsTest() override {
        setToolkitEnvironment(&test::testHosts().environment);
        cache.purge();
        setGlobalImageCache(nullptr);
        LanguageTable::global().clear();
    }

    // Creates the item's row, binds it for a list of kWidth, loads its
    // images and lays it out at the top, as the list container does.
    template <typename Row>
    std::unique_ptr<Row> bind(ListItem& item, int standardHeight = kStandard) {
        std::unique_ptr<Row> row(static_cast<Row*>(item.createRow()));
        const int h = row->bindItem(screen.canvas(), kWidth, standardHeight);
        row->imagesLoaded = 1;
        row->loadImages();
        row->setBounds(0, 0, kWidth - 1, h - 1);
        return row;
    }
    // The list's next image pass on a row that asked for another try.
    static void retryImages(UIRow& row) {
        row.imagesLoaded = 0;
        row.releaseImages();
        row.imagesLoaded = 1;
        row.loadImages();
    }
    static PointerEvent at(int x, int y) {
        PointerEvent event;
        event.x = x;
        event.y = y;
        return event;
    }
    // Paints the row over a wiped frame and answers the frame.
    std::vector<uint16_t> paint(UIRow& row) {
        screen.wipe(0x1234);
        RasterCanvas& canvas = screen.canvas();
        canvas.setClipRect(ClipRect{0, 0, canvas.width(), canvas.height()});
        row.setFlag(kFlagDirty, true);
        row.paintBackground(canvas);
        row.paint(canvas);
        return screen.pixels;
    }

    FakeToolkitEnvironment host;
    TempDir dir;
    ZbiArchive archive;
    ImageCache cache;
    TextScreen screen{kWidth, 320};
};

}  // namespace korvel::test
