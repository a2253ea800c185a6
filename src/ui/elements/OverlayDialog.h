// A dialog whose background is a frozen, dimmed picture of the dialog
// beneath it; subclasses draw their content over it.
#pragma once

#include "ui/DialogId.h"
#include "ui/UIDialog.h"

#include <cstdint>
#include <vector>

namespace korvel {

class OverlayDialog : public UIDialog {
public:
    OverlayDialog();

    const char* getClassName() const override { return "OverlayDialog"; }
    void paint(RasterCanvas& canvas) override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    const char* getBaseClassName() const override { return "OverlayDialog"; }
    int getBaseDialogId() const override { return kOverlayDialog; }
    int getDialogId() const override { return kOverlayDialog; }
    void onFirstActivate() override;

private:
    // Captures the dialog beneath, found on the stack at this moment.
    void capture(RasterCanvas& canvas);

    std::vector<uint16_t> pixels_;
};

}  // namespace korvel
