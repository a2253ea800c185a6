/*
 * Serves the content of a compressed section as if it were plain bytes. A load checks the header
 * and page table, after which getPage turns a content offset into a page, taking it from the
 * shared page cache or inflating it from the file. The read methods build on getPage. A section
 * holds a reference on one page at a time, and cache access goes through the cache's lock, while
 * the section's own fields have no lock.
 */
#include "mapdata/CompressedSection.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <zlib.h>

#include "core/Publications.h"
#include "datafile/MapReader.h"
#include "datafile/PageCache.h"

namespace korvel {

// Keeps one zlib stream for reuse. The ready flag records that inflateInit succeeded, so the
// destructor ends only a stream that was set up.
struct CompressedSection::Inflater {
    z_stream stream{};
    bool ready = false;
    ~Inflater() {
        if (ready) inflateEnd(&stream);
    }
    // Inflates `packed` whole into `out`; the size inflated, or -1 when the
    // data is no complete zlib stream that fits.
    long inflateAll(const uint8_t* packed, uint32_t size, uint8_t* out, uint32_t room) {
        if (!ready) {
            if (inflateInit(&stream) != Z_OK) return -1;
            ready = true;
        } else if (inflateReset(&stream) != Z_OK) {
            return -1;
        }
        stream.next_in = const_cast<Bytef*>(packed);
        stream.avail_in = size;
        stream.next_out = out;
        stream.avail_out = room;
        // With Z_FINISH, zlib reports Z_STREAM_END only when the whole stream fitted into the
        // output. Truncated input or too little room gives another code and ends here.
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END) return -1;
        return static_cast<long>(room - stream.avail_out);
    }
};

CompressedSection::CompressedSection(const SectionWindow& window, int pageOwnerId)
    : window_(window), pageOwnerId_(pageOwnerId) {}

// Defined here because the unique_ptr member needs the complete Inflater type to destroy it.
CompressedSection::~CompressedSection() {
    releasePage();
}

// Keeps the first message, so that follow-on failures don't hide the cause. The false result lets
// callers fail and return in one statement.
bool CompressedSection::fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return false;
}

bool CompressedSection::load(bool firstLoad) {
    releasePage();
    // Stays false until the checks pass, so getPage answers null after a failed load.
    loaded_ = false;
    pageTable_.clear();
    if (window_.length < kHeaderSize) return fail("compressed section shorter than its header");
    MapReader reader(window_.file, window_.fileId, window_.base);
    const uint32_t magic = reader.readUint32();
    size_ = reader.readUint32();
    pageParameter_ = reader.readUint32();
    pageTableOffset_ = reader.readUint32();
    if (reader.failed()) return fail("compressed section header unreadable: " + reader.lastError());
    if (magic != kMagic) return fail("compressed section without its mark");
    // Accepts 0, 2048, 4096, 6144 and 8192.
    if (pageParameter_ % 2048 != 0 || pageParameter_ > 8192)
        return fail("compressed section with page parameter " + std::to_string(pageParameter_));
    if (pageTableOffset_ < kHeaderSize || pageTableOffset_ > window_.length)
        return fail("compressed section page table outside the section");
    const uint32_t pages = (window_.length - pageTableOffset_) / 4;
    // Rounds up to whole pages: 10000 bytes need (10000 + 4095) / 4096 = 3. The 64-bit sum keeps
    // sizes near the 32-bit limit from wrapping.
    const uint64_t needed = (uint64_t{size_} + kPageSize - 1) / kPageSize;
    if (pages < needed) return fail("compressed section has fewer pages than its content needs");
    pageTable_.resize(static_cast<size_t>(needed));
    reader.seek(pageTableOffset_);
    // Each entry is the end of a packed page, counted from the section's start, and the next page
    // begins there. Entries 1016 and 2500 put page 0 at 16 to 1016 and page 1 at 1016 to 2500.
    uint32_t previous = kHeaderSize;
    for (uint32_t& end : pageTable_) {
        end = reader.readUint32();
        if (reader.failed()) return fail("compressed section page table unreadable");
        // Ends may not go backwards or reach into the table. A packed page may not exceed
        // kPageSize, because inflatePage reads it into a buffer of that size.
        if (end < previous || end > pageTableOffset_ || end - previous > kPageSize)
            return fail("compressed section page table out of order");
        previous = end;
    }
    // Set before readHeader, since an override that reads content through getPage would otherwise
    // get null.
    loaded_ = true;
    if (firstLoad && !readHeader()) {
        loaded_ = false;
        return false;
    }
    return true;
}

// The output buffer must hold a full page even when fewer bytes are expected, as the inflater is
// given kPageSize of room. A page that inflates to any other size than expected is refused.
bool CompressedSection::inflatePage(uint32_t page, uint8_t* out, uint32_t expected) {
    const uint32_t start = page == 0 ? kHeaderSize : pageTable_[page - 1];
    const uint32_t end = pageTable_[page];
    uint8_t packed[kPageSize];
    MapReader reader(window_.file, window_.fileId, window_.base + start);
    if (reader.readBytes(packed, end - start) != end - start || reader.failed())
        return fail("compressed page " + std::to_string(page) + " unreadable");
    if (!inflater_) inflater_ = std::make_unique<Inflater>();
    if (inflater_->inflateAll(packed, end - start, out, kPageSize) != long{expected})
        return fail("compressed page " + std::to_string(page) + " does not decompress");
    return true;
}

const uint8_t* CompressedSection::getPage(uint32_t offset, uint32_t* validLength) {
    if (!loaded_ || offset >= size_) return nullptr;
    // Rounds down to the page start. With 10000 content bytes, offset 9000 gives start 8192 and
    // 1808 valid bytes.
    const uint32_t start = offset & ~(kPageSize - 1);
    const uint32_t valid = std::min<uint32_t>(kPageSize, size_ - start);
    if (validLength) *validLength = valid;
    // The page already held needs neither lock nor lookup, because the section's reference is
    // still on it.
    if (page_ && pageStart_ == start) return page_;
    PageCache* cache = published().pageCache;
    if (!cache) return nullptr;
    // A page start has its low 12 bits clear, so the owner id can share the word. The id must fit
    // in those bits for keys to stay distinct.
    const uint32_t key = start | static_cast<uint32_t>(pageOwnerId_);
    {
        std::lock_guard<std::mutex> lock(PageCache::lock());
        uint8_t* data = nullptr;
        const int slot = cache->find(key, &data);
        // Gives back the previous page before another is taken, but only if its slot still carries
        // that page's key.
        if (pageSlot_ >= 0 && slot != pageSlot_ &&
            cache->key(pageSlot_) == (pageStart_ | static_cast<uint32_t>(pageOwnerId_)))
            cache->release(pageSlot_);
        pageSlot_ = -1;
        page_ = nullptr;
        if (slot >= 0) {
            // The reference is added under the same lock as the lookup, so the slot cannot change
            // hands in between.
            cache->addReference(slot);
            pageSlot_ = slot;
            page_ = data;
            pageStart_ = start;
            return page_;
        }
    }
    // Inflate outside the lock into a buffer of our own; only a complete
    // page is put into the cache, and a failure leaves nothing indexed.
    uint8_t inflated[kPageSize];
    if (!inflatePage(start / kPageSize, inflated, valid)) return nullptr;
    std::lock_guard<std::mutex> lock(PageCache::lock());
    uint8_t* data = nullptr;
    // Looks again, because another thread may have cached the page while the lock was open. Its
    // copy is then used and the local one dropped.
    int slot = cache->find(key, &data);
    if (slot < 0) {
        slot = cache->allocate(key, &data);
        if (slot < 0) {
            fail("page cache full");
            return nullptr;
        }
        std::memcpy(data, inflated, valid);
        cache->setValidLength(slot, valid);
    }
    cache->addReference(slot);
    pageSlot_ = slot;
    page_ = data;
    pageStart_ = start;
    return page_;
}

// Position 4090 with n = 10 takes 6 bytes from the first page and 4 from the second. The position
// moves only after the last piece, so a failure leaves it unchanged though the buffer may be
// partly filled.
uint32_t CompressedSection::readBytesAcrossPages(uint32_t& position, void* buffer, uint32_t n) {
    if (uint64_t{position} + n > size_) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t at = position;
    uint32_t left = n;
    while (left > 0) {
        uint32_t valid = 0;
        const uint8_t* page = getPage(at, &valid);
        if (!page) return 0;
        const uint32_t inPage = at % kPageSize;
        const uint32_t take = std::min(left, valid - inPage);
        std::memcpy(out, page + inPage, take);
        out += take;
        at += take;
        left -= take;
    }
    position = at;
    return n;
}

// Seven bits per byte, highest group first, with the top bit set on all but the last: 0x81 0x05
// gives 1 * 128 + 5 = 133. On failure value is untouched, but position stays past the bytes
// already read.
bool CompressedSection::readMbUint32(uint32_t& position, uint32_t& value) {
    uint32_t v = 0;
    for (int i = 0; i < 6; ++i) {
        uint8_t byte = 0;
        if (readBytes(position, &byte, 1) != 1) return fail("variable-length number past the content");
        v = v * 128 + (byte & 0x7F);
        if (!(byte & 0x80)) {
            value = v;
            return true;
        }
    }
    return fail("variable-length number longer than six bytes");
}

void CompressedSection::releasePage() {
    if (pageSlot_ >= 0) {
        std::lock_guard<std::mutex> lock(PageCache::lock());
        // After the map's pages were purged the slot may serve another page:
        // only a slot that still holds ours is released.
        PageCache* cache = published().pageCache;
        if (cache && cache->key(pageSlot_) == (pageStart_ | static_cast<uint32_t>(pageOwnerId_)))
            cache->release(pageSlot_);
    }
    // Clearing the slot makes a second call harmless.
    pageSlot_ = -1;
    page_ = nullptr;
}

}  // namespace korvel
