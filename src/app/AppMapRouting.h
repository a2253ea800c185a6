// The map screen's side of routing: what the screen asks of routing and of
// the sound output, answered over the routing owner, and what routing tells
// whatever shows its routes, shown on the map screen. The routing owner
// holds it once attachRouting made it; it finds the map screen anew at each
// call, so a screen that went before routing is never reached.
#pragma once

#include "app/RouteDisplay.h"
#include "screens/map/MapNavigation.h"
#include "screens/map/MapSoundOutput.h"

namespace korvel {

class AppRouting;
class AppUiThread;
class MapDialog;
struct ScreensWing;

class AppMapRouting : public MapNavigation, public MapSoundOutput, public RouteDisplay {
public:
    // The map screen is the screens wing's; the view's flags are written
    // under the user-interface thread's application lock.
    AppMapRouting(const ScreensWing& screens, AppUiThread& ui, AppRouting& routing)
        : screens_(screens), ui_(ui), routing_(routing) {}

    // MapNavigation.
    bool hasRoute() const override;
    bool computing() const override;
    bool isIdle() const override;
    uint8_t guidanceFlags() const override;
    std::optional<bool> routeRoadSpeedsInMph() const override;
    void navigateTo(MapPoint target) override;
    void clearRoute() override;
    MapPoint destination() const override;
    std::string routeSummaryText(bool original) const override;
    MapRect routeBounds() const override;
    RouteSearchProgress searchProgress() const override;
    void repeatInstruction() override;
    void resumeGuidance() override;
    bool holdItinerary() override;
    void navigateItinerary() override;
    void addListener(RouteListener* listener) override;
    void removeListener(RouteListener* listener) override;

    // MapSoundOutput.
    bool ready() const override;
    bool textToSpeech() const override;
    void queuePrompt(const std::string& name) override;
    void queueSpeech(const std::string& text) override;
    void playQueued() override;

    // RouteDisplay: the map view's requested centre, the screen's
    // confirmation pane, and the route's flags, confirmation, overview and
    // navigation mode on the screen.
    MapPoint viewCentre() const override;
    bool confirming() const override;
    void routeChanged(RouteChange change, const RouteMarks& marks) override;
    void showGuideLines(const GuideLines& lines) override;

private:
    MapDialog* screen() const;
    // The view's flags stand on the marks; written under the application
    // lock, which the drawing thread takes to read them.
    void placeMarks(MapDialog& screen, const RouteMarks& marks);

    const ScreensWing& screens_;
    AppUiThread& ui_;
    AppRouting& routing_;
};

}  // namespace korvel
