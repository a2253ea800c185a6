// A frozen, dimmed picture of the dialog beneath a modal pane: taken once
// after each layout and copied back on every paint, so the screen beneath
// is not painted again while the pane is shown.
#pragma once

#include "ui/UIComponent.h"

#include <cstdint>
#include <vector>

namespace korvel {

class UIDialog;

// The dialog directly beneath `dialog` on the current stack; null for the
// root, for a dialog that is not on the stack and without a stack. Looked
// up whenever it is needed, so a dialog closed meanwhile is never used.
UIDialog* dialogBeneath(const UIDialog* dialog);

// Paints `source` onto the canvas and copies the canvas pixels under rect
// (clipped to the canvas) into out, which takes rect's size.
void captureDialog(UIDialog& source, RasterCanvas& canvas, const Rect& rect, std::vector<uint16_t>& out);

// Copies a capture back over rect (clipped to the canvas), then veils it
// in translucent grey when dimmed. The clip is left at rect.
void paintCapture(RasterCanvas& canvas, const Rect& rect, const std::vector<uint16_t>& pixels, bool dimmed);

class DialogSnapshot : public UIComponent {
public:
    // The veil: grey at alpha 0x90.
    static constexpr uint32_t kVeil = 0x90909080;

    DialogSnapshot() = default;

    void paint(RasterCanvas& canvas) override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;

    bool dimmed = true;
    bool recapture = false;

private:
    std::vector<uint16_t> pixels_;
};

}  // namespace korvel
