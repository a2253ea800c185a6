// The record of a line in the selection lists (point-of-interest
// categories and groups): a text, an icon and the selection state that
// the row changes and the screen reads when the user confirms.
#pragma once

#include "ui/lists/ListItem.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

struct SelectionState {
    // The value of firstChange for each kind of first change.
    enum FirstChange : int32_t { kCheckedFully = 0, kCheckedPartly = 1, kUnchecked = 2 };

    // Records the new state; the first call also records what kind of
    // change came first.
    void set(bool checked, bool partial);

    uint8_t checked = 0;
    uint8_t partial = 0;  // some of the entry's sub-entries are checked
    uint8_t tracking = 1;
    int32_t firstChange = kUnchecked;
};

class PoiRowItem : public ListItem {
public:
    UIRow* createRow() override;

    std::optional<std::string> text;
    std::string iconName;
    std::string iconFolder;
    SelectionState selection;
};

}  // namespace korvel
