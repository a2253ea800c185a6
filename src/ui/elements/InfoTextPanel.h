// The check-box strip of the information and settings screens: a tick box
// followed by its caption.
#pragma once

#include "ui/UIComponent.h"
#include "ui/elements/CheckMark.h"

#include <string>

namespace korvel {

class InfoTextPanel : public UIComponent {
public:
    InfoTextPanel();
    ~InfoTextPanel() override;

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;

    // Each sets its flag on the panel and on the check box together.
    virtual void setShown(bool shown);
    virtual void setEnabled(bool enabled);
    virtual void setChecked(bool checked);

    const Rect& labelRect() const { return labelRect_; }

    CheckBoxElement checkBox;
    std::string label;

private:
    void applyFlag(uint32_t flag, bool on);

    Rect labelRect_;
    int labelPixels_ = 0;
};

}  // namespace korvel
