// The settings the voice code reads and writes ("SpeakerVolume", "Lang"):
// the program's settings store, or a table of a test.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

class VoiceSettings {
public:
    virtual ~VoiceSettings() = default;
    // The value, or nothing when the setting is missing.
    virtual std::optional<std::string> get(std::string_view key) = 0;
    virtual void set(std::string_view key, std::string_view value) = 0;

    // The value as a decimal number checked against its range (see
    // storage/SettingRanges.h); `missing` when absent or no number.
    int readInt(std::string_view key, int missing);

    // The process-wide settings store.
    static VoiceSettings& store();
};

// Settings held in memory (tools, tests): a missing key answers `fallback`
// when one is given.
class MemorySettings : public VoiceSettings {
public:
    using Fallback = std::optional<std::string> (*)(std::string_view key);

    explicit MemorySettings(Fallback fallback = nullptr) : fallback_(fallback) {}

    std::optional<std::string> get(std::string_view key) override;
    void set(std::string_view key, std::string_view value) override { values[std::string(key)] = value; }

    std::map<std::string, std::string, std::less<>> values;

private:
    Fallback fallback_;
};

}  // namespace korvel
