// What the route screens read of routing beyond what the map drawing reads
// (the published route and where guidance has the vehicle on it): where the
// route leads and the route events.
#pragma once

#include "navigation/routing/RouteSource.h"

#include <string>

namespace korvel {

class RouteListener;

class RouteView : public RouteSource {
public:
    // The destination's name; empty when it has none.
    virtual const std::string& destinationName() const = 0;
    // A listener hears the events of its mask until it is removed.
    virtual int addListener(RouteListener* listener) = 0;
    virtual int removeListener(RouteListener* listener) = 0;
};

}  // namespace korvel
