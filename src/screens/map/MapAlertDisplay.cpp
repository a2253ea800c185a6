/*
 * Passes what an alert wants shown to the map screen and its pane, and reads the sign's state back
 * from them. It keeps no state besides the reference to the screen, which must outlive it.
 */
#include "screens/map/MapAlertDisplay.h"

#include "screens/map/MapDialog.h"

#include <charconv>

namespace korvel {

// 999 gives "999 m", 1499 gives "1 km" and 1500 gives "2 km".
std::string alertDistanceMarkup(int metres) {
    const std::string distance =
        metres < 1000 ? std::to_string(metres) + " m" : std::to_string((metres + 500) / 1000) + " km";
    return "<font color=#0000EE><b></b></font><br><font color=#DD0000><i>" + distance + "</i></font>";
}

void MapAlertDisplay::setSignText(std::string_view text) {
    int value = -1;
    if (!text.empty()) {
        // On text that doesn't start with a number, or one too large for an int, from_chars leaves
        // the value at -1, the same as for empty text. Digits followed by other characters still
        // count.
        std::from_chars(text.data(), text.data() + text.size(), value);
    }
    screen_.pane().setRoundSignText(value);
}

void MapAlertDisplay::setSignVisible(bool visible) {
    screen_.pane().setRoundSignVisible(visible);
}

void MapAlertDisplay::setRoadSignVisible(bool visible, std::string_view mark) {
    screen_.pane().setRoadSignVisible(visible, mark);
}

bool MapAlertDisplay::signVisible() {
    return screen_.pane().roundSign().isVisible();
}

bool MapAlertDisplay::signRoadOwned() {
    return screen_.pane().roundSign().roadOwned;
}

bool MapAlertDisplay::automaticBacklight() {
    return screen_.automaticLight();
}

// A shown sign holds the light on; a withdrawn one lets it go again.
void MapAlertDisplay::requestBacklight(bool on) {
    screen_.updateBacklight(!on, false);
}

void MapAlertDisplay::showDistanceLabel(int metres) {
    screen_.pane().showInfoText(alertDistanceMarkup(metres));
}

void MapAlertDisplay::hideDistanceLabel() {
    screen_.pane().hideInfoText();
}

void MapAlertDisplay::markOverSpeed(int limit) {
    screen_.markOverSpeed(limit);
}

}  // namespace korvel
