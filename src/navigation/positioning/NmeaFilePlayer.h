// A GPS source that plays an NMEA recording instead of a receiver: the
// recorded sentences go through the same receiver as live bytes, one RMC
// sentence (one published reading) per second, as the receiver sent them.
// At the end of the recording the fix shows no GPS.
#pragma once

#include "navigation/positioning/GpsNmea.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace korvel {

class NmeaFilePlayer : public GpsNmea {
public:
    // Recordings above this size are refused rather than held in memory.
    static constexpr size_t kMaxRecordingBytes = 64u << 20;
    // The pause after each RMC sentence: receivers report once a second.
    static constexpr uint32_t kReadingIntervalMs = 1000;
    static constexpr uint32_t kIdleIntervalMs = 1000;

    explicit NmeaFilePlayer(GpsFix* fix);
    ~NmeaFilePlayer() override;

    int setPort(int32_t, int32_t) override { return 0; }
    bool isOpen() const override { return playing_; }
    const char* className() const override { return "NmeaFilePlayer"; }
    bool openSource() override { return playing_; }
    void closeSource() override {}
    void restart() override {}

    // Reads the recording and plays it from its start; false with the
    // reason when it cannot be read (the player then shows no GPS).
    bool openRecording(const std::string& path, std::string& reason);
    bool isPlaying() const { return playing_; }
    // Plays the recording `times` times faster than it was recorded (1 to
    // kMaxSpeed; other values keep the recorded pace), for demonstrations
    // that drive a long route in a short run.
    static constexpr uint32_t kMaxSpeed = 50;
    void setSpeed(uint32_t times);

    // Feeds the sentences up to and including the next RMC sentence (one
    // published reading); false once the recording has ended (the fix then
    // shows no GPS).
    bool playNext();
    void run() override;

    // Whether a sentence is an RMC sentence of any talker ("$GPRMC,", "$GNRMC,"...).
    static bool isRmcSentence(std::string_view line);

private:
    std::mutex recordingLock_;
    std::string recording_;
    size_t position_ = 0;
    std::atomic<bool> playing_{false};
    std::atomic<uint32_t> readingIntervalMs_{kReadingIntervalMs};
};

}  // namespace korvel
