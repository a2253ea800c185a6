#include "navigation/gpslog/GpsLogRecorder.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace korvel {

GpsLogRecorder::GpsLogRecorder(std::string userFolder) : folder_(std::move(userFolder)) {}

GpsLogRecorder::~GpsLogRecorder() {
    stop();
}

std::string GpsLogRecorder::logPath(const std::string& folder, uint32_t number) {
    return folder + "/GPSLog" + std::to_string(number) + ".ntf";
}

bool GpsLogRecorder::start() {
    std::lock_guard guard(lock_);
    if (!recording_ && open()) {
        fullRecordDue_ = true;
        recording_ = true;
    }
    return recording_;
}

void GpsLogRecorder::stop() {
    std::lock_guard guard(lock_);
    if (!recording_) {
        return;
    }
    fullRecordDue_ = true;
    recording_ = false;
    writer_.flush();
    writer_.reset();
    file_.close();
}

bool GpsLogRecorder::isRecording() {
    std::lock_guard guard(lock_);
    return recording_;
}

bool GpsLogRecorder::open() {
    std::vector<uint8_t> first;
    if (readWholeFile(logPath(folder_, 1), first) && !first.empty()) {
        NtfRecordReader reader(first.data(), first.size());
        const uint32_t active = reader.readRecorderHeader() ? reader.activeFile() : 0;
        if (active == 1 || active == 2) {
            return continueFile(logPath(folder_, active)) || createFile(active);
        }
    }
    return createFile(1);
}

// Continues a log after its last complete record: a tail torn by a crash
// (the buffer reaches the file in pieces) or damaged bytes are cut off, so
// that the records appended now stay readable. A log of another field mask
// cannot be continued.
bool GpsLogRecorder::continueFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        return false;
    }
    NtfRecordReader reader(bytes.data(), bytes.size());
    if (!reader.readRecorderHeader() || reader.mask() != mask_) {
        return false;
    }
    NtfRecord record;
    while (reader.next(record) == NtfRecordReader::Step::Record) {}
    if (reader.goodEnd() < bytes.size()) {
        std::error_code error;
        std::filesystem::resize_file(path, reader.goodEnd(), error);
        if (error) {
            return false;
        }
    }
    if (!file_.open(path, 0, 0) || file_.seekEnd() < 0) {
        file_.close();
        return false;
    }
    activeFile_ = reader.activeFile();
    fileSize_ = static_cast<uint32_t>(reader.goodEnd());
    writer_.attach(&file_);
    return true;
}

bool GpsLogRecorder::createFile(uint32_t number) {
    activeFile_ = number;
    fileSize_ = 0;
    if (!file_.open(logPath(folder_, number), 1, 0)) {
        writer_.reset();
        return false;
    }
    writer_.attach(&file_);
    writeHeader();
    // The header goes out at once: a log cut short by a crash still names
    // its active file and mask.
    writer_.flush();
    return true;
}

void GpsLogRecorder::writeHeader() {
    fileSize_ += static_cast<uint32_t>(writer_.writeMbUint32(activeFile_));
    fileSize_ += static_cast<uint32_t>(writer_.writeMbUint32(mask_));
}

// The file being left names the new active file in its first byte; a
// failure to create the new file leaves the recorder without a file, and
// later records are dropped.
void GpsLogRecorder::switchFiles() {
    const uint32_t next = activeFile_ == 1 ? 2 : 1;
    writer_.flush();
    if (file_.isOpen()) {
        const uint8_t header = static_cast<uint8_t>(next);
        file_.rewind();
        file_.write(&header, 1);
        file_.close();
    }
    createFile(next);
}

void GpsLogRecorder::recordFix(const GpsFix& fix) {
    std::lock_guard guard(lock_);
    if (!recording_ || fix.quality < GpsFix::kFix2D) {
        return;
    }
    const bool dated = fix.year > 0 && fix.month > 0 && fix.day > 0;
    current_.time =
        static_cast<int32_t>(ntfSecondsSinceEpoch(fix.year, fix.month, fix.day, fix.hour, fix.minute, fix.second));
    auto& values = current_.values;
    values[kNtfQuality] = fix.quality;
    values[kNtfLatitude] = fix.latitude;
    values[kNtfLongitude] = fix.longitude;
    values[kNtfAltitude] = fix.altitude == GpsFix::kNoAltitude ? 0 : ntfTruncate(fix.altitude);
    values[kNtfCourse] = fix.heading;
    values[kNtfSpeed] = ntfTruncate(fix.speedKmh);
    values[kNtfHdop] = ntfTruncate(fix.hdop);
    values[kNtfPdop] = ntfTruncate(fix.pdop);
    values[kNtfVdop] = ntfTruncate(fix.vdop);
    values[kNtfSatellites] = fix.satellitesUsed;
    values[kNtfAccuracy] = fix.horizontalAccuracy;

    bool full = fullRecordDue_ || !dated || !previousDated_ || !ntfDeltaFits(previous_, current_, mask_);
    fullRecordDue_ = false;
    if (sizeLimit_ < fileSize_ + ntfWorstCaseRecordSize(mask_)) {
        switchFiles();
        full = true;
    }
    if (++recordsSinceFlush_ > kRecordsPerFlush) {
        writer_.flush();
        recordsSinceFlush_ = 0;
    }
    writeRecord(full);
    previous_ = current_;
    previousDated_ = dated;
}

void GpsLogRecorder::writeRecord(bool full) {
    size_t written = writer_.writeMbUint32(full ? kNtfFullTag : kNtfDeltaTag);
    if (full) {
        written += writer_.writeMbInt32(current_.time);
    }
    for (int field = 0; field < kNtfFieldCount; ++field) {
        if ((mask_ >> field & 1) == 0) {
            continue;
        }
        // Deltas are taken between the stored integers, so that a reader
        // adding them up gets exactly the values a full record would hold.
        written +=
            writer_.writeMbInt32(full ? current_.values[field] : previous_.values[field] - current_.values[field]);
    }
    fileSize_ += static_cast<uint32_t>(written);
}

}  // namespace korvel
