// Small voice archives for the voice tests, written with the archive and
// language-table writers: a header, the six text tables, a configuration
// and PCM prompts.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeVoiceHost.h"
#include "voice/SoundPlayer.h"
#include "voice/VoiceSettings.h"

namespace korvel::test {

struct VoiceSpec {
    int languageId = 0;
    std::string name = "Anna";
    std::string caption = "English";
    std::string sortKey = "English Anna";
    uint16_t format = 206;  // the header's second version number
    bool tts = false;
    std::string config;  // "configV3"; none when empty
    // Table 6 texts (number: text).
    std::map<int, std::string> speech = {{1, "OK"}};
    bool withDemoTable = true;
    bool withSpeechHeader = true;  // the entry "header" of a speech voice
    // Further entries (prompts).
    std::map<std::string, std::vector<uint8_t>> entries;
};

// Writes the archive to `path`; fails the test on a writer error.
void writeVoiceArchive(const std::string& path, const VoiceSpec& spec);

// A PCM WAVE entry of `samples` (mono 16-bit at `rate`).
std::vector<uint8_t> waveEntry(const std::vector<int16_t>& samples, uint32_t rate = 16000);

// A configuration with the given sections and templates inside "KVVoice".
std::string voiceConfig(const std::string& body);

using MapSettings = MemorySettings;

}  // namespace korvel::test

#include <condition_variable>
#include <mutex>

#include "platform/AudioOutput.h"

namespace korvel::test {

// An audio output that keeps a copy of every block. In automatic mode each
// block is reported at once; otherwise blocks wait for release().
class RecordingOutput : public platform::AudioOutput {
public:
    bool open(uint32_t rate) override;
    void close() override;
    bool isOpen() const override { return rate_ != 0; }
    uint32_t rate() const override { return rate_; }
    bool queue(const int16_t* samples, size_t count) override;
    void reset() override { release(); }
    // Reports every held block.
    void release();
    // The blocks queued so far, read while the player may add more.
    size_t blockCount() {
        std::lock_guard lock(mutex_);
        return blocks.size();
    }

    bool automatic = true;
    int refuseOpens = 0;  // this many opens fail first
    std::vector<uint32_t> opens;
    std::vector<std::vector<int16_t>> blocks;
    std::vector<uint32_t> blockRates;

private:
    std::mutex mutex_;
    size_t held_ = 0;
    uint32_t rate_ = 0;
};

}  // namespace korvel::test
