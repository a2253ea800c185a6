// The bottom bar of the framework dialogs: a gradient strip with the left
// and right soft keys and, by mode, a middle button with an icon or vector
// shape (and in mode 9 an extra button beside it).
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "ui/UIComponent.h"
#include "ui/elements/IconTextElement.h"

#include <cstdint>

namespace korvel {

class IconToolBar : public UIComponent {
public:
    enum Mode {
        kModeSoftKeys = 0,
        kModeKeyboard = 1,
        kModeInfo = 2,
        kModeTodos = 3,
        kModeShape = 4,
        kModeDeleteRecent = 5,
        kModeAdd = 6,
        kModeDevice = 7,
        kModeClose = 8,
        kModePhoto = 9,
    };

    IconToolBar();
    ~IconToolBar() override;

    void paintBackground(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIComponent::setBounds;

    // Mode 1 becomes 0 while the device profile disables the keyboard.
    void setMode(int mode);
    int mode() const { return mode_; }
    // The captions, with the OEM configuration's extra words when set: the
    // affirmative ones on the left key, the negative ones on the right.
    void setLeftCaption(const char* text);
    void setRightCaption(const char* text);

    // The mode the bars start in on this device (7 on models 38 and 40).
    static int defaultMode();

    IconTextElement leftButton;
    IconTextElement middleButton;
    IconTextElement rightButton;
    IconTextElement extraButton;

private:
    void layoutButtons();
    void styleButton(IconTextElement& button);
    void setMiddleContent();
    // Places a button's face in a region of the bar.
    static void place(IconTextElement& button, int left, int right, int top, int bottom);

    int mode_ = kModeSoftKeys;
    LinearGradient gradient_;
};

// The caption a soft key shows: text, then one blank and the OEM
// configuration's word for subkey when it has one; "" for null.
std::string softKeyCaption(const char* text, const char* subkey);

}  // namespace korvel
