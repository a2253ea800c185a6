// The strip at the top of the framework dialogs: a gradient with the
// dialog's title and, by mode, an on-screen-keyboard button or a clock.
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "ui/UIComponent.h"
#include "ui/bars/SoftKeyBar.h"

#include <string>

namespace korvel {

class DialogHeaderBar : public UIComponent {
public:
    enum Mode { kTitle = 0, kKeyboard = 1, kClock = 2 };

    DialogHeaderBar();

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;

    // Keeps a copy ("" for null); nothing happens when it is unchanged.
    void setTitle(const char* text);
    const std::string& title() const { return title_; }
    const std::string& clockText() const { return clockText_; }
    const Rect& titleRect() const { return titleRect_; }
    const Rect& clockRect() const { return clockRect_; }
    const Rect& reservedRect() const { return reserved_; }
    bool titleVisible() const { return titleVisible_; }
    bool clockVisible() const { return clockVisible_; }

    int mode = kTitle;
    // The title button (key 30), hidden unless a screen shows it.
    SoftKeyBar leftKey;
    // The on-screen-keyboard button of mode 1.
    SoftKeyBar rightKey;

private:
    void layoutTitleOnly();

    std::string title_;
    std::string clockText_;
    Rect titleRect_;
    Rect clockRect_;
    Rect reserved_;
    int titlePixels_ = 0;
    int clockPixels_ = 0;
    bool titleVisible_ = false;
    bool clockVisible_ = false;
    LinearGradient gradient_;
};

}  // namespace korvel
