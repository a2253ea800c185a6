// Reads arbitrary bytes as the device profile (the card's Korvel.ini): its
// sections, the device's numbers and key bindings, and the values the
// program asks for.
#include "FuzzScratch.h"
#include "platform/PlatformProfile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = korvel::fuzz::scratchPath("fuzz_device_profile", ".ini");
    if (!korvel::fuzz::writeScratch(path, data, size)) return 0;
    korvel::platform::PlatformProfile profile;
    profile.readDevice(std::string_view(reinterpret_cast<const char*>(data), size));
    profile.gpsPort();
    profile.gpsBaudRate();
    profile.number("Settings.ModelCode", 0);
    profile.isTrue("Settings.Demo");
    profile.text("RadarConeAngle");
    profile.platformName();
    // The bound keys as the window reports them, sequences closed by the flush key.
    for (int32_t key : {0x25, 0xC1, 0xC2, 0x0D, korvel::platform::KeyBindings::kFlushKey}) {
        profile.keyBindings().mapKey(key);
    }
    korvel::platform::PlatformProfile plain;
    plain.load(path);
    return 0;
}
