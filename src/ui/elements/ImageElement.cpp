/*
 * Holds one picture per element and draws it, with a vector shape as the fallback. A decoded file
 * is held by owned_ with image_ pointing into it; a cached picture sits in image_ alone, and that
 * difference tells the release which way to give it up. Each setter releases first and loads
 * second, so a refused load leaves the element without a picture.
 */
#include "ui/elements/ImageElement.h"

#include "core/io/File.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"

namespace korvel {

bool pictureFileAllowed(const char* path) {
    if (path == nullptr) return false;
    File file;
    if (!file.open(path) || file.size() > ImageElement::kMaxFileBytes) return false;
    int width = 0;
    int height = 0;
    return getImageFileSize(path, width, height) && width > 0 && height > 0 && width <= ImageElement::kMaxSide &&
           height <= ImageElement::kMaxSide;
}

ImageElement::ImageElement() = default;

ImageElement::~ImageElement() {
    releaseImage();
}

bool ImageElement::hasImage() const {
    return image_ != nullptr && image_->width > 0 && image_->height > 0;
}

// image_ is cleared on both paths, so a second call finds nothing to release.
void ImageElement::releaseImage() {
    if (owned_) {
        owned_.reset();
    } else if (image_ != nullptr) {
        releaseCachedImage(image_);
    }
    image_ = nullptr;
}

void ImageElement::setImagePath(const char* path) {
    releaseImage();
    if (!pictureFileAllowed(path)) return;
    // Decoding goes into a local, so a failed load leaves both members null.
    auto image = std::make_unique<Image>();
    if (!image->loadFile(path, kMaxSide, kMaxSide)) return;
    owned_ = std::move(image);
    image_ = owned_.get();
}

void ImageElement::setImageName(const char* name) {
    releaseImage();
    if (name != nullptr) image_ = loadCachedImage(name, true);
}

void ImageElement::setImageFile(const char* key, const char* path) {
    releaseImage();
    if (key == nullptr || !pictureFileAllowed(path)) return;
    File file;
    if (file.open(path)) image_ = loadCachedImageFromStream(key, file);
}

void ImageElement::paint(RasterCanvas& canvas) {
    if (!isVisible()) return;
    const Rect& r = bounds_;
    // A picture hides the shape even when its size is zero, because the pointer is tested and not
    // hasImage().
    if (image_ != nullptr) {
        if (centred) {
            canvas.drawImage(*image_, (r.left + r.right) / 2 - image_->width / 2,
                             (r.top + r.bottom) / 2 - image_->height / 2);
        } else {
            canvas.drawImage(*image_, r.left, r.top);
        }
        return;
    }
    if (shape == nullptr) return;
    if (tinted) {
        canvas.colourOverrideOff = 0;
        canvas.overrideColour = colour;
    }
    if (centred) {
        canvas.drawShape(*shape, (r.left + r.right) / 2 - shapeWidth / 2, (r.top + r.bottom) / 2 - shapeHeight / 2,
                         shapeWidth, shapeHeight, false, 1.0f);
    } else {
        // Rect edges are inclusive, hence the + 1: edges 10 and 19 give a width of 10.
        canvas.drawShape(*shape, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, false, 1.0f);
    }
    canvas.colourOverrideOff = 1;
}

}  // namespace korvel
