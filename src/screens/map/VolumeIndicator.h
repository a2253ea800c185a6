// The speaker volume shown over the map for a moment after a volume key: a
// map-button face with the loudspeaker and one bar per volume step (0 to 5).
#pragma once

#include "ui/UIElement.h"

namespace korvel {

class VolumeIndicator : public UIElement {
public:
    static constexpr int kMaxLevel = 5;

    VolumeIndicator();
    void paint(RasterCanvas& canvas) override;
    // Levels outside 0 to 5 keep the shown one.
    void setLevel(int level);
    int level() const { return level_; }

private:
    int level_ = 0;
};

}  // namespace korvel
