/*
 * Decodes the lane section of a map, from a file or from memory. The constructors read the header
 * and the sign table once; lookup() then moves the one reader to a block and works down from sets
 * to sign records to value lists, with shield records completed from the table. A bad read travels
 * up as false, and lookup() drops what it had gathered. Lookups share the reader and the error
 * text, so they must not overlap on one object.
 */
#include "mapdata/LaneInfoList.h"

#include "mapdata/NameTable.h"

namespace korvel {

namespace {

// Kind 3, the exit number, is typed as a shield too, so it also counts among a set's
// shieldRecords.
uint8_t recordTypeOf(uint8_t kind) {
    switch (kind) {
        case 1:
        case 3:
            return kSignTypeShield;
        case 6:
        case 7:
            return kSignTypeOther;
        default:
            return kSignTypeText;
    }
}

// The position a record of the kind takes in its set's sort order.
uint32_t positionOf(const LaneSignRecord& r, uint32_t earlierRecords) {
    // Exits get 0, below any other result here. The rest add up kind, width and index, which keeps
    // file order among equals: a third record, wide and of kind 4, gets 2 + 60 + 40 = 102.
    if (r.kind == kSignExit) return 0;
    const uint32_t byKind = r.kind == 0 ? 20 : (r.kind == 2 || r.kind == 4) ? 40 : 60;
    return earlierRecords + (r.wide ? 60 : 0) + byKind;
}

}  // namespace

uint32_t LaneSignRecord::packedWord() const {
    // Four bits hold the count less one, so 1 to 16 fit; kind 6 stores it plain, 0 to 15. Ten
    // names give 9: its low bits 01 go to bits 0-1, its high bits 10 to bits 13-14.
    uint32_t r = kind == kSignNone ? valueCount : valueCount - 1;
    // Zero less one would wrap and be stored as 15, read back as sixteen values; stored as 0 it
    // reads back as one.
    if (valueCount == 0 && kind != kSignNone) r = 0;
    r &= 15;
    return (r & 3) | (uint32_t{kind & 7u} << 2) | (uint32_t{storedFlag} << 5) | (uint32_t{countedFlag} << 6) |
           (uint32_t{listFlags & 31u} << 7) | (uint32_t{storedHighFlag} << 12) | ((r >> 2) << 13) |
           (uint32_t{compass & 7u} << 15) | (uint32_t{wide} << 18);
}

LaneSignRecord LaneSignRecord::unpack(uint32_t w) {
    LaneSignRecord r;
    const uint32_t count = (w & 3) | (((w >> 13) & 3) << 2);
    r.kind = static_cast<uint8_t>((w >> 2) & 7);
    r.storedFlag = (w >> 5) & 1;
    r.countedFlag = (w >> 6) & 1;
    r.listFlags = static_cast<uint8_t>((w >> 7) & 31);
    r.storedHighFlag = (w >> 12) & 1;
    r.compass = static_cast<uint8_t>((w >> 15) & 7);
    r.wide = (w >> 18) & 1;
    r.valueCount = r.kind == kSignNone ? count : count + 1;
    r.type = recordTypeOf(r.kind);
    return r;
}

LaneInfoList::LaneInfoList(File* file, int fileId, uint32_t sectionOffset, uint32_t sectionLength)
    : reader_(file, fileId, sectionOffset),
      file_(file),
      fileId_(fileId),
      sectionOffset_(sectionOffset),
      length_(sectionLength) {
    readHeader();
}

LaneInfoList::LaneInfoList(const uint8_t* data, size_t size)
    : data_(data), length_(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size)) {
    reader_.initOnMemory(data, length_);
    readHeader();
}

std::unique_ptr<LaneInfoList> LaneInfoList::build(File* file, int fileId, uint32_t sectionOffset,
                                                  uint32_t sectionLength) {
    return std::make_unique<LaneInfoList>(file, fileId, sectionOffset, sectionLength);
}

uint32_t LaneInfoList::fail(const std::string& message) {
    error_ = message;
    return 0;
}

// Sets up a failed reader again, so that one malformed block does not spoil the next lookup; data_
// tells a section in memory from one in a file.
void LaneInfoList::restart() {
    if (!reader_.failed()) return;
    if (data_ != nullptr)
        reader_.initOnMemory(data_, length_);
    else
        reader_.reopen(file_, fileId_, sectionOffset_);
}

void LaneInfoList::readHeader() {
    if (length_ < kHeaderSize) {
        fail("lane section shorter than its header");
        return;
    }
    reader_.seek(0);
    firstHeaderValue_ = reader_.readUint32();
    secondHeaderValue_ = reader_.readUint32();
    byteA_ = reader_.readByte();
    byteB_ = reader_.readByte();
    const uint32_t count = reader_.readUint16();
    // The length check above keeps this subtraction from wrapping; a section of 28 bytes leaves 16
    // and so admits two entries.
    if (reader_.failed() || uint64_t{count} * 8 > length_ - kHeaderSize) {
        fail("lane section table runs past the section");
        return;
    }
    table_.resize(count);
    for (TableEntry& e : table_) {
        e.position = reader_.readUint32();
        const uint32_t shield = reader_.readUint32();
        // All ones means no shield and must survive whole; other values keep their low 16 bits, so
        // 0x20007 becomes 7.
        e.shieldId = shield == LaneSignRecord::kNoShield ? shield : (shield & 0xFFFF);
    }
    if (reader_.failed()) {
        table_.clear();
        fail("lane section table cannot be read: " + reader_.lastError());
    }
}

uint32_t LaneInfoList::lookup(uint32_t offset, LaneSetRecords& list) {
    list.clear();
    // This also drops an error left by the constructor, so read that one before the first lookup.
    error_.clear();
    if (offset == 0) return 0;
    if (offset >= length_) return fail("lane data outside the lane section");
    restart();
    reader_.seek(offset);
    const uint32_t sets = reader_.readMbUint32();
    // A lane set takes two bytes at least, which bounds the count.
    if (!ok(length_) || uint64_t{sets} * 2 > length_ - reader_.tell()) {
        return fail("lane set count runs past the lane section");
    }
    for (uint32_t i = 0; i < sets; ++i) {
        auto set = std::make_unique<LaneSetRecord>();
        if (!readLaneSet(*set)) {
            list.clear();
            return 0;
        }
        list.push_back(std::move(set));
    }
    return sets;
}

bool LaneInfoList::readLaneSet(LaneSetRecord& set) {
    const uint64_t lanes = reader_.readMbUint64();
    const uint32_t laneCount = lanes & 15;
    // The low four bits count the lanes and each lane takes the next four: 0x312 is two lanes with
    // arrows 1 and 3.
    for (uint32_t i = 0; i < laneCount; ++i) set.arrows.push_back(static_cast<uint8_t>((lanes >> (4 + 4 * i)) & 15));
    set.recordListLength = reader_.readMbUint32();
    // The length counts from here, and the 64-bit sum cannot wrap. Once end passes the check it
    // fits 32 bits for the cast below.
    const uint64_t end = uint64_t{reader_.tell()} + set.recordListLength;
    if (!ok(length_) || end > length_) {
        fail("lane set records run past the lane section");
        return false;
    }
    for (uint32_t index = 0; reader_.tell() < end; ++index) {
        auto record = std::make_unique<LaneSignRecord>();
        if (!readRecord(static_cast<uint32_t>(end), index, *record)) {
            fail("sign record runs past its lane set");
            return false;
        }
        set.shieldRecords += record->type == kSignTypeShield;
        set.textRecords += record->type == kSignTypeText;
        set.list1Records += (record->listFlags & 1) != 0;
        set.copyFreeList2Records += !record->list(2).empty() && !record->list2IsCopy;
        set.countedFlagRecords += record->countedFlag;
        set.records.push_back(std::move(record));
    }
    return true;
}

bool LaneInfoList::readRecord(uint32_t end, uint32_t index, LaneSignRecord& record) {
    record = LaneSignRecord::unpack(reader_.readMbUint32());
    if (!ok(end)) return false;
    const uint32_t m = record.valueCount;
    // These kinds carry a single list of name ids; their list flags are kept but select nothing.
    if (record.kind != kSignShield) {
        record.position = positionOf(record, index);
        return readList(end, m, false, record.lists[4]);
    }
    record.tableIndex = reader_.readMbUint32();
    if (!ok(end)) return false;
    // An index outside the table is no failure: the record keeps position 0 and no shield.
    if (record.tableIndex < table_.size()) {
        record.position = table_[record.tableIndex].position;
        record.shieldId = table_[record.tableIndex].shieldId;
    }
    const uint32_t f = record.listFlags;
    // Only the last list stored is read by count; one with another behind it ends at a zero. Flags
    // 5 give list 1 up to a zero, then m values of list 3; flags 11 give m values once, used as
    // lists 1 and 2.
    const bool laterListsFollow = (f & 4) || (f & 16);
    if ((f & 1) && !readList(end, m, laterListsFollow || ((f & 2) && !(f & 8)), record.lists[0])) return false;
    if (f & 2) {
        if (f & 8) {
            record.lists[1] = record.lists[0];
            record.list2IsCopy = true;
        } else if (!readList(end, m, laterListsFollow, record.lists[1])) {
            return false;
        }
    }
    if ((f & 4) && !readList(end, m, (f & 16) != 0, record.lists[2])) return false;
    if ((f & 16) && !readList(end, m, false, record.lists[3])) return false;
    return true;
}

bool LaneInfoList::readList(uint32_t end, uint32_t count, bool zeroTerminated, std::vector<uint32_t>& out) {
    if (zeroTerminated) {
        // Every value takes a byte at least, so the record's end stops the walk.
        while (reader_.tell() < end) {
            const uint32_t v = reader_.readMbUint32();
            if (!ok(end)) return false;
            if (v == 0) return true;
            out.push_back(v);
        }
        // The record's end came before the closing zero, so the record is malformed.
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        out.push_back(reader_.readMbUint32());
        if (!ok(end)) return false;
    }
    return true;
}

std::string laneSignName(NameTable& names, NameDictionary* dictionary, uint32_t nameId) {
    std::string text;
    bool raw = false;
    names.decodeWords(dictionary, nameId, text, raw);
    // The words come each with the blank that separates it from the one before.
    const size_t first = text.find_first_not_of(' ');
    // Text that is empty or all blanks gives an empty string.
    return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace korvel
