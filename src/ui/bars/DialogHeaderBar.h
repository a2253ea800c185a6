// The strip at the top of the framework dialogs: a gradient with the
// dialog's title and, by mode, an on-screen-keyboard button or a clock.
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "ui/UIComponent.h"
#include "ui/bars/SoftKeyBar.h"
#include "ui/text/TextLabel.h"

#include <string>

namespace korvel {

class DialogHeaderBar : public UIComponent {
public:
    enum Mode { kTitle = 0, kKeyboard = 1, kClock = 2 };

    DialogHeaderBar();
    ~DialogHeaderBar() override;

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;

    // Keeps a copy ("" for null); nothing happens when it is unchanged.
    void setTitle(const char* text);
    const std::string& title() const { return title_; }

    int mode = kTitle;
    // The title button (key 30), hidden unless a screen shows it.
    SoftKeyBar leftKey;
    // The on-screen-keyboard button of mode 1.
    SoftKeyBar rightKey;
    TextLabel titleLabel;
    TextLabel clock;

private:
    std::string title_;
    Rect reserved_;
    LinearGradient gradient_;
};

}  // namespace korvel
