// What the route screens read of routing: the published route, the guidance
// following it, where the route leads and the route events. The route is
// held by a pointer copy, shared and never changed once published, so a
// screen keeps showing it while the finder replaces it. Guidance moves on
// the user-interface thread, where the screens read it.
#pragma once

#include <memory>
#include <string>

namespace korvel {

class Route;
class RouteGuidance;
class RouteListener;

class RouteView {
public:
    virtual ~RouteView() = default;

    // The published route; none while there is no route.
    virtual std::shared_ptr<const Route> currentRoute() const = 0;
    virtual const RouteGuidance& guidance() const = 0;
    // The destination's name; empty when it has none.
    virtual const std::string& destinationName() const = 0;
    // A listener hears the events of its mask until it is removed.
    virtual int addListener(RouteListener* listener) = 0;
    virtual int removeListener(RouteListener* listener) = 0;
};

}  // namespace korvel
