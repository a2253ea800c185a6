/*
 * Borrows images from the global image cache for rows and builds the names of sized icons. Each
 * load first releases the old image, so a failed load or an empty name leaves the object empty,
 * and a successful load is paired with one release under the cached name.
 */
#include "ui/lists/RowImage.h"

#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"

#include <algorithm>

namespace korvel {

bool RowImage::loadNamed(const std::string& name) {
    release();
    if (name.empty()) return false;
    image_ = loadCachedImage(name, true);
    // The name comes from the image, not from the argument, because release hands exactly this
    // name back to the cache.
    if (image_ != nullptr) name_ = image_->name.c_str();
    return image_ != nullptr;
}

bool RowImage::loadFromArchive(const std::string& entry, ZbiArchive* archive) {
    release();
    if (entry.empty()) return false;
    image_ = loadCachedImageFromArchive(entry, archive);
    if (image_ != nullptr) name_ = image_->name.c_str();
    return image_ != nullptr;
}

bool RowImage::loadFromStream(const std::string& name, File& stream) {
    release();
    if (name.empty()) return false;
    image_ = loadCachedImageFromStream(name, stream);
    if (image_ != nullptr) name_ = image_->name.c_str();
    return image_ != nullptr;
}

bool RowImage::release() {
    if (image_ == nullptr) return false;
    // With the pointer cleared, a second release returns false without touching the cache.
    image_ = nullptr;
    ImageCache* cache = globalImageCache();
    const bool deleted = cache != nullptr && cache->release(name_);
    name_.clear();
    return deleted;
}

int RowImage::width() const {
    return image_ != nullptr ? image_->width : 0;
}
int RowImage::height() const {
    return image_ != nullptr ? image_->height : 0;
}

std::string sizedIconName(const std::string& folder, int size, const std::string& name) {
    const std::string sized = std::to_string(size) + "/" + name;
    return folder.empty() ? sized : folder + "/" + sized;
}

void loadRowIcon(RowImage& target, const std::string& name, const std::string& folder, ZbiArchive* archive, int size) {
    if (name.empty()) {
        target.release();
    } else if (archive != nullptr) {
        // An archive takes precedence; folder and size then play no part.
        target.loadFromArchive(name, archive);
    } else {
        target.loadNamed(sizedIconName(folder, size, name));
    }
}

void drawRowImage(RasterCanvas& canvas, const RowImage& image, int x, int y, bool grey) {
    Image* picture = image.image();
    if (picture == nullptr) return;
    const uint8_t wasGrey = picture->grey;
    // The grey flag sits on the cached image, which other rows may share, so it is set for this
    // one draw and then restored. With grey false the image's own flag stands.
    picture->grey = grey ? 1 : wasGrey;
    canvas.drawImage(*picture, x, y);
    picture->grey = wasGrey;
}

}  // namespace korvel
