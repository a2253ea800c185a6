// What the map screen's volume widget asks of the program: whether it has
// a sound player, the stored speaker level, the media player of the audio
// extension, and the registry value of the system's screen-tap click.
#pragma once

#include "screens/map/VolumeControl.h"

namespace korvel {

class Application;

class AppVolumeHost : public VolumeControlHost {
public:
    explicit AppVolumeHost(Application& app) : app_(app) {}

    bool hasSoundPlayer() override;
    int speakerLevel() override;
    bool mediaPlayerAvailable() override;
    int writeRegistryNumber(const std::string& key, const std::string& name, uint32_t value) override;

private:
    Application& app_;
};

}  // namespace korvel
