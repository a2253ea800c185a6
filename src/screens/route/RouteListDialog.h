// The base of the lists that follow the current route (the road book and
// the roads list): it listens to the route events while it lives, empties
// its rows when a computation starts, builds them again from the newly
// published route and lets the rows follow the car on each guidance
// instruction. It holds the route its rows point into, so the finder may
// replace the route meanwhile.
#pragma once

#include "navigation/routing/RouteListener.h"
#include "screens/menus/MenuHost.h"
#include "screens/menus/RouteMenuHost.h"
#include "ui/dialogs/BaseListDialog.h"

#include <memory>
#include <vector>

namespace korvel {

class Route;
class RouteView;

class RouteListDialog : public BaseListDialog {
public:
    // The events every route list follows: started, computed, instruction.
    static constexpr uint32_t kRouteEvents = 7;

    // eventMask: kRouteEvents and the deriving list's own events.
    RouteListDialog(const MenuContext& context, RouteMenuHost& route, RouteView* view, uint32_t eventMask);
    ~RouteListDialog() override;

    void layout(const Rect& rect, RasterCanvas& canvas) override;

protected:
    // Builds the rows from the published route and hands them to the list.
    void buildItems();
    void clearItems();

    // The deriving list's rows: made from route(), appended to `items`;
    // forgotten.
    virtual void buildRows(std::vector<ListItem*>& items) = 0;
    virtual void clearRows() = 0;
    // Greys what the car has passed; scrolls to what lies ahead when asked.
    virtual void followCar(bool scroll) = 0;
    // An event of the deriving list's own; false leaves the dialog as it is.
    virtual bool onOwnEvent(uint32_t /*event*/) { return false; }

    // The route the rows were built from; held while they point into it.
    const Route& route() const { return *route_; }

    MenuContext context_;
    RouteMenuHost& routeHost_;
    RouteView* view_;

private:
    // What a route event changes in the list.
    void onRouteEvent(uint32_t event);

    class Listener : public RouteListener {
    public:
        Listener(RouteListDialog& dialog, uint32_t mask) : RouteListener(mask), dialog_(dialog) {}
        void onRouteEvent(const RouteEventRecord& record) override { dialog_.onRouteEvent(record.event); }

    private:
        RouteListDialog& dialog_;
    };

    Listener listener_;
    std::vector<ListItem*> items_;
    std::shared_ptr<const Route> route_;
};

}  // namespace korvel
