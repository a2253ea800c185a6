/*
 * Builds a destination row and keeps its title and destination text in step.
 */
#include "screens/search/SearchResultItem.h"

namespace korvel {

std::unique_ptr<SearchResultItem> SearchResultItem::fromRecent(const RecentDestination& destination, int32_t mode) {
    auto item = std::make_unique<SearchResultItem>();
    // Copied before setText, which writes into this destination.
    item->destination = destination;
    item->setText(destination.text.c_str());
    item->value = mode;
    const auto [icon, folder] = recentIcon(destination);
    if (!icon.empty()) item->setIcon(icon.c_str(), folder.c_str(), nullptr);
    return item;
}

void SearchResultItem::setText(const char* text) {
    if (text == nullptr) return;
    plainText = text;
    destination.text = plainText;
    // With number 12 the title is "12, Landstrasse" if numberFirst is 1, else "Landstrasse, 12";
    // later changes of the flags need another setText.
    if (showNumber != 1) {
        RowItem::setText(text);
        return;
    }
    const std::string number = std::to_string(destination.houseNumber);
    titleWithNumber = numberFirst == 1 ? number + ", " + plainText : plainText + ", " + number;
    RowItem::setText(titleWithNumber.c_str());
}

// The text and icon already shown by RowItem stay until they are set again.
void SearchResultItem::reset() {
    destination = RecentDestination();
    numberFirst = 0;
    showNumber = 0;
    titleWithNumber.clear();
    plainText.clear();
}

}  // namespace korvel
