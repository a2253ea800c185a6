// The GPS as the application holds it: the source (the device's receiver,
// or a recording played in its place) and whether reception is on. When
// reception goes off the published fix is cleared, so the map screen shows
// no position until a new fix comes.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

class AppPlatform;
struct NavigationWing;
struct PlatformWing;
struct ScreensWing;

class AppGps {
public:
    static constexpr int kNoSourceStatus = -3;

    // The program hears when reception goes on or off; a recording played
    // fast waits for the voices' prompts.
    AppGps(NavigationWing& navigation, const ScreensWing& screens, const PlatformWing& platform, AppPlatform& program)
        : navigation_(navigation), screens_(screens), platform_(platform), program_(program) {}

    // The source's status words; -3 and 0 without a source.
    int sourceStatus() const;
    int sourceValue() const;
    // The source's enabled flag, or the application's own without a source.
    bool isEnabled() const;
    // Remembers the state before, switches the source and tells the
    // platform; off also clears the fix.
    void setEnabled(bool on);
    // Replaces the source by the player of a recording (an NMEA recording,
    // `speed` times faster than recorded, or a track log) from now on; false
    // with the reason when it cannot be read (the source in use stays then).
    bool playRecording(const std::string& path, std::string& reason, uint32_t speed = 1);
    // Stops the NMEA recording played now once `seconds` of it are driven
    // (a later stop moves it); false with the reason when no such recording
    // plays.
    bool stopDrive(uint32_t seconds, std::string& reason);

private:
    // Clears the fix under the application lock and redraws the map screen.
    void invalidatePosition();

    NavigationWing& navigation_;
    const ScreensWing& screens_;
    const PlatformWing& platform_;
    AppPlatform& program_;
};

}  // namespace korvel
