/*
 * Small helpers without state of their own that give the route lists' rows their picture size,
 * distance text and label updates.
 */
#include "screens/route/RouteRowSupport.h"

#include "storage/SettingsStore.h"
#include "ui/text/TextLabel.h"

namespace korvel {
namespace {

constexpr int kSizeSteps[] = {16, 24, 32, 48, 64, 96, 128};
// Characters of a distance's value.
constexpr size_t kValueSize = 9;

}  // namespace

int routePictureStep(int iconSize) {
    int step = kSizeSteps[0];
    for (int size : kSizeSteps) {
        // The steps ascend, so the last that fits wins: 40 gives 32, while 10 keeps 16.
        if (size <= iconSize) step = size;
    }
    return step;
}

MeasureText routeDistance(uint32_t metres) {
    return formatDistance(metres, kValueSize, getSettingString("DistanceUnits"), getSettingInt("Lang"));
}

void setLabelIfChanged(TextLabel& label, const std::string& text) {
    // A label without text is set even when the new text is empty.
    if (!label.text() || *label.text() != text) label.setText(text.c_str());
}

}  // namespace korvel
