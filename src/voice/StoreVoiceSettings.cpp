// The voice settings of the program's settings store, apart from the
// in-memory ones: a program that never opens the store (the tools) links
// no database code.
#include "core/Publications.h"
#include "storage/SettingsStore.h"
#include "voice/VoiceSettings.h"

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

VoiceSettings& VoiceSettings::store() {
    static StoreSettings settings;
    return settings;
}

}  // namespace korvel
