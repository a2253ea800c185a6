/*
 * Holds the rules of the track log records for writing and reading: the size bound, the test for
 * deltas, the conversion of dates and numbers, and a reader that decodes from memory. The reader
 * needs its mask first, from one of the header methods or startAt, and then next is called until
 * it stops returning records. The caller passes the same record back each time, since deltas are
 * applied to it.
 */
#include "navigation/gpslog/NtfFormat.h"

#include <bit>
#include <cmath>
#include <limits>

#include "core/io/File.h"
#include "datafile/MapFormat.h"

namespace korvel {
namespace {

// Bits a delta of each field is allowed to take.
constexpr std::array<int, kNtfFieldCount> kDeltaWidth = {8, 16, 16, 16, 16, 16, 8, 8, 8, 8, 16};
// Tag and time.
constexpr size_t kRecordPrefixBytes = 10;

bool hasField(uint32_t mask, int field) {
    return (mask >> field & 1) != 0;
}

}  // namespace

size_t ntfWorstCaseRecordSize(uint32_t mask) {
    // An upper bound, with each field in the mask at its longest encoding. The recorder adds it to
    // the file size to switch files before the limit can be passed.
    return kRecordPrefixBytes + kMbMaxBytes * static_cast<size_t>(std::popcount(mask & 0xFFFF));
}

bool ntfDeltaFits(const NtfRecord& previous, const NtfRecord& current, uint32_t mask) {
    // A delta stores no time and the reader adds one second, so any other gap needs a full record.
    if (static_cast<int64_t>(current.time) - previous.time != 1) {
        return false;
    }
    for (int field = 0; field < kNtfFieldCount; ++field) {
        if (!hasField(mask, field)) {
            continue;
        }
        const int64_t delta = static_cast<int64_t>(previous.values[field]) - current.values[field];
        // A width of 8 gives 128, so deltas from -128 to 127 fit.
        const int64_t limit = int64_t{1} << (kDeltaWidth[field] - 1);
        if (delta < -limit || delta >= limit) {
            return false;
        }
    }
    return true;
}

int64_t ntfSecondsSinceEpoch(int year, int month, int day, int hour, int minute, int second) {
    // Days from the civil date, counted in 400-year eras starting in March.
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    // Rounds down for negative years too: -1 belongs to era -1, where plain division would give 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t shiftedMonth = month > 2 ? month - 3 : month + 9;
    // Counting from March puts the leap day last, so month lengths follow one formula: April 1
    // gives (153 + 2) / 5 = 31 days.
    const int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the era is 4 and the day of the era 135080, so 584388 + 135080 - 719468 gives
    // day 0.
    const int64_t days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

int32_t ntfTruncate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // Casting a double outside the int32_t range is undefined, so such values are clamped first;
    // 12.9 becomes 12 and -12.9 becomes -12.
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

NtfRecordReader::NtfRecordReader(const uint8_t* data, size_t size) : size_(size) {
    reader_.initOnMemory(data, size);
}

bool NtfRecordReader::readRecorderHeader() {
    activeFile_ = reader_.readMbUint32();
    mask_ = reader_.readMbUint32();
    goodEnd_ = recordStart_ = reader_.tell();
    return !reader_.failed();
}

bool NtfRecordReader::readUploadHeader() {
    activeFile_ = reader_.readUint32();
    mask_ = reader_.readUint32();
    goodEnd_ = recordStart_ = reader_.tell();
    return !reader_.failed();
}

void NtfRecordReader::startAt(size_t offset, uint32_t mask) {
    // The offset must be the start of a record. If that record is a delta, the first call of next
    // needs the record before it.
    reader_.seek(static_cast<uint32_t>(offset));
    mask_ = mask;
    goodEnd_ = recordStart_ = offset;
}

NtfRecordReader::Step NtfRecordReader::next(NtfRecord& record) {
    if (reader_.failed()) {
        return Step::Corrupt;
    }
    if (reader_.tell() >= size_) {
        return Step::End;
    }
    recordStart_ = reader_.tell();
    const uint32_t tag = reader_.readMbUint32();
    if (tag != kNtfFullTag && tag != kNtfDeltaTag) {
        reader_.fail("unknown record tag");
        return Step::Corrupt;
    }
    // Decoding goes into a copy, so a torn record leaves the caller's last good values unchanged.
    NtfRecord read = record;
    lastWasDelta_ = tag == kNtfDeltaTag;
    read.time = lastWasDelta_ ? static_cast<int32_t>(static_cast<uint32_t>(record.time) + 1) : reader_.readMbInt32();
    for (int field = 0; field < kNtfFieldCount; ++field) {
        if (!hasField(mask_, field)) {
            continue;
        }
        const int32_t value = reader_.readMbInt32();
        // Deltas are previous minus current: from 500 to 503 the log holds -3, and 500 - (-3)
        // gives 503. Unsigned arithmetic makes damaged values wrap instead of overflowing.
        read.values[field] =
            lastWasDelta_
                ? static_cast<int32_t>(static_cast<uint32_t>(record.values[field]) - static_cast<uint32_t>(value))
                : value;
    }
    if (reader_.failed()) {
        return Step::Corrupt;
    }
    record = read;
    // Moves only after a whole record, so it marks where the recorder can cut a torn tail.
    goodEnd_ = reader_.tell();
    return Step::Record;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    File file;
    if (!file.open(path)) {
        return false;
    }
    out.resize(file.size());
    // An empty file counts as read, so callers that need content check for that themselves; a
    // short read fails.
    return out.empty() || file.read(out.data(), out.size()) == static_cast<int64_t>(out.size());
}

}  // namespace korvel
