/*
 * Checks how the image cache counts references, pins images and purges them when its budget is
 * crossed. The fixture writes real archives of RGBA images into a temporary folder, so the
 * expected byte totals follow from width × height × 4. An image from get() is handed back by
 * release() under the same key; an unpinned one goes with its last release, a pinned one waits for
 * a purge. Further tests cover scaled images with their listener codes, two threads on one cache,
 * the global functions and the POI icon tables.
 */
#include "archive/ZbiWriter.h"
#include "core/io/File.h"
#include "datafile/PoiIconTable.h"
#include "datafile/ZbiArchive.h"
#include "graphics/ImageFixtures.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/image/Image.h"
#include "language/LanguageTableWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

namespace korvel::test {
namespace {

// Four bytes a pixel in the file and in the cache: a 16 × 16 image counts as 1024 bytes.
std::vector<uint8_t> rgbaPng(int w, int h) {
    return encodePng(png(w, h, 6, 8, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 0x80)));
}

class Listener : public ImageCacheListener {
public:
    // Keeps the codes in order of arrival, so a test can compare the whole sequence.
    void onImageCacheEvent(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The "broken" entry exists but is no PNG, which separates a failed decode from a missing
        // name.
        archivePath = writeArchive("images.zbi", {{"icon200", rgbaPng(200, 200)},  // 160000 bytes
                                                  {"big", rgbaPng(400, 400)},      // 640000 bytes
                                                  {"huge", rgbaPng(362, 362)},     // 524176 bytes
                                                  {"small", rgbaPng(16, 16)},
                                                  {"broken", {1, 2, 3}}});
        ASSERT_TRUE(images.open(archivePath)) << images.lastError();
        cache.setImagesArchive(&images);
    }

    std::string writeArchive(const std::string& name,
                             const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
        std::vector<tools::ZbiEntrySpec> specs;
        for (const auto& [entry, bytes] : entries) specs.push_back({entry, bytes});
        std::vector<uint8_t> out;
        std::string error;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(tools::buildZbi(specs, tools::ZbiInfoSpec{}, out, error)) << error;
        return writeFile(dir.file(name), out);
    }

    TempDir dir;
    std::string archivePath;
    // Members are destroyed in reverse order, so the cache goes before the archive it points to.
    ZbiArchive images;
    ImageCache cache;
};

TEST_F(ImageCacheTest, UnpinnedImageGoesWithItsLastRelease) {
    Image* image = cache.get("icon200", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->refCount, 1u);
    EXPECT_TRUE(image->name == "icon200");
    EXPECT_EQ(cache.pixelBytes(), 160000u);
    // True means that this release removed the image. The second call below finds nothing under
    // the name and returns false.
    EXPECT_TRUE(cache.release("icon200"));
    EXPECT_EQ(cache.pixelBytes(), 0u);
    EXPECT_FALSE(cache.contains("icon200"));
    EXPECT_FALSE(cache.release("icon200"));
}

TEST_F(ImageCacheTest, SharedImageStaysUntilItsLastRelease) {
    Image* first = cache.get("icon200", false);
    Image* second = cache.get("ICON200", false);  // archive names ignore case, keys do not
    Image* again = cache.get("icon200", false);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, second);
    // Two references were taken under this key, so one release leaves the image in place with a
    // count of 1.
    EXPECT_FALSE(cache.release("icon200"));
    EXPECT_EQ(first->refCount, 1u);
    EXPECT_TRUE(cache.contains("icon200"));
}

TEST_F(ImageCacheTest, MissingAndUndecodableEntriesCacheNothing) {
    EXPECT_EQ(cache.get("absent", false), nullptr);
    EXPECT_EQ(cache.get("broken", false), nullptr);
    EXPECT_EQ(cache.pixelBytes(), 0u);
    ImageCache noArchive;
    EXPECT_EQ(noArchive.get("icon200", false), nullptr);
}

TEST_F(ImageCacheTest, PinnedImagesSurviveUntilALoadCrossesTheBudget) {
    ASSERT_NE(cache.get("icon200", true), nullptr);
    EXPECT_FALSE(cache.release("icon200"));  // pinned: kept without references
    EXPECT_TRUE(cache.contains("icon200"));
    Image* kept = cache.get("small", true);
    // The sum is 685200 bytes against a budget of 1048576.
    ASSERT_NE(cache.get("huge", false), nullptr);  // 160000 + 1024 + 524176: under the budget
    EXPECT_TRUE(cache.contains("icon200"));
    // 640000 more make 1325200. The purge drops icon200, which has no references left, but not the
    // images still in use.
    ASSERT_NE(cache.get("big", false), nullptr);  // over 1 MiB: the purge runs
    EXPECT_FALSE(cache.contains("icon200"));
    EXPECT_TRUE(cache.contains("small"));
    // Without its pin this image will now go with its last release, like any unpinned one.
    EXPECT_EQ(kept->pinned, 0);  // every survivor is unpinned
    // Images in use are kept even when the total, here 1165200 bytes, stays above the budget.
    EXPECT_EQ(cache.pixelBytes(), 1024u + 524176u + 640000u);
}

TEST_F(ImageCacheTest, ExactlyTheBudgetDoesNotPurge) {
    const std::string exact =
        writeArchive("exact.zbi", {{"a", rgbaPng(256, 256)}, {"b", rgbaPng(768, 256)}, {"c", rgbaPng(1, 1)}});
    ZbiArchive archive;
    ASSERT_TRUE(archive.open(exact));
    ImageCache local;
    local.setImagesArchive(&archive);
    ASSERT_NE(local.get("a", true), nullptr);  // 262144 bytes, pinned
    local.release("a");
    ASSERT_NE(local.get("b", false), nullptr);  // 786432: exactly 1048576 in all
    EXPECT_EQ(local.pixelBytes(), ImageCache::kBudget);
    EXPECT_TRUE(local.contains("a"));
    // Passing the budget by one pixel is enough. The released "a" goes although it was pinned,
    // while "b" stays because it is still referenced.
    ASSERT_NE(local.get("c", false), nullptr);  // 4 bytes more: the purge runs
    EXPECT_FALSE(local.contains("a"));
    EXPECT_EQ(local.pixelBytes(), 786436u);
}

TEST_F(ImageCacheTest, ArchiveKeysUseTheArchiveBaseName) {
    const std::string shields = writeArchive("shields.zbi", {{"icon", rgbaPng(8, 8)}});
    ZbiArchive archive;
    ASSERT_TRUE(archive.open(shields));
    Image* image = cache.getFromArchive("icon", &archive);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pinned, 1);
    // The file name shields.zbi gives the prefix "shields". The fixture's own archive has no such
    // entry, so this can only succeed by finding the key in the cache.
    EXPECT_EQ(cache.get("shields/icon", false), image);
    EXPECT_EQ(cache.getFromArchive("", &archive), nullptr);
    EXPECT_EQ(cache.getFromArchive("icon", nullptr), nullptr);
    EXPECT_EQ(cache.getFromArchive("missing", &archive), nullptr);
}

TEST_F(ImageCacheTest, StreamImagesArePinnedUnderTheGivenName) {
    File file;
    ASSERT_TRUE(file.open(writeFile(dir.file("flag.png"), rgbaPng(4, 4))));
    Image* image = cache.getFromStream("flag", file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pinned, 1);
    File again;
    ASSERT_TRUE(again.open(dir.file("flag.png")));
    // The same name returns the same image with one more reference, although a second stream was
    // offered.
    EXPECT_EQ(cache.getFromStream("flag", again), image);
    EXPECT_EQ(image->refCount, 2u);
}

TEST_F(ImageCacheTest, ScaledImagesAndTheirListenerCodes) {
    const std::string icon = writeFile(dir.file("icon.png"), rgbaPng(100, 100));
    const std::string large = writeFile(dir.file("large.png"), rgbaPng(256, 256));
    const std::string rgb =
        writeFile(dir.file("rgb.png"), encodePng(png(100, 100, 2, 8, std::vector<uint8_t>(30000, 9))));
    Listener listener;
    // The file path alone is the key; the wanted size is not part of it.
    Image* scaled = cache.getScaled(icon, 48, 48, &listener, false);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->width, 48);
    EXPECT_EQ(scaled->refCount, 1u);
    EXPECT_EQ(cache.getScaled(icon, 48, 48, &listener, false), scaled);
    // Two calls took two references, so only the second release removes the image. It has to go,
    // or the next request for this path would find the 48-pixel version.
    EXPECT_TRUE(cache.release(icon) == false);
    EXPECT_TRUE(cache.release(icon));
    Image* unscaled = cache.getScaled(icon, 200, 200, &listener, false);
    ASSERT_NE(unscaled, nullptr);
    // Images are not enlarged: asked for 200, the 100-pixel file keeps its own size.
    EXPECT_EQ(unscaled->width, 100);
    // This file has the same pixel format as the icon, so its size alone is the reason for the
    // refusal.
    EXPECT_EQ(cache.getScaled(large, 48, 48, &listener, false), nullptr);
    EXPECT_EQ(cache.getScaled(rgb, 48, 48, &listener, false), nullptr);  // colour type 2 does not scale
    // Five calls, five codes: 4 for each of the three images returned, then 6 for the large file
    // and 7 for the colour type.
    EXPECT_EQ(listener.codes, (std::vector<int>{4, 4, 4, 6, 7}));
    Listener released;
    // The unscaled image has a single reference, so this release is the last one and reports code
    // 1.
    cache.releaseImage(icon.c_str(), &released);
    EXPECT_EQ(released.codes, std::vector<int>{1});
}

TEST_F(ImageCacheTest, DestroyingTheCacheDeletesReferencedImages) {
    // A cache of its own, so that it can be destroyed inside the test while both images, one
    // pinned and one not, are still referenced.
    auto local = std::make_unique<ImageCache>();
    local->setImagesArchive(&images);
    ASSERT_NE(local->get("icon200", false), nullptr);
    ASSERT_NE(local->get("small", true), nullptr);
    local.reset();  // AddressSanitizer reports any image left behind
}

TEST_F(ImageCacheTest, InterfaceAndDrawingThreadsShareTheCache) {
    auto work = [this] {
        for (int i = 0; i < 300; ++i) {
            // Odd rounds take one image and even rounds the other, and every third round asks for
            // a pin, so both names are requested with and without one.
            const char* name = i % 2 ? "small" : "icon200";
            // Releases only what this round received, so both threads leave no reference behind.
            if (cache.get(name, i % 3 == 0) != nullptr) cache.release(name);
        }
    };
    std::thread drawing(work);
    work();
    drawing.join();
    // Images pinned on the way may remain without references; the purge clears them, and the total
    // must be exactly 0.
    cache.purge();
    EXPECT_EQ(cache.pixelBytes(), 0u);
}

TEST_F(ImageCacheTest, GlobalFacade) {
    EXPECT_EQ(loadCachedImage("icon200", false), nullptr);  // no cache installed
    setGlobalImageCache(&cache);
    Image* image = loadCachedImage("icon200", false);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(releaseCachedImage(image));
    Listener listener;
    ASSERT_NE(loadCachedImageScaled(dir.file("none.png"), 16, 16, &listener, false), image);
    // A file that does not exist reports 6, the same code as the image that was too large.
    EXPECT_EQ(listener.codes, std::vector<int>{6});
    // The fixture's cache ends with this test, so the global pointer must not go on pointing to
    // it.
    setGlobalImageCache(nullptr);
}

// The map keys are the numbers under which the names are later looked up.
std::vector<uint8_t> iconTable(const std::map<int, std::string>& texts) {
    std::string bytes, error;
    EXPECT_TRUE(langc::writeLanguageTable(2, texts, 1, bytes, error)) << error;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST_F(ImageCacheTest, PoiIconTablesAnswerInsideTheirCount) {
    const std::string path =
        writeArchive("poi.zbi", {{"KVGroupsIcons", iconTable({{0, "food"}, {1, "fuel"}, {2, "shop"}, {3, "health"}})},
                                 {"KVCategoriesIcons", iconTable({{0, "restaurant"}, {1, "cafe"}})}});
    ZbiArchive archive;
    ASSERT_TRUE(archive.open(path));
    PoiIconTable table;
    // A table that was never loaded answers with a placeholder text instead of a null pointer.
    EXPECT_STREQ(table.groupIconName(0), "?????");  // never loaded
    ASSERT_TRUE(table.load(archive));
    EXPECT_STREQ(table.groupIconName(0), "food");
    EXPECT_STREQ(table.groupIconName(3), "health");
    // Four groups have the numbers 0 to 3, so 4 is the first one outside.
    EXPECT_STREQ(table.groupIconName(4), "?????");
    EXPECT_STREQ(table.categoryIconName(1), "cafe");
    EXPECT_STREQ(table.categoryIconName(99), "?????");
    PoiIconTable missing;
    // The fixture's archive holds neither of the two name tables, so loading fails.
    EXPECT_FALSE(missing.load(images));
}

}  // namespace
}  // namespace korvel::test
