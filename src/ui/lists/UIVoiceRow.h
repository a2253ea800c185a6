// The row of the voice list: a generic row whose flag picture, state
// image, check mark and second line come from the voice item.
#pragma once

#include "ui/lists/GenericRowRenderer.h"

namespace korvel {

class VoiceRowItem;

class UIVoiceRow : public GenericRowRenderer {
public:
    explicit UIVoiceRow(VoiceRowItem* item);

    const char* getClassName() const override { return "UIVoiceRow"; }
    int hitTest(int kind, const PointerEvent& event) override;
    void loadImages() override;

private:
    VoiceRowItem* voice_;
};

}  // namespace korvel
