/*
 * Builds the surroundings for the list tests: a small image archive written to a temporary
 * directory, a cache reading from it and installed globally, and a screen whose icon size gives
 * the standard row height. Tests then create items with rows and hand them to a list, which keeps
 * a pointer to the fixture's vector.
 */
#include "ListFixture.h"

#include "archive/ZbiWriter.h"
#include "graphics/ImageFixtures.h"  // tests/graphics
#include "graphics/canvas/RasterCanvas.h"
#include "ui/lists/GenericRowRenderer.h"
#include "ui/theme/UIScheme.h"

namespace korvel::test {

namespace {
class TallRow : public GenericRowRenderer {
public:
    TallRow(RowItem* item, int height) : GenericRowRenderer(item), height_(height) {}
    int bindItem(RasterCanvas& canvas, int width, int standard) override {
        // The base call still binds the texts and images. Only its height is replaced, in the
        // field and the return value alike.
        GenericRowRenderer::bindItem(canvas, width, standard);
        return rowHeight = height_;
    }

private:
    int height_;
};

// A square RGBA picture of one colour.
std::vector<uint8_t> square(int size, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> samples;
    for (int i = 0; i < size * size; ++i) samples.insert(samples.end(), {r, g, b, 255});
    return encodePng(png(size, size, 6, 8, samples));
}
}  // namespace

UIRow* TallItem::createRow() {
    return new TallRow(this, height_);
}

ListTest::ListTest() {
    std::vector<tools::ZbiEntrySpec> entries;
    for (const char* name : {"24/icon", "24/wheel", "24/telescope", "24/lock", "24/warning", "24/loudspeaker_run",
                             "24/checked", "favorites/24/icon"}) {
        entries.push_back({name, square(24, 200, 40, 40)});
    }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::buildZbi(entries, tools::ZbiInfoSpec{}, bytes, error)) << error;
    EXPECT_TRUE(images.open(writeFile(dir.file("images.zbi"), bytes))) << images.lastError();
    cache.setImagesArchive(&images);
    // The global pointer refers to a fixture member, so the destructor has to clear it.
    setGlobalImageCache(&cache);
    UIScheme::current().readDpi(&screen.canvas(), nullptr);
    rowHeight = screen.canvas().iconSize;
}

ListTest::~ListTest() {
    // Dialogs go first, while the cache their rows draw images from is still installed.
    screen.destroyAll();
    setGlobalImageCache(nullptr);
}

std::vector<ListItem*>* ListTest::rows(int n) {
    // Numbering restarts at "Row 0" on each call, but the items are added behind the earlier ones.
    for (int i = 0; i < n; ++i) {
        auto item = std::make_unique<RowItem>();
        item->setText(("Row " + std::to_string(i)).c_str());
        // The plain pointer stays valid when owned grows, since only the unique_ptr moves.
        items.push_back(item.get());
        owned.push_back(std::move(item));
    }
    return &items;
}

ListDialog* ListTest::showList(std::vector<ListItem*>* list_) {
    list = new ListDialog;
    list->pane.container().setItems(list_, 0);
    screen.show(list);
    screen.flush();
    return list;
}

}  // namespace korvel::test
