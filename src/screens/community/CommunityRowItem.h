// The item record of the community category browser: one shared category
// of favourite places, with its rating, votes, downloads and download size.
#pragma once

#include "ui/lists/ListItem.h"

#include <cstdint>
#include <string>

namespace korvel {

class CommunityRowItem : public ListItem {
public:
    UIRow* createRow() override;
    // The name and the publisher.
    bool shownTexts(std::string& shownTitle, std::string& subtitle) const override {
        shownTitle = title;
        subtitle = description;
        return true;
    }

    std::string title;
    std::string description;
    std::string iconName;
    std::string iconFolder;
    uint32_t categoryId = 0;
    int32_t downloads = 0;
    int32_t votes = 0;
    float rating = 0;
    uint32_t size = 0;
    uint8_t votePositive = 0;
    uint8_t voted = 0;
    uint8_t voteMarkDown = 0;
    // On the device: downloaded from others, published by the user, and
    // whether the device holds the category's last update.
    bool downloaded = false;
    bool mine = false;
    bool upToDate = false;
};

}  // namespace korvel
