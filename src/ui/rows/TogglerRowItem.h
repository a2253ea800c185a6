// The record of a row that steps through a fixed list of named options:
// the options belong to the screen, the record keeps which one is shown
// and which one was selected first.
#pragma once

#include "ui/lists/ListItem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

struct TogglerOption {
    std::string text;  // shown in the row
    std::string name;  // the key of selectByName
};

class TogglerRowItem : public ListItem {
public:
    explicit TogglerRowItem(const std::vector<TogglerOption*>* options = nullptr);

    UIRow* createRow() override;
    void setOptions(const std::vector<TogglerOption*>* options);
    // An index out of range (or no options) selects option 0.
    void selectIndex(int32_t index);
    // The first option of that exact name; nothing when there is none.
    void selectByName(const std::string& name);
    // Previous and next with wrap-around; nothing without options.
    void selectPrevious();
    void selectNext();

    int optionCount() const { return options_ != nullptr ? int(options_->size()) : 0; }
    // The text of the option shown; empty without options.
    std::string currentText() const;

    int32_t committedIndex = 0;
    int32_t currentIndex = 0;
    int32_t lastIndex = 0;
    int32_t firstIndex = 0;
    std::string title;
    uint8_t enabled = 1;
    uint8_t firstSelectionPending = 1;
    uint8_t showValue = 1;

private:
    const std::vector<TogglerOption*>* options_ = nullptr;
};

}  // namespace korvel
