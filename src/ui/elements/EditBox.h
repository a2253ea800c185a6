// The one-line input strip at the top of the text-entry and search
// screens: a header-coloured strip with a text field, optionally an icon
// at its start, and a delete key at its end; in kind 2 a caption instead
// of the field. The owning dialog routes pen and key input to it.
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "ui/UIComponent.h"
#include "ui/bars/SoftKeyBar.h"
#include "ui/elements/ImageElement.h"

#include <cstdint>
#include <string>

namespace korvel {

// The strip's one-line text field: typed characters, backspace and delete
// at the end of the text.
class LineField : public UIElement {
public:
    LineField();
    void paint(RasterCanvas& canvas) override;
    // Key presses (kind 2) edit the text; 1 when the text changed.
    bool handleKey(int kind, int code);

    std::string text;
    int inputKind = 0;
    int textPixels = 0;
};

class EditBox : public UIComponent {
public:
    enum Kind { kField = 0, kFlagAndField = 1, kCaption = 2, kIconAndField = 3 };

    EditBox();
    ~EditBox() override;

    void paint(RasterCanvas& canvas) override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    // Shows or hides the box and its field together.
    virtual void setShown(bool shown);

    const Rect& deleteKeyRect() const { return deleteKeyRect_; }
    int flagSize() const { return flagSize_; }

    LineField field;
    std::string caption;
    SoftKeyBar deleteKey;
    ImageElement image;
    int kind = kField;
    std::string iconName;

private:
    Rect deleteKeyRect_;
    Rect captionRect_;
    bool captionShown_ = false;
    int flagSize_ = 16;
    int captionPixels_ = 0;
    LinearGradient gradient_;
};

}  // namespace korvel
