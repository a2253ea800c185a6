// Where a failure that ends the start goes: it is logged, the boot is
// marked failed and the user sees the text (the event handler answers it).
#pragma once

#include <string>

namespace korvel {

class BootErrors {
public:
    // Stores the flag, marks the boot failed and posts event 14 with the text.
    virtual void showBootError(const std::string& text, bool flag) = 0;

protected:
    ~BootErrors() = default;
};

}  // namespace korvel
