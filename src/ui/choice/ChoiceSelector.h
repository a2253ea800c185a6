// A button that steps through named options: it shows the current
// option's icon and text, and each tap (or Enter while focused) moves on
// to the next option, wrapping from the last to the first.
#pragma once

#include "ui/UIComponent.h"
#include "ui/lists/RowImage.h"
#include "ui/text/TextLabel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

// One option, owned by the selector's owner.
struct ChoiceOption {
    std::optional<std::string> text;
    std::string name;      // the key of selectByName
    std::string iconName;  // empty: no icon
};

class ChoiceSelector : public UIComponent {
public:
    enum IconPlacement { kIconLeft = 0, kIconAbove = 1 };

    // The option list must outlive the selector.
    explicit ChoiceSelector(const std::vector<ChoiceOption*>* options);
    ~ChoiceSelector() override;

    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    // Icons take the icon size of the stack's canvas from then on.
    void joinStack(DialogStack& stack) override;
    void setPressed(bool pressed) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    virtual void setSelected(bool selected);

    // Negative: the last option; past the end: the first.
    void selectIndex(int index);
    // Selects the first option of that name; false when none has it.
    bool selectByName(const std::string& name);

    int currentIndex() const { return currentIndex_; }
    int initialIndex() const { return initialIndex_; }
    int cornerRadius() const { return radius_; }
    int horizontalMargin() const { return marginH_; }
    int verticalMargin() const { return marginV_; }
    UIPoint iconPosition() const { return iconAt_; }
    const RowImage& icon() const { return icon_; }
    const TextLabel& caption() const { return caption_; }
    // The caption's colour, for selectors on a dark panel.
    void setTextColour(uint32_t colour) { caption_.colour = colour; }

    int iconPlacement = kIconLeft;
    bool cycling = true;

private:
    void loadIcon(const ChoiceOption& option);
    void stepToNext() { selectIndex(currentIndex_ + 1); }

    const std::vector<ChoiceOption*>* options_;
    int initialIndex_ = 0;
    int currentIndex_ = 0;
    bool firstPending_ = true;
    int radius_ = 0;
    int marginH_ = 0;
    int marginV_ = 0;
    int iconSize_ = 24;
    UIPoint iconAt_{0, 0};
    RowImage icon_;
    TextLabel caption_;
};

}  // namespace korvel
