/*
 * Keeps pages in numbered slots, found by key through a hash index and protected from reuse by
 * reference counts. A reader calls find or allocate, fills a new page, adds a reference and later
 * releases it. Slots never used before go out first; after that, allocate takes an unreferenced
 * one from the reusable list. The file id table and the published cache pointer share one
 * process-wide lock with these operations.
 */
#include "datafile/PageCache.h"
#include "core/Publications.h"

#include <new>

namespace korvel {

namespace {

const void* gFileIds[PageCache::kMaxFileIds] = {};

}  // namespace

namespace {
constexpr int kMinCapacity = 16;
}

PageCache::PageCache(int capacity)
    : capacity_(capacity < kMinCapacity ? kMinCapacity : capacity),
      pages_(new (std::nothrow) uint8_t[static_cast<size_t>(capacity_) * kPageSize]),
      slots_(static_cast<size_t>(capacity_)),
      prev_(static_cast<size_t>(capacity_)),
      next_(static_cast<size_t>(capacity_)),
      inReusable_(static_cast<size_t>(capacity_)) {}

PageCache::~PageCache() = default;

int PageCache::find(uint32_t key, uint8_t** page) const {
    auto it = index_.find(key);
    if (it == index_.end()) {
        return -1;
    }
    *page = pageOf(it->second);
    return it->second;
}

int PageCache::allocate(uint32_t key, uint8_t** page) {
    if (!pages_) {
        return -1;
    }
    int slot = find(key, page);
    if (slot >= 0) {
        return slot;
    }
    if (nextUnused_ < capacity_) {
        slot = nextUnused_++;
    } else {
        slot = takeVictim();
        if (slot < 0) {
            return -1;
        }
        // After a purge the same key may live in another slot. If key K moved from slot 3 to slot
        // 7, reusing slot 3 must leave the entry for 7 alone.
        auto old = index_.find(slots_[slot].key);
        if (old != index_.end() && old->second == slot) {
            index_.erase(old);
        }
    }
    slots_[slot].key = key;
    slots_[slot].validLength = 0;
    index_[key] = slot;
    *page = pageOf(slot);
    return slot;
}

void PageCache::addReference(int slot) {
    ++slots_[slot].refCount;
}

void PageCache::release(int slot) {
    if (slot < 0 || slot >= capacity_ || slots_[slot].refCount == 0) {
        return;
    }
    --slots_[slot].refCount;
    // A slot joins the list at its first release and stays linked from then on, even while
    // referenced again; linking it twice would corrupt the list.
    if (!inReusable_[static_cast<size_t>(slot)]) {
        appendReusable(slot);
        inReusable_[static_cast<size_t>(slot)] = true;
    }
}

int PageCache::takeVictim() {
    for (int slot = head_; slot >= 0; slot = next_[slot]) {
        if (slots_[slot].refCount == 0) {
            // Moving the victim to the tail makes reuse go round. With the list 0, 1, 2 and slot 0
            // held, slot 1 is taken and the order becomes 0, 2, 1.
            unlinkReusable(slot);
            appendReusable(slot);
            return slot;
        }
    }
    return -1;
}

void PageCache::purgeOwner(int ownerId) {
    for (int slot = 0; slot < nextUnused_; ++slot) {
        // Owner 3 matches keys ending in 0x003, 0x203 and 0x403. The id must come without flag
        // bits, as 0x203 itself would match nothing.
        if ((slots_[slot].key & kOwnerMapFileMask) != static_cast<uint32_t>(ownerId)) {
            continue;
        }
        slots_[slot].refCount = 0;
        auto it = index_.find(slots_[slot].key);
        if (it != index_.end() && it->second == slot) {
            index_.erase(it);
        }
    }
}

void PageCache::appendReusable(int slot) {
    prev_[slot] = tail_;
    next_[slot] = -1;
    if (tail_ >= 0) {
        next_[tail_] = slot;
    } else {
        head_ = slot;
    }
    tail_ = slot;
}

void PageCache::unlinkReusable(int slot) {
    if (prev_[slot] >= 0) {
        next_[prev_[slot]] = next_[slot];
    } else {
        head_ = next_[slot];
    }
    if (next_[slot] >= 0) {
        prev_[next_[slot]] = prev_[slot];
    } else {
        tail_ = prev_[slot];
    }
}

std::mutex& PageCache::lock() {
    static std::mutex mutex;
    return mutex;
}

// Takes the lowest free id. The mutex is not recursive, so the caller must not already hold
// lock().
int PageCache::acquireFileId(const void* file) {
    std::lock_guard<std::mutex> guard(lock());
    for (int id = 0; id < kMaxFileIds; ++id) {
        if (gFileIds[id] == nullptr) {
            gFileIds[id] = file;
            return id;
        }
    }
    return -1;
}

// A freed id can be given out again at once, so the old file's pages should be purged first, or
// the id's next holder could hit them.
void PageCache::releaseFileId(const void* file) {
    std::lock_guard<std::mutex> guard(lock());
    for (const void*& entry : gFileIds) {
        if (entry == file) {
            entry = nullptr;
        }
    }
}

ScopedPageCache::ScopedPageCache(int capacity) : cache_(capacity) {
    std::lock_guard<std::mutex> guard(PageCache::lock());
    // Nested scopes must end in reverse order, or a pointer to a destroyed cache is published
    // again.
    previous_ = published().pageCache;
    published().pageCache = &cache_;
}

ScopedPageCache::~ScopedPageCache() {
    std::lock_guard<std::mutex> guard(PageCache::lock());
    published().pageCache = previous_;
}

}  // namespace korvel
