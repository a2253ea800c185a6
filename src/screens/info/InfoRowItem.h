// The record of a line of the version and credits list: an icon and up to
// four paragraphs of markup text, centred, shown by the information row.
#pragma once

#include "ui/lists/ListItem.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class InfoRowItem : public ListItem {
public:
    static constexpr int kTextCount = 4;

    // Copies the texts that are given; a null one stays absent.
    InfoRowItem(const char* first, const char* second, const char* third, const char* fourth);
    UIRow* createRow() override;

    std::optional<std::string> texts[kTextCount];
    std::string iconName = "information";
    int32_t value = 0;
    // Paragraph alignment (4: centred across the row) and text size in points.
    int32_t alignment = 4;
    int32_t textPoints = 6;
};

}  // namespace korvel
