/*
 * Keeps a copy of the pixels of the dialog beneath and draws it back in place of that dialog. A
 * layout only asks for a new capture; the next paint takes it, painting the source onto the same
 * canvas and reading the pixels back. Capture and playback share one row copier, so both use the
 * same buffer layout.
 */
#include "ui/elements/DialogSnapshot.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/UIDialog.h"

#include <algorithm>
#include <cstring>

namespace korvel {
namespace {

// The part of rect on the canvas; false when none.
bool onCanvas(const RasterCanvas& canvas, const Rect& rect, Rect& out) {
    // Rect edges are inclusive, hence the last column is width - 1 and a single pixel still counts
    // as a part.
    out = {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, canvas.width() - 1),
           std::min(rect.bottom, canvas.height() - 1)};
    return out.left <= out.right && out.top <= out.bottom;
}

// The buffer keeps rect's full row width even when rect hangs off the canvas. With rect.left = -10
// and rect.right = 89 a row holds 100 pixels; 90 are copied, starting at buffer column 10.
template <typename Copy>
void copyRows(RasterCanvas& canvas, const Rect& rect, size_t bufferSize, Copy&& copy) {
    Rect r;
    const size_t rowWidth = size_t(rect.right - rect.left + 1);
    if (canvas.pixels() == nullptr || !onCanvas(canvas, rect, r)) return;
    // A buffer too small for rect, such as the empty one of a refused capture, is not touched.
    if (bufferSize < rowWidth * size_t(rect.bottom - rect.top + 1)) return;
    const size_t count = size_t(r.right - r.left + 1);
    for (int y = r.top; y <= r.bottom; ++y) {
        copy(canvas.pixels() + size_t(y) * size_t(canvas.width()) + size_t(r.left),
             size_t(y - rect.top) * rowWidth + size_t(r.left - rect.left), count);
    }
}

}  // namespace

UIDialog* dialogBeneath(const UIDialog* dialog) {
    const DialogStack* stack = dialog != nullptr ? dialog->dialogStack() : nullptr;
    if (stack == nullptr || dialog == stack->root()) return nullptr;
    return stack->previousOf(dialog);
}

void captureDialog(UIDialog& source, RasterCanvas& canvas, const Rect& rect, std::vector<uint16_t>& out) {
    const int64_t width = int64_t(rect.right) - rect.left + 1;
    const int64_t height = int64_t(rect.bottom) - rect.top + 1;
    out.clear();
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return;
    out.assign(size_t(width * height), 0);
    source.invalidate();
    source.paint(canvas);
    copyRows(canvas, rect, out.size(),
             [&](uint16_t* screen, size_t at, size_t n) { std::memcpy(out.data() + at, screen, n * 2); });
}

void paintCapture(RasterCanvas& canvas, const Rect& rect, const std::vector<uint16_t>& pixels, bool dimmed) {
    Rect r;
    if (!onCanvas(canvas, rect, r)) return;
    // The clip's right and bottom are exclusive, so one is added to the inclusive edges.
    canvas.setClipRect(ClipRect{r.left, r.top, r.right + 1, r.bottom + 1});
    canvas.setAntialias(true);
    copyRows(canvas, rect, pixels.size(),
             [&](uint16_t* screen, size_t at, size_t n) { std::memcpy(screen, pixels.data() + at, n * 2); });
    if (dimmed) {
        canvas.setFillColor(DialogSnapshot::kVeil);
        canvas.strokeMode = RasterCanvas::kNone;
        canvas.fillRect(rect.left, rect.top, rect.right, rect.bottom);
    }
}

void DialogSnapshot::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    recapture = true;
}

void DialogSnapshot::paint(RasterCanvas& canvas) {
    if (recapture) {
        pixels_.clear();
        // The pane this snapshot belongs to is the dialog at its root.
        if (UIDialog* source = dialogBeneath(dynamic_cast<const UIDialog*>(root()))) {
            captureDialog(*source, canvas, bounds_, pixels_);
            // Cleared only after a capture was attempted; with no dialog beneath, the next paint
            // looks again.
            recapture = false;
        }
    }
    paintCapture(canvas, bounds_, pixels_, dimmed);
}

}  // namespace korvel
