// The records of the online store's lists: a store list entry (a category
// or a product), a downloadable file of a product, and the description of
// a product on its page.
#pragma once

#include "ui/lists/ListItem.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

// A category or product of the store lists, shown by StoreListRow.
class StoreRowItem : public ListItem {
public:
    // Copies the texts that are given (a null one stays absent); flags 0.
    StoreRowItem(int32_t kind, const char* title, const char* subtitle, const char* description, const char* link,
                 int32_t firstValue, int32_t secondValue);
    UIRow* createRow() override;
    bool shownTexts(std::string& shownTitle, std::string& shownSubtitle) const override {
        shownTitle = title.value_or("");
        shownSubtitle = subtitle.value_or("");
        return true;
    }

    int32_t kind;
    std::optional<std::string> title, subtitle, description, link;
    uint8_t chosen = 0;
    uint8_t installed = 0;
    uint8_t upToDate = 0;
    uint8_t iconSize = 0;    // written by the row
    uint8_t ownPicture = 0;  // imagePath names a downloaded picture file
    uint8_t featured = 0;
    uint8_t locked = 0;
    int32_t firstValue;
    int32_t secondValue;
    int32_t state = 0;
};

struct StoreVersion {
    int32_t major = 0;
    int32_t minor = 0;
    bool operator==(const StoreVersion&) const = default;
};

// One downloadable file of a product, shown by StoreRow.
class StoreDownloadItem : public ListItem {
public:
    UIRow* createRow() override;
    // The title and the subtitle the row shows.
    bool shownTexts(std::string& shownTitle, std::string& shownSubtitle) const override {
        shownTitle = title.value_or("");
        shownSubtitle = (subtitleMode == 1 ? alternateSubtitle : subtitle).value_or("");
        return true;
    }

    uint8_t subtitleMode = 0;  // 1: the row shows the alternate subtitle
    std::optional<std::string> title, subtitle, alternateSubtitle;
    StoreVersion installedVersion;
    StoreVersion availableVersion;
    uint8_t chosen = 0;
    uint8_t hasState = 0;  // show the installed-state mark, not the check box
    uint8_t upToDate = 0;
    uint8_t installed = 0;
    uint8_t checkable = 0;
    uint8_t iconSize = 0;  // written by the row
    // The generic icon shown while the item has no picture: "%d" in it
    // stands for the icon size, otherwise it is prefixed with "<size>/".
    std::string fallbackIconPattern;
    uint8_t ownPicture = 0;
    uint8_t locked = 0;
};

// The product page's description line, shown by StoreProductRow.
class StoreProductItem : public StoreDownloadItem {
public:
    // The description sets the row's height: the list measures it.
    StoreProductItem() { standardHeight = 0; }
    UIRow* createRow() override;
    // The name and the description.
    bool shownTexts(std::string& shownTitle, std::string& shownSubtitle) const override {
        shownTitle = title.value_or("");
        shownSubtitle = description.value_or("");
        return true;
    }

    std::optional<std::string> description;
};

}  // namespace korvel
