/*
 * Walks the icon list of the source tree and checks the images archive of the built demo card
 * against it, so the card must have been built first. Numbers are looked up in the icon name
 * tables, and the images are loaded through an ImageCache.
 */
#include "datafile/PoiIconTable.h"
#include "datafile/ZbiArchive.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/image/Image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace korvel::test {
namespace {

// The demo card's images archive carries a rasterised icon at every icon
// size for each POI category and group of data/poi-symbols/icons.txt, the
// shadow, and the two icon name tables.
TEST(DemoCardImagesTest, EveryListedIconIsThereAtEverySize) {
    ZbiArchive archive;
    ASSERT_TRUE(archive.open(std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel/images.zbi")) << archive.lastError();
    PoiIconTable table;
    ASSERT_TRUE(table.load(archive));
    // Declared after the archive it reads from, and therefore destroyed before it.
    ImageCache cache;
    cache.setImagesArchive(&archive);

    std::ifstream list(std::string(KORVEL_SOURCE_DIR) + "/data/poi-symbols/icons.txt");
    std::string line;
    int icons = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string kind, name;
        uint32_t number = 0;
        // A line holds kind, number and name. Kinds other than category and group skip the table
        // check, but their images must exist all the same.
        fields >> kind >> number >> name;
        if (kind == "category") {
            EXPECT_STREQ(table.categoryIconName(number), name.c_str());
        } else if (kind == "group") {
            EXPECT_STREQ(table.groupIconName(number), name.c_str());
        }
        for (int size : {16, 24, 32, 48, 64, 96, 128}) {
            const std::string entry = "pois/" + std::to_string(size) + "/" + name;
            Image* image = cache.get(entry, false);
            // Ends the test at the first missing image, because the next checks dereference the
            // pointer.
            ASSERT_NE(image, nullptr) << entry;
            EXPECT_EQ(image->width, size) << entry;
            EXPECT_EQ(image->height, size) << entry;
            // PNG colour type 6 is RGB with alpha.
            EXPECT_EQ(image->pngColorType, 6u) << entry;
            // Gives back the only reference to an unpinned image, which lets the byte count reach
            // zero at the end.
            cache.release(entry);
        }
        ++icons;
    }
    // If the list could not be opened, the loop would not run at all; this minimum turns that into
    // a failure.
    EXPECT_GE(icons, 30);
    EXPECT_EQ(cache.pixelBytes(), 0u);
}

}  // namespace
}  // namespace korvel::test
