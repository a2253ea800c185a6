// The next-maneuver panel of the map screen: the maneuver picture (with the
// exit number of a roundabout) above the distance to it and its unit.
#pragma once

#include "ui/elements/OverlayPanel.h"
#include "ui/lists/TwoLineCaption.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korvel {

struct Shape;

// The guidance's maneuver record; the first word is the maneuver word
// (kind, direction, flags, count).
using ManeuverRecord = std::array<uint32_t, 13>;

// The picture part of the panel: the maneuver picture and the exit number
// over it.
class ManeuverIconElement : public UIElement {
public:
    void paint(RasterCanvas& canvas) override;
    const Shape* picture = nullptr;
    std::string exitText;
};

class ManeuverWidget : public OverlayPanel {
public:
    // The command the panel sends its dialog when it is tapped.
    static constexpr int kTapCommand = -36;
    // The lowest caption line (pixels): its text, 70 % of it, stays legible;
    // lower lines stand side by side.
    static constexpr int kMinCaptionLine = 16;
    // Language texts (table 6) of the units.
    enum UnitText { kKilometres = 414, kMetres = 415, kMiles = 417, kYards = 418, kFeet = 419 };

    struct DistanceText {
        std::string value;
        int unit = 0;
    };

    ManeuverWidget();
    ~ManeuverWidget() override;

    // The picture of a maneuver (the built-in icon of its word by default,
    // flag: the map drives on the left); the map screen may supply its own.
    using PictureFunction = std::function<const Shape*(const ManeuverRecord& record, bool flag)>;
    PictureFunction pictureOf;

    void setManeuver(const ManeuverRecord& record, bool flag, uint32_t metres);
    void handlePointer(int kind, PointerEvent& event) override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;

    // The distance in the user's units: "DistanceUnits" "kph" is metric,
    // language 47 counts feet, the others yards.
    static DistanceText distanceText(uint32_t metres, const std::string& distanceUnits, int32_t language);

    TwoLineCaption* caption() const { return caption_.get(); }
    const ManeuverIconElement& icon() const { return icon_; }
    const ImageWidget& captionWidget() const { return captionWidget_; }
    bool pictureChanged() const { return pictureChanged_; }
    const Rect& frame() const { return frame_; }
    const Rect& separator() const { return separator_; }

    int16_t borderWidth = 2;

private:
    void layoutCaptionLines(const Rect& caption);

    std::unique_ptr<TwoLineCaption> caption_;
    ManeuverIconElement icon_;
    ImageWidget captionWidget_;
    bool pictureChanged_ = false;
    uint32_t distance_ = 0;
    Rect frame_;
    Rect separator_;
};

}  // namespace korvel
