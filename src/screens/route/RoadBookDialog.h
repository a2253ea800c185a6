// The road book: the maneuvers of the current route, one row each. It
// follows the route as it is driven: passed maneuvers turn grey and the
// list keeps the next one in view. Choosing a row shows its maneuver on
// the map.
#pragma once

#include "navigation/routing/RouteListener.h"
#include "screens/route/RoadBookEntry.h"
#include "ui/DialogId.h"
#include "ui/dialogs/BaseListDialog.h"

#include <memory>
#include <vector>

namespace korvel {

class RouteFinder;

class RoadBookDialog : public BaseListDialog {
public:
    static constexpr int kNoDestinationText = 25;
    // The route events it follows: started, computed, instruction, and 16,
    // the selected entry's distance.
    static constexpr uint32_t kEventMask = 23;
    static constexpr uint32_t kDistanceEvent = 16;

    explicit RoadBookDialog(RouteFinder* finder);
    ~RoadBookDialog() override;

    const char* getClassName() const override { return "RoadBookDialog"; }
    int getDialogId() const override { return kRoadBookDialog; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleCommand(int code) override;
    void onRouteEvent(int event, intptr_t parameter) override;

    const std::vector<std::unique_ptr<RoadBookEntry>>& entries() const { return entries_; }

private:
    class Listener : public RouteListener {
    public:
        explicit Listener(RoadBookDialog& dialog) : RouteListener(kEventMask), dialog_(dialog) {}
        void onRouteEvent(uint32_t event, intptr_t parameter) override { dialog_.onRouteEvent(int(event), parameter); }

    private:
        RoadBookDialog& dialog_;
    };

    void buildEntries();
    void clearEntries();
    // Greys the entries the car has passed and scrolls to the next one.
    void markPassed();
    const RouteSegment* carSegment() const;

    RouteFinder* finder_;
    Listener listener_{*this};
    std::vector<std::unique_ptr<RoadBookEntry>> entries_;
    std::vector<ListItem*> items_;
};

}  // namespace korvel
