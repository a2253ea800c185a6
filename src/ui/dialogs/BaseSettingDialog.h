// The screens that set one level (backlight, volume): a bar showing the
// level as the filled part of a track, a decrease button at the left edge,
// an increase button at the right edge and an optional check-box strip.
// Pen and keys become Left (decrease), Right (increase) and Enter (toggle
// the strip); the deriving screen reads and writes the setting.
#pragma once

#include "ui/dialogs/BaseDialog.h"
#include "ui/elements/InfoTextPanel.h"
#include "ui/elements/PageButton.h"

#include <vector>

namespace korvel {

class BaseSettingDialog : public BaseDialog {
public:
    BaseSettingDialog(const DialogDescriptor* descriptor, int decreaseKind, int increaseKind);
    ~BaseSettingDialog() override;

    const char* getClassName() const override { return "BaseSettingDialog"; }
    const char* getBaseClassName() const override { return "BaseSettingDialog"; }
    int getBaseDialogId() const override { return kBaseSettingDialog; }
    int getDialogId() const override { return kBaseSettingDialog; }
    void paint(RasterCanvas& canvas) override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int code) override;
    void onShow() override;
    int commandAt(UIPoint point) override;

    void setTrack(int left, int top, int right, int bottom, int value);
    void setValue(int percent);

    const Rect& middleArea() const { return middleArea_; }
    const Rect& frameRect() const { return frameRect_; }
    const Rect& fillRect() const { return fillRect_; }
    int value() const { return value_; }

    int32_t titleId = 0;
    bool hasPanel = false;
    int32_t panelTextId = 0;
    PageButton decreaseButton;
    PageButton increaseButton;
    InfoTextPanel panel;
    // The parts that show a pressed look; filled by the deriving screen.
    std::vector<UIElement*> buttons;
    bool leaveQuestionPending = false;

private:
    static constexpr Rect kNone{-1, -1, -1, -1};

    UIElement* pressedTarget_ = nullptr;
    Rect decreaseArea_, increaseArea_, middleArea_;
    Rect frameRect_;
    int frameRadius_ = 0;
    Rect trackRect_ = kNone;
    Rect fillRect_ = kNone;
    bool hasTrack_ = false;
    int value_ = 0;
};

}  // namespace korvel
