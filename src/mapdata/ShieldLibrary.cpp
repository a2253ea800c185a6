/*
 * Gives access to the shield records and drawings stored in one named entry of an archive file.
 * load() finds the entry through the archive's name index and places the inherited reader at its
 * start, so later seeks are relative to the entry. Queries go through readRecord(), which checks
 * the number and fetches the record; its kind then separates colour sets from drawings. They all
 * share the one reader position, so a position set by a seek method holds only until the next
 * query.
 */
#include "mapdata/ShieldLibrary.h"

#include "core/Publications.h"
#include "datafile/PageCache.h"

#include <mutex>

namespace korvel {

namespace {

// Pages of a previously loaded library must not answer for a new one.
void forgetCachedPages() {
    std::lock_guard<std::mutex> guard(PageCache::lock());
    if (PageCache* cache = published().pageCache) {
        cache->purgeOwner(kShieldLibraryOwner & kOwnerMapFileMask);
    }
}

uint32_t high16(uint32_t word) {
    return word >> 16;
}

uint32_t low16(uint32_t word) {
    return word & 0xFFFF;
}

}  // namespace

ShieldLibrary::ShieldLibrary() : MapReader(nullptr, kShieldLibraryOwner, kNoBase) {}

ShieldLibrary::~ShieldLibrary() {
    unload();
}

void ShieldLibrary::unload() {
    if (isLoaded()) {
        detach();  // the reader is unplaced afterwards
        forgetCachedPages();
    }
    file_.close();
    archive_.close();
    lastIndex_ = 0;
    entrySize_ = 0;
}

bool ShieldLibrary::refuse(const std::string& reason) {
    // The reason is stored before unload(), because it may refer to error text held by the archive
    // or reader being closed.
    loadError_ = reason;
    unload();
    return false;
}

bool ShieldLibrary::load(std::string_view path) {
    unload();
    loadError_.clear();
    if (!archive_.open(path)) {
        return refuse(archive_.lastError());
    }
    if (!file_.openRandom(path)) {
        return refuse("cannot open " + std::string(path));
    }
    uint32_t offset = 0;
    uint32_t size = 0;
    NameTrie& names = archive_.names();
    if (!names.findEntry(kEntryName) || !archive_.entryAt(names.tell(), offset, size)) {
        return refuse("no entry \"" + std::string(kEntryName) + "\" in " + std::string(path));
    }
    if (size < 4) {
        return refuse("the shield library is shorter than its record count");
    }
    entryOffset_ = archive_.dataBase() + offset;
    entrySize_ = size;
    reopen(&file_, kShieldLibraryOwner, entryOffset_);
    // The first word is used as the highest record number, not as a count: 9 admits records 0 to
    // 9.
    lastIndex_ = readUint32();
    if (failed()) {
        return refuse(MapReader::lastError());
    }
    return true;
}

bool ShieldLibrary::readRecord(uint32_t n, Record& record) {
    if (!isLoaded() || n > lastIndex_) {
        return false;
    }
    // Records follow the four-byte word at a fixed size. The 64-bit sum keeps a large n from
    // wrapping past the bounds check.
    const uint64_t at = 4 + uint64_t{kRecordSize} * n;
    if (at + kRecordSize > entrySize_) {
        return false;
    }
    if (failed()) {
        // A malformed drawing read before must not end every later query.
        reopen(&file_, kShieldLibraryOwner, entryOffset_);
    }
    seek(static_cast<uint32_t>(at));
    record.kind = readByte();
    for (uint32_t& word : record.words) {
        word = readUint32();
    }
    // Leaves the reader just behind the kind byte, so a caller of seekRecord() reads the record's
    // first word next.
    seek(static_cast<uint32_t>(at + 1));
    return !failed();
}

bool ShieldLibrary::seekRecord(uint32_t n) {
    Record record;
    return readRecord(n, record) && record.kind == kColourSet;
}

bool ShieldLibrary::getShieldColors(uint32_t n, uint32_t out[3]) {
    Record record;
    if (!readRecord(n, record) || record.kind != kColourSet) {
        return false;
    }
    // The third stored word is returned first: stored a, b, c comes out as c, a, b.
    out[1] = record.words[0];
    out[2] = record.words[1];
    out[0] = record.words[2];
    return true;
}

bool ShieldLibrary::getShieldValue(uint32_t n, uint32_t& value) {
    Record record;
    if (!readRecord(n, record) || record.kind == kColourSet) {
        return false;
    }
    value = record.words[0];
    return true;
}

bool ShieldLibrary::seekDrawing(uint32_t n) {
    Record record;
    if (!readRecord(n, record) || record.kind == kColourSet) {
        return false;
    }
    const uint32_t dataOffset = record.words[1];
    // Offsets count from the start of the entry, where the record number word lies, so 0 cannot be
    // a drawing and is refused.
    if (dataOffset == 0 || dataOffset >= entrySize_) {
        return false;
    }
    seek(dataOffset);
    return !failed();
}

bool ShieldLibrary::seekShieldData(uint32_t n) {
    return seekDrawing(n);
}

bool ShieldLibrary::getShieldImageSize(uint32_t n, uint32_t& width, uint32_t& height) {
    if (!seekDrawing(n)) {
        return false;
    }
    // A drawing starts with its width and height. The outputs are assigned only after both were
    // read, so a failure leaves the caller's values alone.
    const uint32_t w = readMbUint32();
    const uint32_t h = readMbUint32();
    if (failed()) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool ShieldLibrary::getShieldBox(uint32_t n, uint16_t w, uint16_t h, uint32_t out[4]) {
    Record record;
    uint32_t width = 0;
    uint32_t height = 0;
    // A zero width or height is refused here because both are divisors below.
    if (!readRecord(n, record) || !getShieldImageSize(n, width, height) || width == 0 || height == 0) {
        return false;
    }
    // Each corner word holds x in its high half and y in its low half, in the drawing's own units.
    // They are scaled to a w by h target and rounded down: corner 0x00320014 is (50, 20), and a
    // 200 by 100 drawing shown at 100 by 50 puts it at (25, 10).
    const uint32_t corner1 = record.words[2];
    const uint32_t corner2 = record.words[3];
    out[0] = static_cast<uint32_t>(uint64_t{high16(corner1)} * w / width);
    out[1] = static_cast<uint32_t>(uint64_t{low16(corner1)} * h / height);
    out[2] = static_cast<uint32_t>(uint64_t{high16(corner2)} * w / width);
    out[3] = static_cast<uint32_t>(uint64_t{low16(corner2)} * h / height);
    return true;
}

}  // namespace korvel
