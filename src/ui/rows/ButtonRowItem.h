// The record of a list line drawn as one large push button: an optional
// icon, a title and an optional second line. What a press does is the
// list screen's business; the row only shows it.
#pragma once

#include "ui/lists/ListItem.h"

#include <cstdint>
#include <string>

namespace korvel {

class ButtonRowItem : public ListItem {
public:
    ButtonRowItem() { standardHeight = 0; }
    UIRow* createRow() override;

    std::string title;
    std::string subtitle;  // empty: a single-line button
    std::string iconName;
    std::string iconFolder;
    uint8_t enabled = 1;
};

}  // namespace korvel
