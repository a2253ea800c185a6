// The device's messaging as the program's shared places and categories need
// it: a text message is opened in the composer for the user to send. The
// platform's messaging service implements it.
#pragma once

#include <string_view>

namespace korvel::platform {

class MessageComposer {
public:
    virtual ~MessageComposer() = default;
    // Opens the composer with the text; an empty recipient lets the user
    // choose one. False when no composer could be opened.
    virtual bool compose(std::string_view recipient, std::string_view text) = 0;
};

}  // namespace korvel::platform
