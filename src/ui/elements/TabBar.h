// The strip of tabs a dialog can show above its bottom bar: one button per
// tab record, adjoining and slightly overlapping, each with an icon or a
// one-line caption; the selected tab lies on top of its neighbours.
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "ui/UIComponent.h"
#include "ui/text/MarkupTextPane.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class Image;

// One tab, created and owned by the dialog.
struct TabEntry {
    int32_t index = -1;
    std::string key;
    std::string iconName;
    std::string iconFolder;
    int32_t textId = 0;
};

class TabButton : public UIComponent {
public:
    TabButton(int index, const std::string& iconName, const std::string& iconFolder, int textId);
    // Hands the icon back to the image cache.
    ~TabButton() override;

    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIComponent::setBounds;
    void loadIcon();

    int index() const { return index_; }
    int cornerRadius() const { return cornerRadius_; }
    int iconSize() const { return iconSize_; }
    const Image* icon() const { return icon_; }

    MarkupTextPane caption;

private:
    int index_;
    int textId_;
    int penWidth_ = 1;
    int cornerRadius_ = 0;
    Image* icon_ = nullptr;
    std::string iconPath_;
    UIPoint iconAt_;
    int iconSize_ = 16;
    std::string iconName_;
    std::string iconFolder_;
    LinearGradient gradient_;
};

class TabBar : public UIComponent {
public:
    TabBar();
    ~TabBar() override;

    const char* getClassName() const override { return "undefined"; }
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIComponent::setBounds;
    // Arrow keys move the selection (presses only).
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    // A pointer event of a search screen that shows the strip itself: on the
    // visible strip the tabs take it and a release tells the owner ENKey_Tab.
    // False when the event is not the strip's.
    bool routePointer(int kind, PointerEvent& event, UIComponent& owner);

    // Replaces every button from the tab list.
    void rebuild();
    void layoutTabs();

    int buttonCount() const { return int(buttons_.size()); }
    TabButton* button(int i) const { return i >= 0 && i < buttonCount() ? buttons_[size_t(i)].get() : nullptr; }
    // The order the last paint drew the buttons in.
    const std::vector<int>& paintOrder() const { return paintOrder_; }

    // The dialog's tab records; null until the dialog sets them.
    const std::vector<std::unique_ptr<TabEntry>>* tabList = nullptr;
    int selectedIndex = 0;

private:
    void switchTab(TabButton* previous, TabButton* chosen, bool pressed);

    std::vector<std::unique_ptr<TabButton>> buttons_;
    std::vector<int> paintOrder_;
};

}  // namespace korvel
