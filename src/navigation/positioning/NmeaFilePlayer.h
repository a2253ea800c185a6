// A GPS source that plays an NMEA recording instead of a receiver: the
// recorded sentences go through the same receiver as live bytes, one RMC
// sentence (one published reading) per second, as the receiver sent them.
// At the end of the recording the fix shows no GPS. The recording is read
// as a stream on the player's thread, a line at a time, so that a pipe or a
// device (a FIFO fed by another program, "/dev/zero") is never held in
// memory and never blocks the thread that opened it.
#pragma once

#include "navigation/positioning/GpsNmea.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace korvel {

class NmeaFilePlayer : public GpsNmea {
public:
    // A line longer than this is no NMEA (a sentence has at most 82
    // characters): the recording ends there.
    static constexpr size_t kMaxLineBytes = 4096;
    // How long one wait for more bytes of a stream lasts before the stop
    // flag is looked at again.
    static constexpr int kReadWaitMs = 100;
    // The pause after each RMC sentence: receivers report once a second.
    static constexpr uint32_t kReadingIntervalMs = 1000;
    static constexpr uint32_t kIdleIntervalMs = 1000;
    // How often a held reading looks whether the hold has ended.
    static constexpr uint32_t kHoldLookMs = 20;

    explicit NmeaFilePlayer(GpsFix* fix);
    ~NmeaFilePlayer() override;

    int setPort(int32_t, int32_t) override { return 0; }
    bool isOpen() const override { return playing_; }
    const char* className() const override { return "NmeaFilePlayer"; }
    bool openSource() override { return playing_; }
    void closeSource() override {}
    void restart() override {}

    // Opens the recording (without waiting for a pipe's writer) to play it
    // from its start; false with the reason when it cannot be opened or is
    // a folder (the player then shows no GPS).
    bool openRecording(const std::string& path, std::string& reason);
    bool isPlaying() const { return playing_; }
    // Plays the recording `times` times faster than it was recorded (1 to
    // kMaxSpeed; other values keep the recorded pace), for demonstrations
    // that drive a long route in a short run.
    static constexpr uint32_t kMaxSpeed = 50;
    void setSpeed(uint32_t times);
    // While `hold` answers true (a prompt being said), a recording played
    // faster than recorded keeps its next reading back: the drive's time
    // stands still, so every prompt is heard whole and none falls due while
    // another is said. At its own pace the recording never waits.
    void setHold(std::function<bool()> hold) { hold_ = std::move(hold); }
    // The drive stops once `readings` readings of the recording were
    // published (at once when as many were), at any pace, until it is
    // stopped further on: a scripted run keeps the car at a moment of the
    // drive while it taps the map around it.
    void stopAfter(uint32_t readings) { stopAfter_ = readings; }

    // Feeds the sentences up to and including the next RMC sentence (one
    // published reading); false once the recording has ended (the fix then
    // shows no GPS).
    bool playNext();
    void run() override;

    // Whether a sentence is an RMC sentence of any talker ("$GPRMC,", "$GNRMC,"...).
    static bool isRmcSentence(std::string_view line);

private:
    // Appends what the recording has next to pending_; false at its end or
    // when the thread is asked to stop while waiting for a stream.
    bool readMore();
    void closeRecording();

    std::mutex recordingLock_;
    int descriptor_ = -1;
    // Bytes read but not yet fed: at most a line and one read.
    std::string pending_;
    std::atomic<bool> playing_{false};
    std::atomic<uint32_t> readingIntervalMs_{kReadingIntervalMs};
    std::function<bool()> hold_;
    // Readings published of the recording opened last.
    std::atomic<uint32_t> played_{0};
    std::atomic<uint32_t> stopAfter_{UINT32_MAX};
};

}  // namespace korvel
