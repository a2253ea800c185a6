// What the speed-camera store and its warnings need of the rest of the
// program: the maps (country of a place, the road being driven), the sound
// output with the voice's texts, and the round sign and info label of the
// map pane. The application implements them over its renderer, route
// monitor, sound player and map screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

class AlertMaps {
public:
    virtual ~AlertMaps() = default;
    // The country code of the map of the element nearest to a place within
    // `radius` world units; empty when no element is that near.
    virtual std::optional<uint16_t> countryNear(int32_t x, int32_t y, int32_t radius) = 0;
    // The country at the centre of the map view (65535 for none).
    virtual uint16_t viewCountry() = 0;
    // The "AdventureMode" routing option.
    virtual bool adventureMode() = 0;
    // The speed limit of the road being driven, 0 when it has none.
    virtual int roadSpeedLimit() = 0;
    // The country code of the map of the road being driven; empty without
    // a usable road match or when that map has no country code.
    virtual std::optional<uint16_t> roadCountry() = 0;
    // The letters of a country's distinguishing sign, empty when its map
    // names none.
    virtual std::string countrySign(uint16_t country) = 0;
};

class AlertSound {
public:
    virtual ~AlertSound() = default;
    virtual bool isReady() = 0;
    virtual bool isTtsVoice() = 0;
    virtual void queuePrompt(std::string_view name) = 0;
    virtual void queueSpeech(std::string_view text) = 0;
    virtual void playQueued() = 0;
    // A text of the interface language's table 6.
    virtual std::string text(int number) = 0;
};

// The map pane's round sign (a red ring with a text, or its icon when the
// text is empty), which an alert shows without an owner mark and the road's
// country shows under the road-country mark; and its info text pane.
class AlertDisplay {
public:
    virtual ~AlertDisplay() = default;
    virtual void setSignText(std::string_view text) = 0;
    virtual void setSignVisible(bool visible) = 0;
    // Shows the sign under the road-country mark with the country's sign
    // `mark`, or hides it; does nothing while the sign is visible without
    // that mark.
    virtual void setRoadSignVisible(bool visible, std::string_view mark) = 0;
    virtual bool signVisible() = 0;
    virtual bool signRoadOwned() = 0;
    virtual bool automaticBacklight() = 0;
    virtual void requestBacklight(bool on) = 0;
    virtual void showDistanceLabel(int metres) = 0;
    virtual void hideDistanceLabel() = 0;
    // Marks the shown speed as above the limit in force, the road's or the
    // camera's ahead; 0 takes the mark away.
    virtual void markOverSpeed(int limit) = 0;
};

struct AlertsHost {
    AlertMaps* maps = nullptr;
    AlertSound* sound = nullptr;
    AlertDisplay* display = nullptr;
};

}  // namespace korvel
