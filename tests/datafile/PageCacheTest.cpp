/*
 * Checks the rules by which PageCache hands out its page slots. A page is found by a key made of
 * its offset and its owner; a referenced slot stays put, and a released one joins an order from
 * which later allocations take their victims. The fixture gives each test a fresh cache, so slots
 * are handed out from 0 upwards and can be named by number. The last test covers the table of file
 * ids, which is static and shared beyond one cache object.
 */
#include "datafile/PageCache.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvel {
namespace {

// The page offset fills the high bits and the owner the low ones, so the owner has to stay below
// kPageSize or it would alter the page number.
uint32_t pageKey(int owner, uint32_t page) {
    return page * kPageSize | static_cast<uint32_t>(owner);
}

class PageCacheTest : public ::testing::Test {
protected:
    // Allocates and references a page the way a reader does.
    int hold(uint32_t key) {
        uint8_t* page = nullptr;
        // allocate counts no reference itself. Holding a key twice therefore returns the same slot
        // with two references, which need two releases.
        int slot = cache.allocate(key, &page);
        if (slot >= 0) {
            cache.addReference(slot);
        }
        return slot;
    }

    // Releases in slot order, so slot 0 is the next victim and slot 1 follows it.
    void fillAndReleaseAll() {
        for (uint32_t i = 0; i < PageCache::kDefaultCapacity; ++i) {
            ASSERT_EQ(hold(pageKey(1, i)), static_cast<int>(i));
        }
        for (int i = 0; i < PageCache::kDefaultCapacity; ++i) {
            cache.release(i);
        }
    }

    PageCache cache;
};

TEST_F(PageCacheTest, FindAnswersTheSlotOfAnIndexedKey) {
    ASSERT_TRUE(cache.isValid());
    uint8_t* page = nullptr;
    EXPECT_EQ(cache.find(pageKey(3, 7), &page), -1);
    int slot = hold(pageKey(3, 7));
    uint8_t* found = nullptr;
    EXPECT_EQ(cache.find(pageKey(3, 7), &found), slot);
    // Allocating a key that is already indexed returns its slot and page and leaves the reference
    // count at 1.
    EXPECT_EQ(cache.allocate(pageKey(3, 7), &page), slot);
    EXPECT_EQ(found, page);
    EXPECT_EQ(cache.refCount(slot), 1u);
}

TEST_F(PageCacheTest, EvictsInOrderOfFirstReleaseAndMovesReusedSlotToTail) {
    fillAndReleaseAll();
    EXPECT_EQ(hold(pageKey(2, 0)), 0);
    uint8_t* page = nullptr;
    EXPECT_EQ(cache.find(pageKey(1, 0), &page), -1);
    cache.release(0);
    EXPECT_EQ(hold(pageKey(2, 1)), 1);
    cache.release(1);
    // Slots 2..1023 come before the reused slots 0 and 1.
    for (int i = 2; i < PageCache::kDefaultCapacity; ++i) {
        ASSERT_EQ(hold(pageKey(3, i)), i);
        cache.release(i);
    }
    EXPECT_EQ(hold(pageKey(4, 0)), 0);
}

TEST_F(PageCacheTest, HeldSlotsAreSkippedUntilEveryReaderReleased) {
    fillAndReleaseAll();
    // Two readers share the page in slot 0.
    EXPECT_EQ(hold(pageKey(1, 0)), 0);
    EXPECT_EQ(hold(pageKey(1, 0)), 0);
    EXPECT_EQ(cache.refCount(0), 2u);
    cache.release(0);
    EXPECT_EQ(cache.takeVictim(), 1);
    cache.release(0);
    EXPECT_EQ(cache.refCount(0), 0u);
    // Slot 0 comes back ahead of slots 2 and up, so it kept its old place in the order while it
    // was held.
    EXPECT_EQ(cache.takeVictim(), 0);
}

TEST_F(PageCacheTest, ReleasingAnUnheldSlotChangesNothing) {
    int slot = hold(pageKey(1, 0));
    cache.release(slot);
    cache.release(slot);
    EXPECT_EQ(cache.refCount(slot), 0u);
    // A slot never referenced never joins the reusable order.
    uint8_t* page = nullptr;
    int unreferenced = cache.allocate(pageKey(1, 1), &page);
    cache.release(unreferenced);
    EXPECT_EQ(cache.takeVictim(), slot);
    // The same answer twice shows that takeVictim leaves the slot in the order and that the
    // unreferenced slot is not in it.
    EXPECT_EQ(cache.takeVictim(), slot);
}

TEST_F(PageCacheTest, AllocateFailsCleanlyWhenEverySlotIsHeld) {
    for (uint32_t i = 0; i < PageCache::kDefaultCapacity; ++i) {
        ASSERT_GE(hold(pageKey(1, i)), 0);
    }
    uint8_t* page = nullptr;
    EXPECT_EQ(cache.allocate(pageKey(2, 0), &page), -1);
    cache.release(5);
    EXPECT_EQ(cache.allocate(pageKey(2, 0), &page), 5);
}

TEST_F(PageCacheTest, PurgeOwnerForgetsTheMapAndItsDerivedPages) {
    const uint32_t purged[] = {pageKey(5, 0), pageKey(5 | kRoadGraphOwnerFlag, 1),
                               pageKey(5 | kTextRecordOwnerFlag, 2)};
    // The third key outlives purgeOwner(5) but goes with purgeOwner(0), which in turn must leave
    // the shield library's page alone.
    const uint32_t kept[] = {pageKey(6, 0), pageKey(kShieldLibraryOwner, 0), pageKey(0, 3)};
    for (uint32_t key : purged) {
        hold(key);
    }
    for (uint32_t key : kept) {
        hold(key);
    }
    cache.purgeOwner(5);
    cache.purgeOwner(0);
    uint8_t* page = nullptr;
    for (uint32_t key : purged) {
        EXPECT_EQ(cache.find(key, &page), -1) << key;
    }
    EXPECT_GE(cache.find(pageKey(6, 0), &page), 0);
    EXPECT_GE(cache.find(pageKey(kShieldLibraryOwner, 0), &page), 0);
    EXPECT_EQ(cache.find(pageKey(0, 3), &page), -1);
    // Slot 0 held the first purged page and was never released, so purging drops references too.
    EXPECT_EQ(cache.refCount(0), 0u);
}

TEST(PageCacheFileIds, TheTableHolds256OpenFiles) {
    // Only the addresses matter: they stand for 257 distinct files, one more than the table holds.
    static char files[PageCache::kMaxFileIds + 1];
    for (int i = 0; i < PageCache::kMaxFileIds; ++i) {
        ASSERT_EQ(PageCache::acquireFileId(&files[i]), i);
    }
    EXPECT_EQ(PageCache::acquireFileId(&files[PageCache::kMaxFileIds]), -1);
    PageCache::releaseFileId(&files[17]);
    EXPECT_EQ(PageCache::acquireFileId(&files[PageCache::kMaxFileIds]), 17);
    // The table outlives this test, so the ids are given back for whatever runs next in the
    // process.
    for (char& file : files) {
        PageCache::releaseFileId(&file);
    }
}

}  // namespace
}  // namespace korvel
