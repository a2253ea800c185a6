// The narrow column at the left of the map screen while it navigates with
// traffic information: a traffic light summing up the traffic ahead over a
// bar on which the traffic events ahead stand with the time left to them.
// While traffic information is updated the light becomes a gauge that
// fills with the progress.
#pragma once

#include "navigation/routing/RouteListener.h"
#include "ui/TickReceiver.h"
#include "ui/UIComponent.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvel {

class Image;
class ProgressJob;
class RouteView;

class TrafficLightIcon : public UIComponent, public RouteListener, public TickReceiver {
public:
    static constexpr int kLevels = 6;
    static constexpr int kLights = 3;
    // The progress check runs once this many milliseconds of ticks passed.
    static constexpr uint32_t kCheckPeriodMs = 250;

    // A traffic event ahead on the route, as copied from the traffic's
    // list of events on the route: the run's first segment's number along the route and
    // its time from the route start (seconds), and the event's level.
    struct Entry {
        uint32_t sequence = 0;
        uint32_t time = 0;
        uint32_t level = 0;
    };

    TrafficLightIcon();
    // Leaves the route's listeners and the dialog's tick receivers.
    ~TrafficLightIcon() override;

    // Listens to the route's traffic news and reads from its guidance
    // snapshot which segment the vehicle is on. May be null.
    void attach(RouteView* route);

    void paint(RasterCanvas& canvas) override;
    void setParent(UIComponent* parent) override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void onRouteEvent(const RouteEventRecord& record) override;
    void onTick() override;

    // The map screen's traffic update job. None of them repaints.
    void startProgress();
    void setProgress(int percent);
    void stopProgress();

    // A fresh record for an import of the traffic feed to report into;
    // the bar follows the latest one until it is done.
    std::shared_ptr<ProgressJob> importView();

    void loadImages();
    void releaseImages();
    void raiseLevel(uint32_t level);

    // The largest icon size step not above limit (16 when none is).
    static int sizeStep(int limit);
    // The light (0 green, 1 amber, 2 red) of a traffic level.
    static int lightIndex(uint32_t level);
    // "01'" .. "59'" below an hour, "1h", "2h" .. from then on.
    static std::string timeText(int32_t seconds);

    const Rect& shapeRect() const { return shapeRect_; }
    int iconSize() const { return iconSize_; }
    int lightSize() const { return lightSize_; }
    int textSize() const { return textSize_; }
    int rowGap() const { return rowGap_; }
    int rowPitch() const { return rowPitch_; }
    int lightRadius() const { return lightRadius_; }
    int gaugeRadius() const { return gaugeRadius_; }
    int worstLevel() const { return worstLevel_; }
    bool progressShown() const { return progressShown_; }
    int progressPercent() const { return progressPercent_; }
    // The gauge follows a feed's import (not its download).
    bool importing() const;
    // The time texts drawn at the last paint, from the bottom up.
    const std::vector<std::string>& shownTexts() const { return shownTexts_; }

private:
    // The current segment's number and time, when the guidance follows a route.
    bool currentPosition(uint32_t& sequence, uint32_t& time) const;
    void paintGauge(RasterCanvas& canvas, int cx);
    void paintEvents(RasterCanvas& canvas, int cx);

    RouteView* route_ = nullptr;
    int rowPitch_ = 0;
    Rect shapeRect_{0, -1, 0, -1};
    int barHeight_ = 0;
    int iconSize_ = 0;
    int textSize_ = 0;
    int rowGap_ = 0;
    int lightRadius_ = 0;
    int gaugeRadius_ = 0;
    int worstLevel_ = 0;
    bool progressShown_ = false;
    int progressPercent_ = 0;
    int lightSize_ = 0;
    std::array<Image*, kLevels> trafficImages_{};
    std::array<Image*, kLights> lightImages_{};
    bool jobActive_ = false;
    uint32_t tickElapsed_ = 0;
    std::shared_ptr<ProgressJob> import_;
    // Written by route events on whatever thread sends them.
    mutable std::mutex entriesLock_;
    std::vector<Entry> entries_;
    std::atomic<bool> entriesChanged_{false};
    std::vector<std::string> shownTexts_;
};

}  // namespace korvel
