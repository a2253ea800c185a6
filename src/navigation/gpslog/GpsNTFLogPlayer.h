// A GPS source that replays a recorded track log instead of a receiver: one
// record about every second is written into the GPS fix and published, so
// that the program behaves as if driving. Reads the recorder's NTF logs and
// the upload form (names containing ".ngl").
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "navigation/gpslog/NtfFormat.h"
#include "navigation/positioning/GpsNmea.h"

namespace korvel {

class GpsNTFLogPlayer : public GpsNmea {
public:
    static constexpr uint32_t kRecordIntervalMs = 990;
    static constexpr uint32_t kIdleIntervalMs = 1000;

    explicit GpsNTFLogPlayer(GpsFix* fix);
    ~GpsNTFLogPlayer() override;

    int setPort(int32_t, int32_t) override { return 0; }
    bool isOpen() const override { return fileOpen_; }
    const char* className() const override { return "GpsNTFLogPlayer"; }
    bool openSource() override { return fileOpen_; }
    void closeSource() override {}
    void restart() override {}

    // Opens "folder/name" and starts over; false when it cannot be read or
    // its header is malformed (the player then shows no GPS).
    bool openLog(const std::string& name, const std::string& folder);
    bool isPlaying() const { return playing_; }

    // One pass of the playback without its pause: reads the next record and
    // publishes it when it and the record before carry a time; at the end
    // of the log (or when nothing plays) publishes the no-GPS state. Whether
    // a record was published.
    bool playNext();
    void run() override;

private:
    enum class Next { Publish, Base, Ended, NothingPlays };
    // The next record under the log lock; at the end the log is closed.
    Next readNext(NtfRecord& record);
    void publish(const NtfRecord& record);

    // Guards the log against a new openLog while the thread reads it.
    std::mutex logLock_;
    std::vector<uint8_t> bytes_;
    std::unique_ptr<NtfRecordReader> reader_;
    bool fileOpen_ = false;
    uint32_t recordsRead_ = 0;
    NtfRecord previous_;
    std::atomic<bool> playing_{false};
};

}  // namespace korvel
