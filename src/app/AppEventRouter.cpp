/*
 * Keeps one entry per event code in a map and looks it up to deliver, free or judge an event.
 * Entries are added first; after that an event goes either to dispatch, whose owning receivers
 * adopt the parameter, or to discard, which frees it. Doing both would free the object twice.
 */
#include "app/AppEventRouter.h"

#include <cstdio>

namespace korvel {

void AppEventRouter::route(int code, std::function<void(intptr_t)> receiver, Refresh refresh) {
    add(code, Entry{std::move(receiver), nullptr, refresh, {}});
}

void AppEventRouter::ignore(int code, std::string reason) {
    add(code, Entry{nullptr, nullptr, Refresh::After, std::move(reason)});
}

void AppEventRouter::add(int code, Entry entry) {
    if (!entries_.emplace(code, std::move(entry)).second) {
        std::fprintf(stderr, "events: a second receiver for event %d was not registered\n", code);
    }
}

bool AppEventRouter::dispatch(int code, intptr_t param) {
    const auto found = entries_.find(code);
    if (found == entries_.end()) {
        // The lookup creates a false flag for a new code, so each unknown code is logged once.
        if (!unknownLogged_[code]) {
            unknownLogged_[code] = true;
            std::fprintf(stderr, "events: event %d has no receiver\n", code);
        }
        return false;
    }
    if (!found->second.receive) {
        return false;
    }
    found->second.receive(param);
    return true;
}

bool AppEventRouter::refreshesAfter(int code) const {
    const auto found = entries_.find(code);
    // Unknown and ignored codes ask for a refresh too.
    return found == entries_.end() || found->second.refresh == Refresh::After;
}

void AppEventRouter::discard(int code, intptr_t param) const {
    const auto found = entries_.find(code);
    // Plain routes have no release function, so their numbers are never taken for pointers.
    if (found != entries_.end() && found->second.release && param != 0) {
        found->second.release(param);
    }
}

std::string AppEventRouter::ignoredBecause(int code) const {
    const auto found = entries_.find(code);
    return found != entries_.end() && !found->second.receive ? found->second.ignoredBecause : std::string();
}

}  // namespace korvel
