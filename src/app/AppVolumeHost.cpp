#include "app/AppVolumeHost.h"

#include "app/Application.h"
#include "storage/SettingsStore.h"

namespace korvel {

namespace {
constexpr int kNoRegistry = 1;
}

bool AppVolumeHost::hasSoundPlayer() {
    return app_.platform().voices != nullptr;
}

int AppVolumeHost::speakerLevel() {
    return getSettingInt("SpeakerVolume");
}

bool AppVolumeHost::mediaPlayerAvailable() {
    return app_.platform().audioExtension != nullptr && app_.platform().audioExtension->isAvailable();
}

int AppVolumeHost::writeRegistryNumber(const std::string& key, const std::string& name, uint32_t value) {
    const auto& write = app_.bootServices().writeRegistryNumber;
    return write ? write(key, name, value) : kNoRegistry;
}

}  // namespace korvel
