/*
 * Finds a name id among sorted records of key and offset, then expands the word list at that
 * offset into text. find() relies on findRecord() leaving the reader just after the key, where the
 * offset stands. decodeWords() builds on find() and hands each token to the NameDictionary,
 * passing `raw` along so that spacing carries over between tokens.
 */
#include "mapdata/NameTable.h"

#include "mapdata/NameDictionary.h"

namespace korvel {

bool findRecord(MapReader& reader, uint32_t key, uint32_t count, uint32_t recordSize, uint32_t tableStart) {
    uint32_t lo = 0;
    uint32_t hi = count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        reader.seek(tableStart + recordSize * mid);
        const uint32_t recordKey = reader.readUint32();
        if (reader.failed()) return false;
        // The sign of the wrapped difference decides the order, not an unsigned comparison. Key 5
        // against record key 0xFFFFFFF0 gives 21, so 5 counts as the later one; the records must
        // be sorted to match.
        const int32_t difference = static_cast<int32_t>(key - recordKey);
        if (difference == 0) return true;
        if (difference > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

NameTable::NameTable(File* file, int fileId, uint32_t sectionOffset, uint32_t sectionLength)
    : file_(file), fileId_(fileId), offset_(sectionOffset), length_(sectionLength) {
    if (sectionLength < kTableStart) return;
    MapReader reader(file, fileId, sectionOffset);
    firstWord_ = reader.readUint32();
    count_ = reader.readUint32();
    valid_ = !reader.failed() && uint64_t{count_} * kRecordSize <= sectionLength - kTableStart;
    // With a count of zero, readKey() turns down every index without a check of its own on valid_.
    if (!valid_) count_ = 0;
}

uint32_t NameTable::readKey(uint32_t i) {
    if (i >= count_) return 0;
    MapReader reader(file_, fileId_, offset_);
    reader.seek(kTableStart + kRecordSize * i);
    return reader.readUint32();
}

bool NameTable::find(uint32_t nameId, uint32_t& offset) {
    if (!valid_) return false;
    MapReader reader(file_, fileId_, offset_);
    if (!findRecord(reader, nameId, count_, kRecordSize, kTableStart)) return false;
    offset = reader.readUint32();
    // An offset outside the section is treated like an id that was not found.
    return !reader.failed() && offset < length_;
}

uint32_t NameTable::decodeWords(NameDictionary* dictionary, uint32_t nameId, std::string& out, bool& raw,
                                bool noSpace) {
    uint32_t offset = 0;
    if (!dictionary || !find(nameId, offset)) return 0;
    MapReader reader(file_, fileId_, offset_);
    reader.seek(offset);
    const uint32_t n = reader.readMbUint32();
    // Every token takes at least one byte.
    if (reader.failed() || n > length_ - reader.tell()) return 0;
    // Remembered so that a bad token halfway through removes the words already appended and the
    // caller's earlier text stays. A list of zero words also answers 0, just as an unknown id
    // does.
    const size_t before = out.size();
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t token = reader.readMbUint32();
        if (reader.failed() || reader.tell() > length_ || dictionary->expand(token, out, raw, noSpace) < 0) {
            out.resize(before);
            return 0;
        }
    }
    return static_cast<uint32_t>(out.size() - before);
}

}  // namespace korvel
