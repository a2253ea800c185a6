// What a dialog shows in named text fields (the heads-up fields of the map
// screen), as the script printout and the screen tests read them.
#pragma once

#include <string>
#include <vector>

namespace korvel {

struct NamedField {
    std::string name;
    std::string text;
};

class NamedFields {
public:
    virtual ~NamedFields() = default;
    // The visible fields in screen order, each with the text it shows now.
    virtual std::vector<NamedField> namedFields() const = 0;
};

}  // namespace korvel
