/*
 * Answers the map screen's volume widget from the platform wing and the settings, and passes
 * registry writes to the function in the boot services, answering kNoRegistry while that function
 * is empty.
 */
#include "app/AppVolumeHost.h"

#include "app/AppWings.h"
#include "app/BootServices.h"
#include "storage/SettingsStore.h"

namespace korvel {

namespace {
constexpr int kNoRegistry = 1;
}

bool AppVolumeHost::hasSoundPlayer() {
    return platform_.voices != nullptr;
}

int AppVolumeHost::speakerLevel() {
    return getSettingInt("SpeakerVolume");
}

bool AppVolumeHost::mediaPlayerAvailable() {
    return platform_.audioExtension != nullptr && platform_.audioExtension->isAvailable();
}

int AppVolumeHost::writeRegistryNumber(const std::string& key, const std::string& name, uint32_t value) {
    const auto& write = boot_.writeRegistryNumber;
    return write ? write(key, name, value) : kNoRegistry;
}

}  // namespace korvel
