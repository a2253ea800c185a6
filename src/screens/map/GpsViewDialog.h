// The GPS status screen: the signal of up to twelve satellites, the fix
// indicator, a compass with the heading, the position in the chosen
// coordinate format, altitude and speed in the user's units and a status
// line. It reads the application's fix and redraws itself every second.
#pragma once

#include "geometry/GeoAngle.h"
#include "screens/ScreenId.h"
#include "ui/DialogId.h"
#include "ui/NamedFields.h"
#include "ui/TickReceiver.h"
#include "ui/dialogs/BaseDialog.h"
#include "ui/text/SevenSegmentText.h"

#include <string>
#include <vector>

namespace korvel {

class GpsFix;

// One bar of the satellite gauge.
struct GpsViewSatellite {
    int listed = 0;
    int snr = 0;
    bool used = false;
    bool inView = false;
};

class GpsViewDialog : public BaseDialog, public TickReceiver, public NamedFields {
public:
    static constexpr int kBars = 12;
    static constexpr int kRedrawMs = 1000;

    explicit GpsViewDialog(const GpsFix& fix);
    ~GpsViewDialog() override;

    const char* getClassName() const override { return "GpsViewDialog"; }
    int getDialogId() const override { return kGpsViewDialog; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;
    void handlePointer(int kind, PointerEvent& event) override;
    // Every tick of the dialog stack: toggles the blink and redraws once a
    // second has gathered.
    void onTick() override;
    // The title and the texts of the last paint: the position with its
    // hemisphere, altitude and speed with their units, the status line,
    // then each number the paint drew in seven-segment digits ("Digits").
    std::vector<NamedField> namedFields() const override;

    // The bar level in percent of an SNR: 0 below 5, at most 100.
    static float signalLevel(int snr);
    // The satellites that are used or in view, padded to twelve and sorted
    // (used first, then in view, then by stronger signal).
    static std::vector<GpsViewSatellite> displaySatellites(const GpsFix& fix);
    // "Status: ..." for the fix; empty when the quality has no line.
    static std::string statusLine(const GpsFix& fix);

    // "%4d" altitude and "%3d" speed and their units, by "DistanceUnits".
    std::string altitudeText() const;
    std::string speedText() const;
    static const char* altitudeUnit();
    static const char* speedUnit();
    const std::string& title() const { return headerBar.title(); }
    int coordinateFormat() const { return coordinateFormat_; }
    int iconSize() const { return iconSize_; }
    bool blink() const { return blink_; }
    // Used satellites drawn with a bar at the last paint.
    int usedWithBar() const { return usedWithBar_; }
    const Rect& coordinateArea() const { return coordinateArea_; }

private:
    void paintFixIndicator(RasterCanvas& canvas);
    void paintGauge(RasterCanvas& canvas);
    void paintCompass(RasterCanvas& canvas);
    void paintCoordinates(RasterCanvas& canvas);
    void paintAltitudeAndSpeed(RasterCanvas& canvas);
    void drawText(RasterCanvas& canvas, const std::string& text, int x, int baseline, uint32_t colour);
    // A number in seven-segment digits of the given height, its first cell's
    // top-left corner at (x, y); answers the width drawn.
    int drawDigits(RasterCanvas& canvas, int x, int y, int height, const std::string& text);

    const GpsFix& fix_;
    GeoAngle latitude_;
    GeoAngle longitude_;
    bool blink_ = false;
    int elapsed_ = 0;
    int iconSize_ = 16;
    int coordinateFormat_ = 0;
    int fontSize_ = 12;
    Rect indicator_, gauge_, compass_, coordinates_, values_, status_;
    Rect coordinateArea_;
    int usedWithBar_ = 0;
    // The numbers the last paint drew in seven-segment digits, in order.
    std::vector<std::string> drawnDigits_;
    SevenSegmentText digits_;
};

// A new GPS status screen on the fix, for the caller to show.
GpsViewDialog* showGpsViewDialog(const GpsFix& fix);

}  // namespace korvel
