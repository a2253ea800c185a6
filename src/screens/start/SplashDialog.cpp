/*
 * Shows the start-up picture with a band for the current step across its foot. layout() computes
 * the positions and loads a picture only when the screen size changes; setProgressText stores the
 * text and marks the band dirty; paint() then redraws the band alone or the picture with the band
 * on top. The text is guarded by textLock_, while the positions come from layout(), which
 * therefore has to run before the first paint.
 */
#include "screens/start/SplashDialog.h"

#include "core/text/SafeFormat.h"
#include "datafile/ZbiArchive.h"
#include "datafile/ZbiEntryStream.h"
#include "graphics/canvas/LinearGradient.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "ui/elements/ImageElement.h"
#include "ui/elements/UiPaint.h"
#include "ui/elements/UiText.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace korvel {
namespace {

std::string pictureName(int width, int height) {
    return safeFormat("splashbk_%d_%d_%d", {width, height, 16});
}

std::unique_ptr<Image> decodeEntry(ZbiArchive& archive, const std::string& name) {
    ZbiEntryStream entry;
    if (!entry.openEntry(archive, name)) return nullptr;
    auto image = std::make_unique<Image>();
    if (!image->decodePng(entry) || image->width <= 0) return nullptr;
    return image;
}

}  // namespace

SplashDialog::SplashDialog(StartHost& host) : host_(host) {
    setFlag(kFlagOpaque, true);
}

SplashDialog::~SplashDialog() {
    std::lock_guard hold(textLock_);
    progressText_.clear();
}

// A later size wins only if it is strictly nearer in width and in height. For 480x640, 320x460 is
// taken first with distances 160 and 180; 320x480 is nearer in height but ties in width, so it
// loses, and 480x320 fails on height. When every size is taller than the screen the result stays
// 0x0.
SplashDialog::PictureSize SplashDialog::nearestPictureSize(int width, int height) {
    PictureSize best{0, 0};
    int bestWidth = INT_MAX, bestHeight = INT_MAX;
    for (const PictureSize& size : kPictureSizes) {
        const int dw = std::abs(width - size.width), dh = std::abs(height - size.height);
        if (height - size.height >= 0 && dw < bestWidth && dh < bestHeight) {
            best = size;
            bestWidth = dw;
            bestHeight = dh;
        }
    }
    return best;
}

// Tries the user's own picture, then the archive entry of the exact size, then the nearest size.
// The old picture is dropped first, so if all of them fail only the plain background is painted.
void SplashDialog::loadBackground(int width, int height) {
    background_.reset();
    const std::string folder = host_.dataPath();
    if (folder.empty()) return;
    const std::string own = folder + "/" + kOwnPictureFile;
    if (pictureFileAllowed(own.c_str())) {
        auto image = std::make_unique<Image>();
        if (image->loadFile(own, ImageElement::kMaxSide, ImageElement::kMaxSide) && image->width > 0) {
            background_ = std::move(image);
            return;
        }
    }
    ZbiArchive archive;
    if (!archive.open(folder + "/" + kPictureArchive)) return;
    background_ = decodeEntry(archive, pictureName(width, height));
    if (background_) return;
    const PictureSize nearest = nearestPictureSize(width, height);
    if (nearest.width > 0) background_ = decodeEntry(archive, pictureName(nearest.width, nearest.height));
}

void SplashDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    UIDialog::layout(rect, canvas);
    const int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
    if (width != backgroundForWidth_ || height != backgroundForHeight_) {
        loadBackground(width, height);
        // The size is recorded even when no picture was found, so a failed load is not repeated
        // until the size changes.
        backgroundForWidth_ = width;
        backgroundForHeight_ = height;
    }
    textSize_ = std::min(width, height) * 5 / 100;
    textY_ = rect.bottom - textSize_ / 2;
    textX_ = (rect.left + rect.right) / 2;
    if (background_) {
        imageX_ = rect.left + (width - background_->width) / 2;
        imageY_ = rect.top + (height - background_->height) / 2;
    }
}

// On a 320x480 screen starting at 0,0 the text size is 320 * 5 / 100 = 16 and textY_ is 479 - 8 =
// 471, so the band runs from 471 - 8 - 5 = 458 down to the bottom edge.
Rect SplashDialog::band() const {
    return {bounds_.left, textY_ - textSize_ / 2 - 5, bounds_.right, bounds_.bottom};
}

void SplashDialog::setProgressText(std::string text) {
    {
        std::lock_guard hold(textLock_);
        progressText_ = std::move(text);
    }
    // A start shows some twenty steps: the picture above the band stays.
    invalidateRect(band());
}

void SplashDialog::paintPicture(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    const Rect& b = bounds_;
    canvas.setFillColor(scheme.SplashBGToColor16);
    canvas.fillRect(b.left, b.top, b.right, b.bottom);
    LinearGradient gradient;
    // The gradient covers the upper half and ends in the colour already filled below it, so no
    // edge shows in the middle.
    fillVerticalGradient(canvas, gradient, Rect{b.left, b.top, b.right, b.top + (b.bottom - b.top) / 2},
                         scheme.SplashBGFromColor, scheme.SplashBGToColor16);
    if (background_) canvas.drawImage(*background_, imageX_, imageY_);
}

void SplashDialog::paint(RasterCanvas& canvas) {
    std::string text;
    {
        // Copying the text keeps the lock from being held while drawing.
        std::lock_guard hold(textLock_);
        text = progressText_;
    }
    const Rect area = band();
    // The band covers all beneath it: a change inside it paints the band
    // alone, unless the band goes and the picture shows there again.
    const bool bandOnly = dirtyRects.count() != 0 && !text.empty() &&
                          std::all_of(dirtyRects.begin(), dirtyRects.end(), [&area](const Rect& r) {
                              return area.contains(UIPoint{r.left, r.top}) && area.contains(UIPoint{r.right, r.bottom});
                          });
    if (!bandOnly) paintPicture(canvas);
    if (text.empty()) return;
    const UIScheme& scheme = UIScheme::current();
    canvas.setFillColor(scheme.SplashBGLoadingBackgroundColor);
    canvas.fillRect(area.left, area.top, area.right, area.bottom);
    drawCentredText(canvas, text.c_str(), textX_, textY_, textSize_, scheme.SplashBGLoadingTextColor, false);
}

}  // namespace korvel
