// What the rows of the route lists (the road book and the roads list)
// share: the picture size for the canvas's icon size, a distance in the
// user's units, and labels that are laid out again only when their text
// changes.
#pragma once

#include "core/text/DistanceText.h"

#include <cstdint>
#include <string>

namespace korvel {

class TextLabel;

// The largest of the sizes 16, 24, 32, 48, 64, 96 and 128 not above the
// icon size; 16 when none is.
int routePictureStep(int iconSize);
// Metres as value and unit by the "DistanceUnits" setting.
MeasureText routeDistance(uint32_t metres);
void setLabelIfChanged(TextLabel& label, const std::string& text);

}  // namespace korvel
