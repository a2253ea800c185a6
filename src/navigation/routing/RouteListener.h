// What the route finder tells the objects that follow the route, and what it
// asks the application to show, say or take up: event bits, the record an
// event comes in, and the listener interface that receives those its mask
// selects; and the one listener of a computation's progress.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geometry/MapPoint.h"

namespace korvel {

namespace RouteEvent {
inline constexpr uint32_t RerouteStarted = 1;
inline constexpr uint32_t ComputationEnded = 2;
inline constexpr uint32_t GuidanceInstruction = 4;
inline constexpr uint32_t RouteRemoved = 8;
inline constexpr uint32_t GuidanceStarted = 32;
inline constexpr uint32_t TrafficUpdated = 256;
inline constexpr uint32_t RerouteFailed = 512;
inline constexpr uint32_t ItineraryDestinationChanged = 1024;
// Asked of the application: say a voice item, show a message, show the
// route overview and, when a computation is handed to the worker, let the
// map follow the car (a re-route) or ask the driver to wait for the new
// route.
inline constexpr uint32_t Speak = 2048;
inline constexpr uint32_t ShowMessage = 4096;
inline constexpr uint32_t ShowRouteOverview = 8192;
inline constexpr uint32_t FollowMap = 65536;
// Asked of the application as well: take up a computation's outcome (a
// route that is followed, or the failure's message), take the route off the
// map's display, and silence what is being said (a re-route starts).
inline constexpr uint32_t RouteResult = 131072;
inline constexpr uint32_t ResetGuidanceView = 262144;
inline constexpr uint32_t StopSound = 524288;
// Asked of the guidance that follows the finder's routes: follow the route
// just published (guided at once when the vehicle has a fix, else shown for
// a simulation to drive), stop following, halt a simulation while a road
// block is routed round (it goes on over the new route), and guide straight
// to a point.
inline constexpr uint32_t FollowRoute = 1u << 20;
inline constexpr uint32_t StopGuidance = 1u << 21;
inline constexpr uint32_t HaltSimulation = 1u << 22;
inline constexpr uint32_t GuideToPoint = 1u << 23;
}  // namespace RouteEvent

// Where direct guidance starts and leads; from a fix, or from the map's
// centre for a simulated drive.
struct DirectTarget {
    MapPoint start;
    MapPoint target;
    bool fromFix = false;
};

struct ManeuverEvent;
struct TrafficOnRoute;

// One route event: its bit and what it carries. An event fills the fields
// named for it and leaves the others as they are.
struct RouteEventRecord {
    // A bare event bit is a record that carries nothing, so events without
    // a payload are sent by their bit alone.
    RouteEventRecord(uint32_t kind) : event(kind) {}

    static RouteEventRecord withMessage(uint32_t kind, uint32_t id) {
        RouteEventRecord record(kind);
        record.messageId = id;
        return record;
    }
    static RouteEventRecord withFlag(uint32_t kind, bool value) {
        RouteEventRecord record(kind);
        record.flag = value;
        return record;
    }
    static RouteEventRecord speak(std::string item) {
        RouteEventRecord record(RouteEvent::Speak);
        record.voiceItem = std::move(item);
        return record;
    }
    static RouteEventRecord routeOverview(const MapRect& area) {
        RouteEventRecord record(RouteEvent::ShowRouteOverview);
        record.overview = area;
        return record;
    }
    static RouteEventRecord guideToPoint(const DirectTarget& target) {
        RouteEventRecord record(RouteEvent::GuideToPoint);
        record.direct = target;
        return record;
    }
    static RouteEventRecord guidanceInstruction(const ManeuverEvent* instruction) {
        RouteEventRecord record(RouteEvent::GuidanceInstruction);
        record.instruction = instruction;
        return record;
    }
    static RouteEventRecord trafficUpdated(const std::vector<TrafficOnRoute>* runs) {
        RouteEventRecord record(RouteEvent::TrafficUpdated);
        record.traffic = runs;
        return record;
    }

    uint32_t event = 0;
    // Speak: the voice item's name.
    std::string voiceItem;
    // ShowMessage: the message's id. RouteResult: the failure's message id,
    // 0 for a route that is followed.
    uint32_t messageId = 0;
    // ShowRouteOverview: the area to show.
    MapRect overview;
    // GuideToPoint: where direct guidance starts and leads.
    DirectTarget direct;
    // FollowMap: the computation is a re-route. FollowRoute: the vehicle has
    // a fix.
    bool flag = false;
    // GuidanceInstruction: the next maneuver and the one after it (null when
    // there is none); valid while the event is heard.
    const ManeuverEvent* instruction = nullptr;
    // TrafficUpdated: the traffic runs on the route (null: none), read under
    // the route lock the sender holds while the event is heard.
    const std::vector<TrafficOnRoute>* traffic = nullptr;
};

class RouteListener {
public:
    explicit RouteListener(uint32_t mask) : eventMask(mask) {}
    virtual ~RouteListener() = default;

    // Called on the thread that sent the event.
    virtual void onRouteEvent(const RouteEventRecord& record) = 0;

    uint32_t eventMask;
};

struct RouteProgress;

// The route search's last progress report: percent done and the search
// values the progress text shows.
struct RouteSearchProgress {
    uint32_t percent = 0;
    uint32_t a = 0, b = 0, c = 0;
    bool operator==(const RouteSearchProgress&) const = default;
};

// Hears how far a computation has come; called on the worker's thread.
class RouteProgressListener {
public:
    virtual ~RouteProgressListener() = default;
    virtual void onRouteProgress(uint32_t percent, const RouteProgress& progress) = 0;
};

}  // namespace korvel
