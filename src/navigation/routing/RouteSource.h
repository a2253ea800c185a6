// What the map drawing and the route screens read of routing. The finished
// route and where guidance has the vehicle on it are handed over as data:
// shared and never changed once published, so a reader on any thread holds
// them with a pointer copy, without the route lock and without copying a
// segment. An itinerary's preview, which still changes on the user-interface
// thread, is read under the route lock.
#pragma once

#include <memory>
#include <mutex>

namespace korvel {

class Itinerary;
class Route;
struct VehicleOnRoute;

class RouteSource {
public:
    virtual ~RouteSource() = default;

    // The published route; none while there is no route.
    virtual std::shared_ptr<const Route> currentRoute() const = 0;
    // Where guidance last had the vehicle; never null.
    virtual std::shared_ptr<const VehicleOnRoute> vehicleOnRoute() const = 0;
    virtual std::recursive_mutex& routeLock() const = 0;
    // The itinerary driven with the route finder, if any.
    virtual const Itinerary* itinerary() const = 0;
};

}  // namespace korvel
