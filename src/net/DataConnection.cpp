#include "net/DataConnection.h"

#include "core/events/AppEvents.h"

#include <mutex>

namespace korvel {
namespace {

std::mutex gateLock;
DataConnectionGate& gate() {
    static DataConnectionGate installed;
    return installed;
}

}  // namespace

void setDataConnection(DataConnectionGate next) {
    std::lock_guard guard(gateLock);
    gate() = std::move(next);
}

bool ensureDataConnection(const std::string& url, AppEventPoster& events) {
    DataConnectionGate current;
    {
        std::lock_guard guard(gateLock);
        current = gate();
    }
    // The gate may wait seconds for the network: it runs outside the lock.
    if (!current) {
        events.notify(kEventConnectionResult, 0);
        return true;
    }
    return current(url);
}

}  // namespace korvel
