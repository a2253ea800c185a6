// What the settings pages ask of the device: its sound, screensaver,
// backlight and GPS ports, and the effects of the settings that change it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

// A GPS port as the settings list offers it.
struct GpsPortChoice {
    int32_t port = -1;
    // The device path, "" for the automatic entries.
    std::string devicePath;
};

class DeviceSettingsHost {
public:
    virtual ~DeviceSettingsHost() = default;

    // The program has a sound output, a screensaver timer and a backlight
    // it can set.
    virtual bool hasSoundOutput() = 0;
    virtual bool hasScreensaver() = 0;
    virtual bool canSetBacklight() = 0;
    // The GPS ports in the order offered, and the serial speeds.
    virtual std::vector<GpsPortChoice> gpsPorts() = 0;
    virtual std::vector<uint32_t> gpsBaudRates() = 0;
    virtual bool gpsEnabled() = 0;
    virtual void reopenGps(int32_t port, uint32_t baud) = 0;
    virtual void setGpsEnabled(bool on) = 0;

    // Effects of confirmed settings, each after its key was written.
    virtual void applyLightMode() = 0;
    virtual void reloadKeyboardMode() = 0;
    virtual void formatClock() = 0;
    virtual void setScreensaver(bool on) = 0;
    // Powers the device off (the system suspends it); where it cannot, the
    // reason is logged and the program goes on.
    virtual void suspendDevice() = 0;
};

}  // namespace korvel
