// An element that draws one picture, loaded from a file (owned) or taken
// from the image cache (borrowed), or a vector shape when it has none.
#pragma once

#include "ui/UIElement.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

class Image;
struct Shape;

class ImageElement : public UIElement {
public:
    // Pictures from files are refused beyond these sizes before they are
    // decoded: an element never shows more than a screen's worth.
    static constexpr int kMaxSide = 2048;
    static constexpr uint64_t kMaxFileBytes = 8u << 20;

    ImageElement();
    ~ImageElement() override;

    void paint(RasterCanvas& canvas) override;

    // Each setter first releases the current image; the element holds none
    // when the argument is null or the picture cannot be had.
    void setImagePath(const char* path);
    void setImageName(const char* name);
    void setImageFile(const char* key, const char* path);
    void releaseImage();

    const Image* image() const { return image_; }
    bool hasImage() const;

    bool centred = true;
    const Shape* shape = nullptr;
    int16_t shapeWidth = 0;
    int16_t shapeHeight = 0;
    bool tinted = false;
    uint32_t colour = 0xFF000000;

private:
    Image* image_ = nullptr;
    std::unique_ptr<Image> owned_;
};

// Whether the picture file at path is within the element limits (bytes
// and pixel sides); read from its header without decoding it.
bool pictureFileAllowed(const char* path);

}  // namespace korvel
