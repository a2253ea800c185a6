// The one-line input strip at the top of the text-entry and search
// screens: a header-coloured strip with a text field, optionally an icon
// at its start, and a delete key at its end; in kind 2 a caption instead
// of the field. The owning dialog routes pen and key input to it.
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "ui/UIComponent.h"
#include "ui/bars/SoftKeyBar.h"
#include "ui/elements/ImageElement.h"
#include "ui/text/EditField.h"
#include "ui/text/TextLabel.h"

#include <cstdint>
#include <string>

namespace korvel {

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

    EditField field;
    TextLabel caption;
    SoftKeyBar deleteKey;
    ImageElement image;
    int kind = kField;
    std::string iconName;

private:
    Rect deleteKeyRect_;
    int flagSize_ = 16;
    LinearGradient gradient_;
};

}  // namespace korvel
