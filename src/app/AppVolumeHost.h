// What the map screen's volume widget asks of the program: whether it has
// a sound player, the stored speaker level, the media player of the audio
// extension, and the registry value of the system's screen-tap click.
#pragma once

#include "screens/map/VolumeControl.h"

namespace korvel {

struct BootServices;
struct PlatformWing;

class AppVolumeHost : public VolumeControlHost {
public:
    // The sound player and the audio extension are the platform wing's; the
    // registry is written through the program's boot services.
    AppVolumeHost(const PlatformWing& platform, const BootServices& boot) : platform_(platform), boot_(boot) {}

    bool hasSoundPlayer() override;
    int speakerLevel() override;
    bool mediaPlayerAvailable() override;
    int writeRegistryNumber(const std::string& key, const std::string& name, uint32_t value) override;

private:
    const PlatformWing& platform_;
    const BootServices& boot_;
};

}  // namespace korvel
