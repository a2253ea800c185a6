// The NTF track-log format shared by the recorder, the player and the upload:
// a header of two unsigned varints (active file number, field mask) or, in
// the upload form (".ngl"), two little-endian u32 (1, field mask), then full
// records (tag 102, time, one value per mask bit) and delta records (tag 119,
// one difference per mask bit) to the end of the file. A delta record is the
// fix exactly one second after the record before it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "datafile/MapReader.h"

namespace korvel {

constexpr uint32_t kNtfFullTag = 102;
constexpr uint32_t kNtfDeltaTag = 119;
// Fields the mask can select: bits 0 to 10; higher bits carry nothing.
constexpr int kNtfFieldCount = 11;
// Latitude, longitude, altitude, course and speed.
constexpr uint32_t kNtfRecorderMask = 62;
constexpr size_t kNglHeaderSize = 8;

enum NtfField : int {
    kNtfQuality = 0,
    kNtfLatitude = 1,
    kNtfLongitude = 2,
    kNtfAltitude = 3,
    kNtfCourse = 4,
    kNtfSpeed = 5,
    kNtfHdop = 6,
    kNtfPdop = 7,
    kNtfVdop = 8,
    kNtfSatellites = 9,
    kNtfAccuracy = 10,
};

// One record as stored: its time (seconds since 1970, UTC) and the integer
// value of every field (fields outside the mask stay as they were).
struct NtfRecord {
    int32_t time = 0;
    std::array<int32_t, kNtfFieldCount> values{};
};

// Worst-case bytes of one record with this mask.
size_t ntfWorstCaseRecordSize(uint32_t mask);
// Whether `current` can be written as a delta record after `previous`: one
// second later and every difference fits the field's delta width.
bool ntfDeltaFits(const NtfRecord& previous, const NtfRecord& current, uint32_t mask);
// Seconds since 1970-01-01 00:00:00 of a UTC date and time (proleptic
// Gregorian calendar).
int64_t ntfSecondsSinceEpoch(int year, int month, int day, int hour, int minute, int second);
// A reading as a stored integer: truncated toward zero, saturated to the
// 32-bit range, 0 for a value that is not a number.
int32_t ntfTruncate(double value);

// Reads the records of a log held in memory, checking every step: a record
// cut short or an unknown tag ends the valid part of the log.
class NtfRecordReader {
public:
    enum class Step { Record, End, Corrupt };

    // `data` holds the whole log (header included, the caller keeps it).
    NtfRecordReader(const uint8_t* data, size_t size);
    // Reads the recorder header (two varints); false when it is malformed.
    bool readRecorderHeader();
    // Reads the 8-byte upload header; false when it is shorter.
    bool readUploadHeader();
    // Starts at `offset` with this mask, without a header.
    void startAt(size_t offset, uint32_t mask);

    // The next record into `record`, which holds the previous one on entry
    // (a delta record is applied to it). On Corrupt the record is unchanged.
    Step next(NtfRecord& record);

    uint32_t activeFile() const { return activeFile_; }
    uint32_t mask() const { return mask_; }
    bool lastWasDelta() const { return lastWasDelta_; }
    // Offset of the last record's tag and just behind the last good record.
    size_t recordStart() const { return recordStart_; }
    size_t goodEnd() const { return goodEnd_; }

private:
    MapReader reader_;
    size_t size_;
    uint32_t activeFile_ = 0;
    uint32_t mask_ = 0;
    bool lastWasDelta_ = false;
    size_t recordStart_ = 0;
    size_t goodEnd_ = 0;
};

// The whole file, or nothing when it cannot be read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out);

}  // namespace korvel
