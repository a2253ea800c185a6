#include "voice/VoiceSettings.h"

#include "core/Publications.h"
#include "storage/SettingRanges.h"
#include "storage/SettingsStore.h"

namespace korvel {

namespace {

class StoreSettings : public VoiceSettings {
public:
    std::optional<std::string> get(std::string_view key) override {
        SettingsStore* store = published().settings;
        return store ? store->find(key) : std::nullopt;
    }
    void set(std::string_view key, std::string_view value) override { setSetting(key, value); }
};

}  // namespace

int VoiceSettings::readInt(std::string_view key, int missing) {
    const std::optional<std::string> value = get(key);
    return checkedSettingNumber(key, value).value_or(missing);
}

std::optional<std::string> MemorySettings::get(std::string_view key) {
    const auto it = values.find(key);
    if (it != values.end()) return it->second;
    return fallback_ ? fallback_(key) : std::nullopt;
}

VoiceSettings& VoiceSettings::store() {
    static StoreSettings settings;
    return settings;
}

}  // namespace korvel
