// Information screens: one long formatted text (a language text) that the
// user scrolls in a list, and a variant with a check-box strip under it
// whose meaning belongs to the screen.
#pragma once

#include "ui/dialogs/BaseListDialog.h"
#include "ui/elements/InfoTextPanel.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class InfoTextItem;

class BaseInfoDialog : public BaseListDialog {
public:
    BaseInfoDialog();
    ~BaseInfoDialog() override;

    const char* getClassName() const override { return "BaseInfoDialog"; }
    const char* getBaseClassName() const override { return "BaseInfoDialog"; }
    int getBaseDialogId() const override { return kBaseInfoDialog; }
    int getDialogId() const override { return kBaseInfoDialog; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void onShow() override;

    void clearItems();
    const std::string& text() const { return text_; }
    InfoTextItem* textItem() const { return textItem_; }

    // Language id (table 6) of the text; 0 for none.
    int32_t textId = 0;
    int32_t textSizePoints = 6;
    // The size of a text the user must read through before going on (a
    // start-up notice): that of the screens' other texts, as 6 points
    // are too small to read on a device's screen.
    static constexpr int32_t kReadingPoints = 8;
    int32_t textStyle = 4;

protected:
    // The text shown, fetched for textId at onShow.
    std::string text_;

private:
    std::vector<std::unique_ptr<ListItem>> owned_;
    std::vector<ListItem*> items_;
    InfoTextItem* textItem_ = nullptr;
};

class BaseInfoCheckBox : public BaseInfoDialog {
public:
    BaseInfoCheckBox();
    ~BaseInfoCheckBox() override;

    const char* getClassName() const override { return "BaseInfoCheckBox"; }
    int getDialogId() const override { return kBaseInfoCheckBox; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int code) override;
    int commandAt(UIPoint point) override;

    InfoTextPanel checkPanel;
};

// The height of a strip under a screen's content: a tenth of the smaller
// side, made even.
int stripHeight(const Rect& rect);

}  // namespace korvel
