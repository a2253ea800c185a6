// What the map drawing and the screens read of traffic: the table and the
// blocked roads as last published, never the live traffic stage.
#pragma once

#include <memory>

namespace korvel {

class TrafficSnapshot;

class TrafficView {
public:
    virtual ~TrafficView() = default;

    // The traffic and blocked roads as they stand; none while there is
    // neither a traffic table nor a blocked set. Safe on any thread.
    virtual std::shared_ptr<const TrafficSnapshot> trafficSnapshot() const = 0;
};

}  // namespace korvel
