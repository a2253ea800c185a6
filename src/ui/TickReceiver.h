// Objects that a dialog calls on every 90 ms tick of the dialog stack
// while it is the top: marquees, carets, key repeat, polling dialogs.
#pragma once

namespace korvel {

class TickReceiver {
public:
    virtual ~TickReceiver() = default;
    virtual void onTick() = 0;
};

}  // namespace korvel
