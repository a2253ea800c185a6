// Frames a stream of NMEA 0183 characters into sentences, checks their XOR
// checksums and writes what the RMC, GGA, GSA, GSV and VTG sentences carry into
// the GPS fix, publishing it once per RMC. Every GPS source that reads NMEA bytes
// feeds them through here, one character at a time.
#pragma once

#include "navigation/positioning/GpsFix.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvel {

class NmeaReceiver {
public:
    static constexpr int kMaxSentenceLength = 160;
    // Results of parseSentence.
    static constexpr int kIgnored = 0;
    static constexpr int kParsed = 1;
    static constexpr int kPositionRead = 2;
    // The device model whose receiver reports satellites without signal as used.
    static constexpr int kModelCountingSilentSatellites = 28;

    explicit NmeaReceiver(GpsFix* fix);
    virtual ~NmeaReceiver() = default;
    NmeaReceiver(const NmeaReceiver&) = delete;
    NmeaReceiver& operator=(const NmeaReceiver&) = delete;

    // Feeds one received character.
    void onChar(char c);
    void feed(std::string_view bytes) {
        for (char c : bytes) {
            onChar(c);
        }
    }
    // Parses the completed sentence; kPositionRead when an RMC gave a position.
    int parseSentence();
    // Drops the sentence being assembled.
    void clearSentence() { length_ = 0; }
    // Sentences so far whose checksum held and whose kind the receiver reads:
    // none in a whole file means it is no receiver log at all.
    size_t sentencesRead() const { return sentencesRead_; }

    // A valid RMC was read: clears the satellites while disabled, then publishes.
    virtual void onFix();
    // Switching off marks the receiver lost.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    // The device model code of the device profile.
    void setDeviceModel(int modelCode) { correctSatelliteCount_ = modelCode == kModelCountingSilentSatellites; }

    void clearSatelliteInfo();
    void markReceiverLost();

    GpsFix* fix() const { return fix_; }
    std::string_view sentence() const { return {sentence_, static_cast<size_t>(length_)}; }

private:
    void endSentence();
    void append(char c);
    bool parseRmc(std::string_view s);
    void parseGga(std::string_view s);
    void parseGsa(std::string_view s);
    void parseGsv(std::string_view s);
    void parseVtg(std::string_view s);
    void correctSatelliteCount(int usedWithSignal);

    GpsFix* fix_;
    std::atomic<bool> enabled_{true};
    bool correctSatelliteCount_ = false;
    char sentence_[kMaxSentenceLength + 3] = {};
    int length_ = 0;
    uint32_t computedChecksum_ = 0;
    uint32_t receivedChecksum_ = 0;
    bool inChecksum_ = false;
    size_t sentencesRead_ = 0;
    // Receivers that send no GSA have their fix mode taken from GGA, and
    // those that send neither from the RMC status.
    bool gsaSeen_ = false;
    bool ggaSeen_ = false;
    // The speed of the last VTG, for an RMC whose speed field is empty;
    // negative when there is none.
    float vtgSpeedKmh_ = -1.0f;
};

}  // namespace korvel
