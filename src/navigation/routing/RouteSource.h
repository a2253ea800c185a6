// What the map drawing and the route screens read of routing. The finished
// route is handed over as data: shared and never changed once published, so
// a reader on any thread holds it with a pointer copy, without the route lock
// and without copying a segment. What still changes on the user-interface
// thread (the guidance on the route, an itinerary's preview, and the traffic
// and road blocks marking it, which the traffic stage keeps) is read under
// the route lock.
#pragma once

#include <memory>
#include <mutex>

namespace korvel {

class Itinerary;
class Route;
class RouteGuidance;

class RouteSource {
public:
    virtual ~RouteSource() = default;

    // The published route; none while there is no route.
    virtual std::shared_ptr<const Route> currentRoute() const = 0;
    virtual std::recursive_mutex& routeLock() const = 0;
    virtual const RouteGuidance& guidance() const = 0;
    // The itinerary driven with the route finder, if any.
    virtual const Itinerary* itinerary() const = 0;
};

}  // namespace korvel
