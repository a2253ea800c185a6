/*
 * Moves a selection index through a borrowed list of options. The stepping methods and the lookup
 * by name all end in selectIndex, which checks the range.
 */
#include "ui/rows/TogglerRowItem.h"

namespace korvel {

TogglerRowItem::TogglerRowItem(const std::vector<TogglerOption*>* options) {
    standardHeight = 0;
    setOptions(options);
}

// Resets the range but leaves currentIndex alone, which is why currentText checks the index
// itself.
void TogglerRowItem::setOptions(const std::vector<TogglerOption*>* options) {
    options_ = options;
    firstIndex = 0;
    lastIndex = optionCount() > 0 ? optionCount() - 1 : 0;
}

// The first call also fixes committedIndex; later calls move only currentIndex.
void TogglerRowItem::selectIndex(int32_t index) {
    currentIndex = index >= 0 && index < optionCount() ? index : 0;
    if (firstSelectionPending != 0) {
        committedIndex = currentIndex;
        firstSelectionPending = 0;
    }
}

void TogglerRowItem::selectByName(const std::string& name) {
    for (int i = 0; i < optionCount(); ++i) {
        const TogglerOption* option = (*options_)[size_t(i)];
        if (option != nullptr && option->name == name) {
            selectIndex(i);
            return;
        }
    }
}

// With three options, stepping back from 0 gives 2, and selectNext from 2 gives 0.
void TogglerRowItem::selectPrevious() {
    if (optionCount() > 0) selectIndex(currentIndex > firstIndex ? currentIndex - 1 : lastIndex);
}

void TogglerRowItem::selectNext() {
    if (optionCount() > 0) selectIndex(currentIndex < lastIndex ? currentIndex + 1 : firstIndex);
}

std::string TogglerRowItem::currentText() const {
    if (currentIndex < 0 || currentIndex >= optionCount()) return {};
    const TogglerOption* option = (*options_)[size_t(currentIndex)];
    return option != nullptr ? option->text : std::string();
}

}  // namespace korvel
