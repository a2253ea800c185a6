// What the two store list rows share: a picture at one end, a title over a
// subtitle, a check box at the other end, the layout of these parts, the
// tap that toggles the entry, and the picture that is asked for again
// until it arrives.
#pragma once

#include "ui/elements/CheckMark.h"
#include "ui/elements/ImageElement.h"
#include "ui/lists/UIRow.h"
#include "ui/text/TextLabel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class StoreRowBase : public UIRow {
public:
    static constexpr int kCheckBoxCode = -23;
    static constexpr uint32_t kInstalledGreen = 0xFF006600;
    static constexpr uint32_t kInstalledRed = 0xFFCC0000;

    ~StoreRowBase() override;

    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int hitTest(int kind, const PointerEvent& event) override;
    using UIRow::hitTest;
    void handleEvent(int action, intptr_t code) override;
    void releaseImages() override;

    const TextLabel& titleLabel() const { return titleLabel_; }
    const TextLabel& subtitleLabel() const { return subtitleLabel_; }
    const ImageElement& picture() const { return picture_; }
    const CheckBoxElement& checkBox() const { return checkBox_; }

protected:
    StoreRowBase(const std::optional<std::string>& title, const std::optional<std::string>& subtitle, bool chosen);

    // The item's icon size, written by bindItem.
    virtual int itemIconSize() const = 0;
    // Whether a tap may change the entry at all.
    virtual bool tappable() const = 0;
    // Whether a tap on the check box counts as one on the box.
    virtual bool checkBoxActive() const { return true; }
    // Flips the item's choice; answers the new one.
    virtual bool toggleChosen() = 0;
    // Where the labels end once the check box has its place.
    virtual void fitLabels() {}

    // Shows a text in a label only when it differs from the label's copy.
    static void showText(TextLabel& label, const std::optional<std::string>& text);
    // Row font, colours and a height 1.3 times the standard one.
    int bindLabels(RasterCanvas& canvas, int standardHeight, uint32_t titleColour, uint32_t subtitleColour);
    // Loads the item's picture: tag 3 names a cached image, ownPicture a
    // picture file. While a picture the row waits for is missing it asks
    // the list to try again, at most kMaxImageRetries times.
    void loadPicture(int32_t tag, bool ownPicture, const std::string& path, bool waitForCached);
    void paintTexts(RasterCanvas& canvas);
    // The installed-state mark over the check box's place.
    void paintStateMark(RasterCanvas& canvas, uint32_t colour);

    TextLabel titleLabel_;
    TextLabel subtitleLabel_;
    ImageElement picture_;
    CheckBoxElement checkBox_;
};

}  // namespace korvel
