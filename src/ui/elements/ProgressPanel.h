// The progress strip of the dialog base: a footer-coloured gradient with a
// rounded progress bar centred a little below its middle.
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "ui/UIComponent.h"
#include "ui/elements/ProgressBar.h"

namespace korvel {

class ProgressPanel : public UIComponent {
public:
    ProgressPanel();
    ~ProgressPanel() override;

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;

    ProgressBar bar;

private:
    LinearGradient gradient_;
};

}  // namespace korvel
