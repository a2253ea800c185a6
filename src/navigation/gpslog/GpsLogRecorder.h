// Records every published fix of 2D quality or better into the NTF track
// logs "GPSLog1.ntf" and "GPSLog2.ntf" of the user folder, up to 1 MiB each,
// switching between them so that the newest track always survives in one.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "core/io/WritableFile.h"
#include "datafile/MbFileWriter.h"
#include "navigation/gpslog/GpsLogChunkList.h"
#include "navigation/gpslog/NtfFormat.h"
#include "navigation/positioning/GpsFix.h"

namespace korvel {

class GpsLogRecorder : public GpsFixListener {
public:
    static constexpr uint32_t kSizeLimit = 0x100000;
    // The buffer is written out at every 61st record.
    static constexpr int kRecordsPerFlush = 60;

    explicit GpsLogRecorder(std::string userFolder);
    ~GpsLogRecorder() override;

    // Opens the log to continue (or a new one); true when recording.
    bool start();
    // Writes out what is buffered and closes the log.
    void stop();
    bool isRecording();
    void recordFix(const GpsFix& fix) override;

    // "%s/GPSLog%d.ntf" of the folder.
    static std::string logPath(const std::string& folder, uint32_t number);
    // What the next upload sends: the records newer than the last upload
    // the service took (its time starts as the setting "GpsLogLastTimestamp").
    GpsLogChunkList& uploadChunks() { return uploadChunks_; }

private:
    bool open();
    bool continueFile(const std::string& path);
    bool createFile(uint32_t number);
    void switchFiles();
    void writeRecord(bool full);
    void writeHeader();

    std::mutex lock_;
    std::string folder_;
    uint32_t sizeLimit_ = kSizeLimit;
    int recordsSinceFlush_ = 0;
    bool recording_ = false;
    uint32_t mask_ = kNtfRecorderMask;
    NtfRecord current_;
    NtfRecord previous_;
    bool previousDated_ = false;
    bool fullRecordDue_ = true;
    uint32_t fileSize_ = 0;
    uint32_t activeFile_ = 1;
    MbFileWriter writer_;
    WritableFile file_;
    GpsLogChunkList uploadChunks_;
};

}  // namespace korvel
