#include "ui/lists/RowImage.h"

#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "graphics/text/Font.h"

#include <algorithm>

namespace korvel {

bool RowImage::loadNamed(const std::string& name) {
    release();
    if (name.empty()) return false;
    image_ = loadCachedImage(name, true);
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

bool RowImage::release() {
    if (image_ == nullptr) return false;
    image_ = nullptr;
    ImageCache* cache = globalImageCache();
    const bool deleted = cache != nullptr && cache->release(name_);
    name_.clear();
    return deleted;
}

int RowImage::width() const { return image_ != nullptr ? image_->width : 0; }
int RowImage::height() const { return image_ != nullptr ? image_->height : 0; }

std::string sizedIconName(const std::string& folder, int size, const std::string& name) {
    const std::string sized = std::to_string(size) + "/" + name;
    return folder.empty() ? sized : folder + "/" + sized;
}

void loadRowIcon(RowImage& target, const std::string& name, const std::string& folder, ZbiArchive* archive,
                 int size) {
    if (name.empty()) {
        target.release();
    } else if (archive != nullptr) {
        target.loadFromArchive(name, archive);
    } else {
        target.loadNamed(sizedIconName(folder, size, name));
    }
}

void drawTextLine(RasterCanvas& canvas, Font* font, int pixelSize, const std::string& text, const Rect& box,
                  uint32_t colour, bool rightAligned) {
    if (font == nullptr || text.empty() || box.right < box.left || box.bottom < box.top) return;
    font->setPixelSize(std::max(pixelSize, 1));
    const ClipRect saved = canvas.clipRect();
    canvas.setClipRect(ClipRect{std::max(box.left, saved.x0), std::max(box.top, saved.y0),
                                std::min(box.right + 1, saved.x1), std::min(box.bottom + 1, saved.y1)});
    canvas.setFont(font);
    canvas.setStrokeColor(colour);
    canvas.setAntialias(true);
    font->horizontalCentring = 0;
    font->verticalCentring = 1;
    const int width = font->textWidth(text.c_str(), false, true);
    const int x = rightAligned ? std::max(box.left, box.right + 1 - width) : box.left;
    canvas.drawText(text.c_str(), x, (box.top + box.bottom + 1) / 2, true);
    font->horizontalCentring = 1;
    canvas.setClipRect(saved);
}

void drawRowImage(RasterCanvas& canvas, const RowImage& image, int x, int y, bool grey) {
    Image* picture = image.image();
    if (picture == nullptr) return;
    const uint8_t wasGrey = picture->grey;
    picture->grey = grey ? 1 : wasGrey;
    canvas.drawImage(*picture, x, y);
    picture->grey = wasGrey;
}

}  // namespace korvel
