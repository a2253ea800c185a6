// The record of one field of the editor screens (favourite, category,
// itinerary): the field's name, its current value and whether the user may
// change it. The editor fills it and rebuilds the list after an edit.
#pragma once

#include "ui/lists/ListItem.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class EditableRowItem : public ListItem {
public:
    // The row's height follows its texts, so the list cannot assume one height.
    EditableRowItem() { standardHeight = 0; }

    UIRow* createRow() override;

    // Absent until the editor sets them.
    std::optional<std::string> value;
    std::optional<std::string> label;
    // A second copy of the label text kept for the editor's prompt.
    std::optional<std::string> prompt;
    // 1: the field cannot be edited.
    uint8_t locked = 0;
    // The language id of the label; -1 until set.
    int32_t fieldId = -1;
};

}  // namespace korvel
