// Opens the application's GPS source as the platform layer does: the serial
// receiver on the device's port table, started on the port and rate the
// settings remember; or a recording named on the command line or by a script.
#pragma once

#include "app/AppWings.h"
#include "navigation/positioning/GpsNmea.h"

#include <functional>
#include <memory>
#include <string>

namespace korvel {

namespace platform {
class GpsPortTable;
class PlatformProfile;
}  // namespace platform

// The started source, or none when the port table holds no port. When the
// profile asks for it, the track-log player of "GPSLog.ntf" in the user
// folder instead (it shows no GPS when the log cannot be read).
std::unique_ptr<GpsNmea> openGpsSource(GpsFix* fix, const platform::PlatformProfile& profile,
                                       const platform::GpsPortTable& ports, const std::string& userFolder = ".");

// The player of a recording, not yet started: a track log (a name containing
// ".ntf" or ".ngl") or an NMEA recording, played `speed` times faster than
// recorded (a track log keeps its own pace), holding its next reading while
// `hold` says so; none with the reason when it cannot be read.
std::unique_ptr<GpsNmea> openGpsRecording(GpsFix* fix, const std::string& path, std::string& reason, uint32_t speed = 1,
                                          std::function<bool()> hold = {});

// The application's hold on a GPS source of the positioning layer.
class GpsNmeaControl : public GpsSourceControl {
public:
    explicit GpsNmeaControl(std::unique_ptr<GpsNmea> source) : source_(std::move(source)) {}

    int statusWord() const override;
    int secondStatusWord() const override;
    bool isEnabled() const override { return source_->isEnabled(); }
    void setEnabled(bool on) override { source_->setEnabled(on); }
    GpsNmea& source() { return *source_; }

private:
    std::unique_ptr<GpsNmea> source_;
};

}  // namespace korvel
