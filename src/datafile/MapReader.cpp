/*
 * Reads bytes, strings and variable-length integers from a block in memory or from a file by way
 * of the shared page cache. A null source_ marks the memory case, where the block acts as one
 * single page. In the file case refillPage() finds or loads the page for the current position and
 * holds one reference to it. cursor_ and position_ must advance together, since position_ decides
 * which page comes next. The first failure sticks: later reads answer 0 until initOnMemory() or
 * reopen(), so callers can read several values and test failed() once.
 */
#include "datafile/MapReader.h"

#include "core/Publications.h"
#include "core/io/File.h"
#include "datafile/MapFormat.h"
#include "datafile/PageCache.h"

#include <cstring>
#include <mutex>

namespace korvel {

namespace {

// Splits an address into page and offset, which needs a page size that is a power of two.
constexpr uint32_t kPageMask = kPageSize - 1;

}  // namespace

MapReader::MapReader(File* source, int ownerId, uint32_t base) : source_(source), base_(base), ownerId_(ownerId) {
    // Without a base or an open file the reader stays unplaced until reopen() or initOnMemory().
    if (base != kNoBase && source != nullptr && source->isOpen()) {
        refillPage();
    }
}

MapReader::~MapReader() {
    releasePage();
}

void MapReader::initOnMemory(const void* block, size_t size) {
    // Comes first because it clears the pointers and the base that are set below. The block is not
    // copied, so it must outlive its use here.
    releasePage();
    source_ = nullptr;
    base_ = 0;
    position_ = 0;
    pageData_ = static_cast<const uint8_t*>(block);
    cursor_ = pageData_;
    pageEnd_ = pageData_ + size;
    validEnd_ = pageEnd_;
    pageAddress_ = kNoBase;
    ownerId_ = -1;
    failed_ = false;
    error_.clear();
}

void MapReader::reopen(File* source, int ownerId, uint32_t base) {
    source_ = source;
    ownerId_ = ownerId;
    base_ = base;
    position_ = 0;
    failed_ = false;
    error_.clear();
    // The old page is still held at this point; refillPage() exchanges it, or keeps it when the
    // new position lies on the same page.
    refillPage();
}

void MapReader::detach() {
    releasePage();
}

void MapReader::releasePage() {
    if (pageSlot_ != -1) {
        // One hold of the lock covers both the key test and the release, so the slot cannot change
        // hands between them under this lock.
        std::lock_guard<std::mutex> guard(PageCache::lock());
        PageCache* cache = published().pageCache;
        // A purge may have given the slot to another page meanwhile; then the
        // reference is no longer ours to drop.
        if (cache != nullptr && cache->key(pageSlot_) == pageKey_) {
            cache->release(pageSlot_);
        }
        pageSlot_ = -1;
    }
    base_ = kNoBase;
    cursor_ = validEnd_ = pageEnd_ = pageData_ = nullptr;
    pageAddress_ = kNoBase;
}

void MapReader::fail(const std::string& message) {
    // Keeps the first message, which names the cause rather than a consequence.
    if (!failed_) {
        failed_ = true;
        error_ = message;
    }
    // Every further read lands in readPastEnd and answers 0.
    cursor_ = validEnd_ = nullptr;
}

bool MapReader::refillPage() {
    if (source_ == nullptr) {
        return false;
    }
    if (failed_) {
        return false;
    }
    if (base_ == kNoBase || !source_->isOpen()) {
        fail("map reader is not placed on an open file");
        return false;
    }
    const uint64_t address = sourceOffset();
    if (address > 0xFFFFFFFFu) {
        fail("read beyond 4 GiB at position " + std::to_string(position_));
        return false;
    }
    // The owner id fills the low bits of the key that a page address leaves zero, so it must be
    // smaller than a page.
    if (ownerId_ < 0 || ownerId_ >= static_cast<int>(kPageSize)) {
        fail("map reader has no page owner id");
        return false;
    }
    // Held through the file read, so that no other refill can find the new slot before its valid
    // length is set.
    std::lock_guard<std::mutex> guard(PageCache::lock());
    PageCache* cache = published().pageCache;
    if (cache == nullptr || !cache->isValid()) {
        fail("no page cache");
        return false;
    }
    const uint32_t pageAddress = static_cast<uint32_t>(address) & ~kPageMask;
    // If pages had 4096 bytes, address 0x12345 and owner 3 would give page 0x12000 and key
    // 0x12003.
    const uint32_t key = pageAddress | static_cast<uint32_t>(ownerId_);
    uint8_t* page = nullptr;
    int slot = cache->find(key, &page);
    if (slot >= 0) {
        if (slot != pageSlot_) {
            if (pageSlot_ != -1 && cache->key(pageSlot_) == pageKey_) {
                cache->release(pageSlot_);
            }
            cache->addReference(slot);
        }
    } else {
        if (pageSlot_ != -1 && cache->key(pageSlot_) == pageKey_) {
            cache->release(pageSlot_);
        }
        // Forgets the released slot before allocate() can fail; otherwise releasePage() might drop
        // the same reference twice.
        pageSlot_ = -1;
        slot = cache->allocate(key, &page);
        if (slot < 0) {
            fail("page cache is full");
            return false;
        }
        cache->addReference(slot);
        int64_t got = -1;
        if (source_->seekTo(pageAddress) >= 0) {
            got = source_->read(page, kPageSize);
        }
        // A failed read counts as a page without valid bytes, so the error appears when a byte is
        // read from it.
        cache->setValidLength(slot, got > 0 ? static_cast<uint32_t>(got) : 0);
    }
    pageSlot_ = slot;
    pageKey_ = key;
    pageAddress_ = pageAddress;
    pageData_ = page;
    // pageEnd_ is where the next page begins and validEnd_ where the data stops; they differ on a
    // short last page.
    pageEnd_ = page + kPageSize;
    validEnd_ = page + cache->validLength(slot);
    cursor_ = page + (address & kPageMask);
    return true;
}

uint8_t MapReader::readPastEnd() {
    if (!failed_) {
        fail(pageData_ == nullptr ? std::string("read from a map reader that is not placed")
                                  : "read past the end of the data at position " + std::to_string(position_));
    }
    return 0;
}

void MapReader::seek(uint32_t position) {
    if (failed_) {
        return;
    }
    position_ = position;
    if (source_ == nullptr) {
        if (pageData_ == nullptr) {
            return;
        }
        const size_t size = static_cast<size_t>(pageEnd_ - pageData_);
        // A position past the block is remembered, but the cursor stops at the end, so the next
        // read fails.
        cursor_ = position <= size ? pageData_ + position : pageEnd_;
        return;
    }
    const uint64_t address = sourceOffset();
    // Within the current page only the cursor moves, without lock or cache. The sum is 64 bits
    // wide because the last page below 4 GiB would wrap it to 0.
    if (pageData_ != nullptr && address >= pageAddress_ && address < static_cast<uint64_t>(pageAddress_) + kPageSize) {
        cursor_ = pageData_ + (address & kPageMask);
        return;
    }
    refillPage();
}

void MapReader::skip(uint32_t count) {
    if (uint64_t{position_} + count > 0xFFFFFFFFu) {
        fail("skip beyond the 32-bit position range at position " + std::to_string(position_));
        return;
    }
    seek(position_ + count);
}

void MapReader::align(uint32_t n) {
    if (n == 0) {
        return;
    }
    // Rounds position_, which counts from the base and not from the start of the file: position 5
    // with n = 4 skips 3 bytes.
    skip(static_cast<uint32_t>(alignUp(position_, n) - position_));
}

void MapReader::skipBlock() {
    uint32_t value = readMbUint32();
    if (!failed_) {
        // The low two bits are flags and the rest is the length, so 23 skips 5 bytes.
        skip(value >> 2);
    }
}

uint16_t MapReader::readUint16() {
    // The low byte is read in its own statement to fix the order: CA FE gives 0xFECA.
    uint16_t low = readByte();
    return static_cast<uint16_t>(low | readByte() << 8);
}

uint32_t MapReader::readUint32() {
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        value |= static_cast<uint32_t>(readByte()) << shift;
    }
    return value;
}

size_t MapReader::readBytes(void* buffer, size_t count) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count && !failed_) {
        size_t run = static_cast<size_t>(validEnd_ - cursor_);
        if (run == 0) {
            readPastEnd();
            break;
        }
        if (run > count - done) {
            run = count - done;
        }
        std::memcpy(out + done, cursor_, run);
        done += run;
        cursor_ += run;
        position_ += static_cast<uint32_t>(run);
        // Only a full page leads on to the next one. On a short last page the cursor stops at
        // validEnd_, and the next round reports the end.
        if (cursor_ == pageEnd_ && source_ != nullptr) {
            refillPage();
        }
    }
    // Zeroes what could not be read, so the buffer is defined even after a failure.
    if (done < count) {
        std::memset(out + done, 0, count - done);
    }
    return done;
}

void MapReader::readString(char* buffer, size_t size) {
    if (size == 0) {
        return;
    }
    size_t stored = 0;
    while (stored + 1 < size) {
        char c = static_cast<char>(readByte());
        buffer[stored++] = c;
        if (c == 0) {
            return;
        }
    }
    // Reached when the buffer fills before a terminator; the rest of the string stays unread.
    buffer[size - 1] = 0;
}

void MapReader::skipString() {
    // Ends on a failure too, because failed reads answer 0.
    while (readByte() != 0) {}
}

size_t MapReader::readComplementedString(char* buffer, size_t size) {
    size_t stored = 0;
    for (uint8_t byte = readByte(); byte != 0; byte = readByte()) {
        // Unlike readString(), goes on to the terminator when the buffer is full. Each byte is
        // stored as 255 minus the character: 190 gives 65, "A".
        if (stored + 1 < size) {
            buffer[stored++] = static_cast<char>(255 - byte);
        }
    }
    if (size > 0) {
        buffer[stored] = 0;
    }
    return stored;
}

uint16_t MapReader::readMbUint16() {
    uint8_t first = readByte();
    if ((first & 0x80) == 0) {
        return first;
    }
    // Reads two bytes at most and ignores bit 7 of the second: 0x81 0x05 gives 133.
    return static_cast<uint16_t>((first & 0x7F) * 128 + (readByte() & 0x7F));
}

namespace {

// Groups of 7 bits, most significant first; bit 7 set on every byte but the
// last. The signed form takes the first group as a 7-bit two's-complement
// number. False for a value running past maxBytes.
template <typename NextByte>
bool decodeVarint(NextByte next, int maxBytes, bool isSigned, uint64_t& value) {
    uint8_t byte = next();
    value = byte & 0x7F;
    if (isSigned && (byte & 0x40) != 0) {
        // Wraps in unsigned arithmetic, which the later steps carry on correctly: 0xFE 0x10 gives
        // -2, then -2 * 128 + 16 = -240.
        value -= 128;
    }
    for (int count = 1; (byte & 0x80) != 0; ++count) {
        // maxBytes bytes are read by now and the last one still announces another.
        if (count == maxBytes) {
            return false;
        }
        byte = next();
        value = value * 128 + (byte & 0x7F);
    }
    return true;
}

}  // namespace

uint64_t MapReader::readVarint(int maxBytes, bool isSigned, int valueBits) {
    uint64_t value = 0;
    bool wellFormed;
    // Strictly more, so at least one byte remains afterwards and the cursor cannot stop on the
    // page end, where a refill would be due.
    if (validEnd_ - cursor_ > maxBytes) {
        // The whole value lies before the end of the page's data, so no
        // byte needs the end checks of readByte.
        const uint8_t* start = cursor_;
        wellFormed = decodeVarint([this] { return *cursor_++; }, maxBytes, isSigned, value);
        position_ += static_cast<uint32_t>(cursor_ - start);
    } else {
        wellFormed = decodeVarint([this] { return readByte(); }, maxBytes, isSigned, value);
    }
    if (!wellFormed) {
        fail("malformed variable-length integer ending at offset " + std::to_string(sourceOffset()) + " (more than " +
             std::to_string(maxBytes) + " bytes)");
        return 0;
    }
    // Data that ran out inside the value ends the decoding with a 0 byte, which looks well formed;
    // the partial value is dropped here.
    if (failed_) {
        return 0;
    }
    // A shift by 64 would be undefined, so the full width needs no mask.
    if (valueBits < 64) {
        value &= (uint64_t{1} << valueBits) - 1;
    }
    return value;
}

uint32_t MapReader::readMbUint32() {
    return static_cast<uint32_t>(readVarint(6, false, 32));
}

int32_t MapReader::readMbInt32() {
    // The mask keeps the low 32 bits of the two's complement, so 0xFFFFFFFF becomes -1.
    return static_cast<int32_t>(static_cast<uint32_t>(readVarint(6, true, 32)));
}

uint64_t MapReader::readMbUint64() {
    return readVarint(11, false, 64);
}

}  // namespace korvel
