// The route as a list of roads: one row per road (consecutive segments on
// the same road, split where traffic lies), with its length and traffic
// picture. Roads still ahead can be ticked; the right soft key blocks the
// ticked roads and computes the route again around them. Driven roads are
// grey and keep no tick. Choosing a road with traffic opens the traffic
// event's details.
#pragma once

#include "screens/ScreenId.h"
#include "screens/route/RouteListDialog.h"
#include "screens/route/RouteRoadItem.h"
#include "ui/DialogId.h"

#include <memory>
#include <vector>

namespace korvel {

class RouteView;
class RoadBlockPort;
class TrafficSnapshot;

class RouteRoadsDialog : public RouteListDialog {
public:
    static constexpr int kTitleText = 304;
    static constexpr int kApplyText = 305;
    // Without traffic no road carries any and none can be blocked.
    // The published traffic snapshot gives the events shown; the port's
    // road-block commands take the blocks.
    RouteRoadsDialog(const MenuContext& context, RouteMenuHost& route, RouteView* view, RoadBlockPort* blocks);
    ~RouteRoadsDialog() override;

    const char* getClassName() const override { return "RouteRoadsDialog"; }
    int getDialogId() const override { return kRouteRoadsDialog; }
    void onShow() override;
    void handleCommand(int code) override;

    // The roads of a route: a road goes on while the name stays the same
    // and no traffic starts on the next segment (none without `traffic`).
    // The roads point at the snapshot's events: it must outlive them.
    static std::vector<std::unique_ptr<RouteRoadItem>> buildRoads(const Route& route, const TrafficSnapshot* traffic);
    const std::vector<std::unique_ptr<RouteRoadItem>>& roads() const { return roads_; }

private:
    void buildRows(std::vector<ListItem*>& items) override;
    void clearRows() override {
        roads_.clear();
        shownTraffic_.reset();
    }
    // Greys the roads the car has driven and, when asked, scrolls to the
    // first one ahead.
    void followCar(bool scroll) override;
    // Blocks the ticked roads and computes the route around them.
    void applyTicks();
    // The details of the traffic on the chosen road, when it carries any.
    void showTraffic();

    RoadBlockPort* traffic_;
    // The traffic the rows were built from; held while they point into it.
    std::shared_ptr<const TrafficSnapshot> shownTraffic_;
    std::vector<std::unique_ptr<RouteRoadItem>> roads_;
};

}  // namespace korvel
