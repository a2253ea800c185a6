// The receivers of the application events: one entry per event code, each a
// typed receiver or the reason why the program leaves the event alone. The
// entry also knows what the event's parameter is, so that a parameter the
// poster handed over on the heap is freed whether or not it is delivered.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace korvel {

class AppEventRouter {
public:
    // Whether the screen is refreshed after the receiver ran: input events
    // refresh through the dialog stack's own handlers.
    enum class Refresh { After, Never };

    // A receiver of a plain parameter (a number, a packed point or a flag).
    void route(int code, std::function<void(intptr_t)> receiver, Refresh refresh = Refresh::After);
    // A receiver that takes over the heap object the poster handed over
    // (null when the event carried none). `release` frees an object that is
    // never delivered, for records that own more than themselves.
    template <class T>
    void routeOwned(int code, std::function<void(std::unique_ptr<T>)> receiver,
                    std::function<void(std::unique_ptr<T>)> release = nullptr) {
        add(code, Entry{[receiver](intptr_t param) { receiver(adopt<T>(param)); },
                        [release](intptr_t param) {
                            if (release) {
                                release(adopt<T>(param));
                            } else {
                                adopt<T>(param);
                            }
                        },
                        Refresh::After,
                        {}});
    }
    // An event the program deliberately leaves alone, with the reason.
    void ignore(int code, std::string reason);

    // Runs the event's receiver; false when the code has no entry (the
    // event is then logged once) or the program ignores it.
    bool dispatch(int code, intptr_t param);
    // Whether the screen is refreshed after the event.
    bool refreshesAfter(int code) const;
    // Frees the parameter of an event that will not be delivered.
    void discard(int code, intptr_t param) const;
    // The reason an event is ignored; "" for a routed or unknown one.
    std::string ignoredBecause(int code) const;

private:
    struct Entry {
        std::function<void(intptr_t)> receive;
        std::function<void(intptr_t)> release;
        Refresh refresh = Refresh::After;
        std::string ignoredBecause;
    };

    template <class T>
    static std::unique_ptr<T> adopt(intptr_t param) {
        return std::unique_ptr<T>(reinterpret_cast<T*>(param));
    }
    // A second entry for one code is a programming error: it is logged and
    // the first entry kept.
    void add(int code, Entry entry);

    std::map<int, Entry> entries_;
    std::map<int, bool> unknownLogged_;
};

}  // namespace korvel
