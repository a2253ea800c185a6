// The record of an on/off line in a list: a title, an optional second
// line and the checked state, which the row toggles and the screen reads.
#pragma once

#include "ui/lists/ListItem.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class CheckBoxRowItem : public ListItem {
public:
    UIRow* createRow() override;
    // Keeps a copy; null leaves the line empty.
    virtual void setTitle(const char* text);
    void setSecondText(const char* text);

    uint8_t checked = 0;
    std::optional<std::string> title;
    std::optional<std::string> secondText;
    // Kept for the screens that fill the record; the row goes by its own
    // enabled flag.
    uint8_t enabled = 1;
};

}  // namespace korvel
