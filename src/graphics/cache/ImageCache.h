// The process-wide cache of named pictures: decoded once (from the images
// archive, another archive, a stream or a file), shared by reference count,
// released by name. Unreferenced pinned images are dropped when the cached
// pixels exceed 1 MiB. The user interface and the map-drawing thread both
// ask for images, so every operation runs under the cache's lock.
#pragma once

#include "core/containers/PatriciaMap.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace korvel {

class File;
class Image;
class ZbiArchive;

class ImageCacheListener {
public:
    virtual ~ImageCacheListener() = default;
    virtual void onImageCacheEvent(int code) = 0;
};

class ImageCache {
public:
    static constexpr uint64_t kBudget = 0x100000;
    static constexpr int kMaxScaledSource = 128;
    // Listener codes.
    static constexpr int kDeleted = 1;
    static constexpr int kAvailable = 4;
    static constexpr int kLoadFailed = 6;
    static constexpr int kScaleFailed = 7;

    ImageCache() = default;
    virtual ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The archive that get() reads ("images.zbi" of the data folder).
    void setImagesArchive(ZbiArchive* archive);

    Image* get(std::string_view name, bool pinned);
    // Cached under "<archive base name>/<entry>", always pinned.
    Image* getFromArchive(std::string_view entry, ZbiArchive* archive);
    Image* getFromStream(std::string_view name, File& stream);
    Image* getScaled(std::string_view path, int w, int h, ImageCacheListener* listener, bool pinned);
    // True when this release deleted the image.
    bool release(std::string_view name);
    void releaseImage(const char* name, ImageCacheListener* listener);
    void purge();
    void purgeIfOverBudget();

    uint64_t pixelBytes() const;
    bool contains(std::string_view name);

private:
    Image* findAndCount(std::string_view name);
    void add(Image* image, std::string_view name);
    bool releaseLocked(std::string_view name);
    void purgeLocked();
    void purgeIfOverBudgetLocked();

    mutable std::mutex lock_;
    uint64_t pixelBytes_ = 0;
    PatriciaMap<Image*> names_;
    bool purgeAll_ = false;
    ZbiArchive* images_ = nullptr;
};

// The one cache of the program, installed at start-up.
void setGlobalImageCache(ImageCache* cache);
ImageCache* globalImageCache();

Image* loadCachedImage(std::string_view name, bool pinned);
Image* loadCachedImageFromArchive(std::string_view entry, ZbiArchive* archive);
Image* loadCachedImageFromStream(std::string_view name, File& stream);
Image* loadCachedImageScaled(std::string_view path, uint16_t w, uint16_t h, ImageCacheListener* listener, bool pinned);
bool releaseCachedImage(const Image* image);

}  // namespace korvel
