// Shared helpers of the track-log tests: fixes made up field by field and
// the records of a log file read back.
#pragma once

#include <string>
#include <vector>

#include "navigation/gpslog/NtfFormat.h"
#include "navigation/positioning/GpsFix.h"

namespace korvel::test {

// A 3D fix at the given second of 2024-05-01 (seconds may run past 59).
inline void setFix(GpsFix& fix, int second, int32_t latitude, int32_t longitude, float altitude = 100.5f,
                   int32_t heading = 90, float speedKmh = 50.7f) {
    fix.quality = GpsFix::kFix3D;
    fix.year = 2024;
    fix.month = 5;
    fix.day = 1;
    fix.hour = 0;
    fix.minute = 0;
    fix.second = second;
    fix.latitude = latitude;
    fix.longitude = longitude;
    fix.altitude = altitude;
    fix.heading = heading;
    fix.speedKmh = speedKmh;
}

struct ReadLog {
    std::vector<NtfRecord> records;
    std::vector<bool> deltas;
    uint32_t activeFile = 0;
    uint32_t mask = 0;
    bool complete = false;  // ended at the end of the file, not at damage
};

inline ReadLog readLog(const std::string& path) {
    ReadLog log;
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        return log;
    }
    NtfRecordReader reader(bytes.data(), bytes.size());
    if (!reader.readRecorderHeader()) {
        return log;
    }
    log.activeFile = reader.activeFile();
    log.mask = reader.mask();
    NtfRecord record;
    NtfRecordReader::Step step;
    while ((step = reader.next(record)) == NtfRecordReader::Step::Record) {
        log.records.push_back(record);
        log.deltas.push_back(reader.lastWasDelta());
    }
    log.complete = step == NtfRecordReader::Step::End;
    return log;
}

}  // namespace korvel::test
