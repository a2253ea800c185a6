// What rows share for their pictures: an image borrowed from the image
// cache and given back by the name it is cached under, and the cache
// names of sized icons.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

class File;
class Image;
class RasterCanvas;
class ZbiArchive;

class RowImage {
public:
    RowImage() = default;
    // Gives back what is still held, so no reference outlives the row.
    ~RowImage() { release(); }
    RowImage(const RowImage&) = delete;
    RowImage& operator=(const RowImage&) = delete;

    // Takes the cached image of that name (pinned), releasing the previous one.
    bool loadNamed(const std::string& name);
    // Takes an entry of an image archive.
    bool loadFromArchive(const std::string& entry, ZbiArchive* archive);
    // Takes the image cached under name, read from the stream's position
    // when the cache does not hold it yet.
    bool loadFromStream(const std::string& name, File& stream);
    // Gives the image back; true when the cache deleted it with this release.
    bool release();

    Image* image() const { return image_; }
    explicit operator bool() const { return image_ != nullptr; }
    int width() const;
    int height() const;

private:
    Image* image_ = nullptr;
    std::string name_;
};

// "%s/%d/%s" (folder, size, name), or "%d/%s" without a folder.
std::string sizedIconName(const std::string& folder, int size, const std::string& name);

// Loads name (with folder or archive) as a row's icon; nothing for an empty name.
void loadRowIcon(RowImage& target, const std::string& name, const std::string& folder, ZbiArchive* archive, int size);

// Draws an image at (x, y), greyed when asked.
void drawRowImage(RasterCanvas& canvas, const RowImage& image, int x, int y, bool grey);

}  // namespace korvel
