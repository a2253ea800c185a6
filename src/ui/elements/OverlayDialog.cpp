/*
 * Copies the dialog beneath into a pixel buffer at layout and on first activation, and paints that
 * copy before its own content.
 */
#include "ui/elements/OverlayDialog.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/elements/DialogSnapshot.h"

namespace korvel {

OverlayDialog::OverlayDialog() {
    setFlag(kFlagOpaque, false);
}

void OverlayDialog::capture(RasterCanvas& canvas) {
    // Emptied first, so no earlier picture remains when there is no dialog beneath.
    pixels_.clear();
    if (UIDialog* beneath = dialogBeneath(this)) captureDialog(*beneath, canvas, bounds_, pixels_);
}

void OverlayDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    UIDialog::layout(rect, canvas);
    capture(canvas);
}

void OverlayDialog::onFirstActivate() {
    if (DialogStack* stack = dialogStack()) capture(stack->canvas());
}

void OverlayDialog::paint(RasterCanvas& canvas) {
    paintCapture(canvas, bounds_, pixels_, true);
    UIDialog::paint(canvas);
}

}  // namespace korvel
