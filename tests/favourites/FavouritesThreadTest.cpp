#include <atomic>
#include <thread>

#include "StoreFixture.h"
#include "core/threading/ProgressJob.h"

namespace korvel::test {
namespace {

using FavouritesThreads = StoreTest;

// An import on the boot thread, the drawing thread's box queries and the
// user-interface thread's edits at the same time: every statement waits for
// the database's lock, the import's transaction holds nobody else's rows,
// and all three finish with what they wrote.
TEST_F(FavouritesThreads, ImportQueriesAndEditsOverlap) {
    std::string csv = "name;latitude;longitude;\n";
    for (int i = 0; i < 400; ++i) {
        csv += "Stop " + std::to_string(i) + ";47." + std::to_string(1000 + i) + ";9.5;\n";
    }
    ProgressJob job(dir.write("stops.csv", csv));
    std::atomic<bool> importing{true};
    std::thread boot([&] {
        EXPECT_TRUE(store->importFileJob(job));
        importing = false;
    });
    std::thread renderer([&] {
        while (importing) {
            auto list = store->favouritesInBox(0, 40000000, 40000000, 0);
            EXPECT_NE(list, nullptr);
            store->categoryRange(1);
        }
    });
    int edits = 0;
    while (importing || edits < 20) {
        FavouriteRecord record = place(("Edit " + std::to_string(edits)).c_str(), 47.0, 9.4, 2);
        EXPECT_TRUE(store->addFavourite(record, 0, false));
        store->setCategoryVisible(3, edits % 2 == 0);
        ++edits;
    }
    boot.join();
    renderer.join();
    EXPECT_EQ(count("SELECT count(1) FROM favourites WHERE categoryId = 2;"), edits);
    EXPECT_EQ(namesIn(store->categoryIdByName("Stops", 6)).size(), 400u);
}

}  // namespace
}  // namespace korvel::test
