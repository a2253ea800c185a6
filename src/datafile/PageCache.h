// The one process-wide cache of 4096-byte pages through which map files,
// archive entries and decompressed sections are read. Every operation but
// construction runs under PageCache::lock().
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace korvel {

constexpr uint32_t kPageSize = 4096;

// Owner ids: the low 12 bits of a page key. Map files use their file id
// (0 to 255); these flags mark derived pages of the same map, so that purging
// the map's file id (low 9 bits) forgets them too.
constexpr int kRoadGraphOwnerFlag = 0x200;
constexpr int kTextRecordOwnerFlag = 0x400;
// The shield library's pages: low 9 bits that no map file id uses, so closing
// map file 0 does not take them away.
constexpr int kShieldLibraryOwner = 0x900;
constexpr int kOwnerMapFileMask = 0x1FF;

class PageCache {
public:
    // 32 MB of pages unless the device profile sets another budget. Only the
    // pages a reader has filled take memory, so a large budget costs nothing
    // on a small map.
    static constexpr int kDefaultCapacity = 8192;
    static constexpr int kMaxFileIds = 256;

    // A cache of `capacity` pages (at least 16).
    explicit PageCache(int capacity = kDefaultCapacity);
    ~PageCache();
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;

    // False when the page array could not be allocated.
    bool isValid() const { return pages_ != nullptr; }
    int capacity() const { return capacity_; }

    // Slot holding key, or -1; page receives the slot's bytes on a hit.
    int find(uint32_t key, uint8_t** page) const;
    // A slot that holds or will hold key; -1 when every slot is held. The
    // caller fills a new slot and raises its count with addReference.
    int allocate(uint32_t key, uint8_t** page);
    void addReference(int slot);
    void release(int slot);
    int takeVictim();
    // Forgets every page whose key has ownerId in its low 9 bits.
    void purgeOwner(int ownerId);

    uint32_t refCount(int slot) const { return slots_[slot].refCount; }
    uint32_t key(int slot) const { return slots_[slot].key; }
    // Bytes of the page that came from its source (a short last page).
    uint32_t validLength(int slot) const { return slots_[slot].validLength; }
    void setValidLength(int slot, uint32_t length) { slots_[slot].validLength = length; }

    // The lock around the published cache (published().pageCache) and the
    // file id table.
    static std::mutex& lock();

    // File id table of open map files; both take the lock themselves.
    // acquireFileId answers the owner id, -1 when all 256 are taken.
    static int acquireFileId(const void* file);
    static void releaseFileId(const void* file);

private:
    struct Slot {
        uint32_t key = 0;
        uint32_t refCount = 0;
        uint32_t validLength = 0;
    };

    uint8_t* pageOf(int slot) const { return pages_.get() + static_cast<size_t>(slot) * kPageSize; }
    void appendReusable(int slot);
    void unlinkReusable(int slot);

    // The pages apart from their bookkeeping: nothing writes a page before its
    // slot is first handed out, so the system maps the memory of a page only
    // when a reader fills it, and creating the cache costs almost nothing.
    int capacity_;
    std::unique_ptr<uint8_t[]> pages_;
    std::vector<Slot> slots_;
    std::unordered_map<uint32_t, int> index_;
    int nextUnused_ = 0;
    // The reusable order as a doubly linked list over slot indices.
    std::vector<int> prev_;
    std::vector<int> next_;
    int head_ = -1;
    int tail_ = -1;
    std::vector<bool> inReusable_;
};

// Installs a cache of its own as the process-wide one for its lifetime; for
// tools and tests.
class ScopedPageCache {
public:
    explicit ScopedPageCache(int capacity = PageCache::kDefaultCapacity);
    ~ScopedPageCache();
    PageCache& cache() { return cache_; }

private:
    PageCache cache_;
    PageCache* previous_;
};

}  // namespace korvel
