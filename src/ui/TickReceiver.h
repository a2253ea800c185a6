// Objects that a dialog calls on every 90 ms tick of the dialog stack
// while it is the top: marquees, carets, key repeat, polling dialogs.
#pragma once

#include <cstdint>

namespace korvel {

class TickReceiver {
public:
    // The rhythm of the stack's tick, in milliseconds.
    static constexpr uint32_t kTickPeriod = 90;

    virtual ~TickReceiver() = default;
    virtual void onTick() = 0;
};

}  // namespace korvel
