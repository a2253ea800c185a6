/*
 * Exercises the way from an archive to the levels of a landmark: a store registers the directory
 * found at an offset of a file, opens entries by id, and a landmark model loads its levels from
 * byte ranges inside its entry. Removing a source hands the user word of each of its entries to
 * the unload hook. Bad input shows at different moments: a short directory at registration, an
 * impossible entry length or level end when the data is opened.
 */
#include "graphics/3d/LandmarkModel.h"
#include "graphics/model/ModelStore.h"
#include "model/ModelArchiveWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace korvel {
namespace {

const int32_t kMin[3] = {0, 0, 0};
const int32_t kRed[4] = {kFixedOne, 0, 0, kFixedOne};

// The height marks the box: a loaded scene whose upper y is h units proves that the bytes of level
// h were read.
std::string boxOfHeight(int h) {
    const int32_t max[3] = {kFixedOne, h * kFixedOne, kFixedOne};
    return modelwriter::buildBoxModel(kMin, max, kRed);
}

class ModelStoreTest : public ::testing::Test {
protected:
    // An archive at offset 3 of the file: entry 7 holds six levels of boxes
    // 1..6 units high, entry 9 a single box; entry 7 appears twice.
    void SetUp() override {
        std::string levels;
        for (int h = 1; h <= 6; ++h) {
            levels += boxOfHeight(h);
            ends.push_back(uint32_t(levels.size()));
        }
        path = dir.write("landmarks",
                         "xyz" + modelwriter::buildModelArchive({{7, levels}, {9, boxOfHeight(2)}, {7, "other"}}));
    }

    File* openFile() {
        auto* file = new File();
        EXPECT_TRUE(file->open(path));
        return file;
    }

    test::TempDir dir;
    std::string path;
    std::vector<uint32_t> ends;
};

TEST_F(ModelStoreTest, RegistersEntriesOfAnArchive) {
    ModelFileStore store;
    std::vector<uintptr_t> unloaded;
    store.setUnloadHook([&](uintptr_t word) { unloaded.push_back(word); });
    ModelSource source{openFile(), 3};
    ASSERT_TRUE(store.addSource(&source, 3));
    EXPECT_EQ(store.entryCount(), 2u);         // the first id 7 wins
    ASSERT_TRUE(store.addSource(&source, 3));  // again: replaces, same file
    EXPECT_EQ(store.sourceCount(), 1u);
    EXPECT_EQ(store.entryCount(), 2u);

    auto stream = store.openModel(7, true);
    ASSERT_TRUE(stream);
    // The size is that of the six levels, not the 5 bytes of "other", so the first entry with id 7
    // is the one in use.
    EXPECT_EQ(stream->size(), ends.back());
    EXPECT_FALSE(store.openModel(8, true));
    EXPECT_EQ(store.userData(8), 0u);
    EXPECT_FALSE(store.setUserData(8, 1));
    EXPECT_TRUE(store.setUserData(9, 99));
    EXPECT_EQ(store.userData(9), 99u);

    // Drops what the hook collected so far, so the list checked below comes from removeSource
    // alone: 0 for entry 7, whose word was not set, and 99 for entry 9.
    unloaded.clear();
    store.removeSource(&source);
    EXPECT_EQ(store.entryCount(), 0u);
    EXPECT_EQ(store.sourceCount(), 0u);
    EXPECT_EQ(unloaded, (std::vector<uintptr_t>{0, 99}));
}

TEST_F(ModelStoreTest, ShortDirectoriesAndDamagedEntriesFail) {
    ModelFileStore store;
    ModelSource tooMany{openFile(), 3};
    // The directory is read for the count the caller gives, and the file is far too short for 5000
    // entries. The failed source is not kept.
    EXPECT_FALSE(store.addSource(&tooMany, 5000));
    EXPECT_EQ(store.sourceCount(), 0u);
    EXPECT_FALSE(store.addSource(nullptr, 1));

    // An entry claiming more bytes than the file holds does not open.
    std::string archive = modelwriter::buildModelArchive({{1, "abc"}});
    // Read low byte first, the four bytes give a length of 0x7FFFFFFF. Registration still
    // succeeds, because the length is held against the file when the entry is opened.
    archive[8] = char(0xFF);
    archive[9] = char(0xFF);
    archive[10] = char(0xFF);
    archive[11] = char(0x7F);
    auto* file = new File();
    ASSERT_TRUE(file->open(dir.write("damaged", archive)));
    ModelSource damaged{file, 0};
    ASSERT_TRUE(store.addSource(&damaged, 1));
    EXPECT_FALSE(store.openModel(1, true));
}

TEST_F(ModelStoreTest, LandmarkLevelsLoadLazilyAndKeepTheirNeighbours) {
    ModelFileStore store;
    ModelSource source{openFile(), 3};
    ASSERT_TRUE(store.addSource(&source, 3));
    LandmarkModel model;
    model.setModelId(7);
    // Each end is also the start of the next level: level 1 runs from 0 to ends[0], level 2 from
    // ends[0] to ends[1].
    ASSERT_TRUE(model.setLevelEnds(uint8_t(ends.size()), ends.data()));

    EXPECT_EQ(model.scene(&store), nullptr);  // level 0: the box, no store
    // 1, then 3 (one loaded: nothing goes), then 2 (1 and 3 are its neighbours).
    for (uint8_t level : {1, 3, 2}) {
        model.setLevel(level);
        Scene* scene = model.scene(&store);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->bounds().max.y, level * kFixedOne);
    }
    EXPECT_EQ(model.loadedLevelCount(), 3);
    // The neighbours of 5 are 4 and 6. Neither is loaded, so 1, 2 and 3 all go and 5 is left
    // alone.
    model.setLevel(5);
    ASSERT_NE(model.scene(&store), nullptr);
    EXPECT_EQ(model.loadedLevelCount(), 1);
    EXPECT_TRUE(model.isLevelLoaded(5));
    EXPECT_FALSE(model.isLevelLoaded(3));
    // With exactly one level loaded another one deletes nothing.
    model.setLevel(1);
    ASSERT_NE(model.scene(&store), nullptr);
    EXPECT_EQ(model.loadedLevelCount(), 2);

    // Loaded scenes and the chosen level are dropped, but the level ends stay, so the model can
    // load again without another setLevelEnds.
    model.clear(true);
    EXPECT_EQ(model.level(), 0);
    EXPECT_EQ(model.levelCount(), 6);
    EXPECT_EQ(model.loadedLevelCount(), 0);
}

TEST_F(ModelStoreTest, BadLevelRangesLoadNothing) {
    ModelFileStore store;
    ModelSource source{openFile(), 3};
    ASSERT_TRUE(store.addSource(&source, 3));
    LandmarkModel model;
    model.setModelId(7);
    const uint32_t descending[] = {ends[1], ends[0]};
    EXPECT_FALSE(model.setLevelEnds(2, descending));
    EXPECT_EQ(model.levelCount(), 0);
    // One byte past the entry is accepted at first, as the model does not know the entry's size
    // yet; the range fails when scene() tries to load it.
    const uint32_t past[] = {ends.back() + 1};
    ASSERT_TRUE(model.setLevelEnds(1, past));
    model.setLevel(1);
    EXPECT_EQ(model.scene(&store), nullptr);
    EXPECT_FALSE(model.isLevelLoaded(1));
    model.setLevel(9);  // above the count: the highest
    EXPECT_EQ(model.level(), 1);
}

}  // namespace
}  // namespace korvel
