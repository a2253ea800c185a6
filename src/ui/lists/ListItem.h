// The records behind every list: one item per line, which knows the row
// component that shows it. Items are plain data; the screen that fills a
// list owns them and the rows only borrow them.
#pragma once

#include "ui/lists/ImageState.h"

#include <cstdint>
#include <string>

namespace korvel {

class UIRow;
class ZbiArchive;

class ListItem {
public:
    ListItem() = default;
    virtual ~ListItem() = default;
    ListItem(const ListItem&) = delete;
    ListItem& operator=(const ListItem&) = delete;

    void setTag(int32_t value) { tag = value; }
    // A new row that shows this item, owned by the caller; null for none.
    virtual UIRow* createRow() { return nullptr; }
    // The title and second line the row shows, for whoever reads the screen
    // as text; false when the item does not say.
    virtual bool shownTexts(std::string& /*title*/, std::string& /*subtitle*/) const { return false; }

    // 1: the row has the list's standard height.
    uint8_t standardHeight = 1;
    // 3: imagePath names the item's own picture.
    int32_t tag = 0;
    std::string imagePath;

    // A picture file loaded in the background by the row container.
    ImageState imageState = ImageState::None;
    uint16_t imageWidth = 0;
    uint16_t imageHeight = 0;
};

// The generic item of most lists: texts, up to three images and a few
// switches, shown by the generic row.
class RowItem : public ListItem {
public:
    RowItem();

    UIRow* createRow() override;
    virtual void setText(const char* value) { text = value != nullptr ? value : ""; }
    void setExtraText(const char* value) { extraText = value != nullptr ? value : ""; }
    // A null name or folder leaves that field empty; the archive is
    // replaced only when one is given.
    void setIcon(const char* name, const char* folder, ZbiArchive* archive);
    // Null stores the empty name, for which no image is loaded.
    void setSecondaryIcon(const char* name);

    std::string iconName, iconFolder;
    ZbiArchive* iconArchive = nullptr;
    std::string secondaryIconName, secondaryIconFolder;
    ZbiArchive* secondaryIconArchive = nullptr;
    std::string overlayIconName, overlayIconFolder;
    ZbiArchive* overlayIconArchive = nullptr;
    std::string text;
    std::string extraText;
    uint8_t showOverlay = 0;
    uint8_t enabled = 1;
    uint8_t showNumber = 0;
    int32_t number = 0;
    int32_t value = 0;
    uint32_t textColour;
    uint32_t backgroundColour;
};

// An icon, one text and two state switches; shown by the text row.
class TextRowItem : public ListItem {
public:
    UIRow* createRow() override;

    std::string iconName;
    std::string text;
    uint8_t wheel = 0;      // the right icon "wheel"
    uint8_t telescope = 0;  // the right icon "telescope" (when not wheel)
};

// An entry of the voice list.
class VoiceRowItem : public RowItem {
public:
    UIRow* createRow() override;

    std::string displayName;
    uint8_t synthesized = 0;
    uint8_t installed = 0;
    uint8_t warning = 0;  // an installed voice with a problem
    ZbiArchive* archive = nullptr;
};

}  // namespace korvel
