/*
 * Hands out decoded images by name and keeps count of who uses them. A lookup tries the name map
 * first and adds a reference on a hit; on a miss it decodes the picture, adds its bytes to the
 * total and files it with a count of one. Callers give references back by name, and a purge sweeps
 * out images with none left. Helpers ending in Locked, as well as findAndCount() and add(), expect
 * the caller to hold the lock, which is not recursive. The free functions at the end forward to
 * the installed cache and yield null or false without one.
 */
#include "graphics/cache/ImageCache.h"

#include "datafile/ZbiArchive.h"
#include "datafile/ZbiEntryStream.h"
#include "graphics/image/Image.h"

#include <atomic>
#include <memory>
#include <vector>

namespace korvel {

namespace {

std::atomic<ImageCache*> globalCache{nullptr};

}  // namespace

ImageCache::~ImageCache() {
    std::lock_guard guard(lock_);
    // Makes purgeLocked() zero the counts, so images still referenced are deleted too; pointers
    // handed out earlier must not be used after this.
    purgeAll_ = true;
    purgeLocked();
}

void ImageCache::setImagesArchive(ZbiArchive* archive) {
    std::lock_guard guard(lock_);
    // Only the pointer is stored and nothing here deletes it, so the archive must outlive its use
    // by get(). With null, get() can still return images already cached.
    images_ = archive;
}

uint64_t ImageCache::pixelBytes() const {
    std::lock_guard guard(lock_);
    return pixelBytes_;
}

bool ImageCache::contains(std::string_view name) {
    std::lock_guard guard(lock_);
    return names_.find(name) != nullptr;
}

Image* ImageCache::findAndCount(std::string_view name) {
    auto* node = names_.find(name);
    if (node == nullptr || node->value == nullptr) {
        return nullptr;
    }
    // The reference is taken under the caller's lock, so no purge can delete the image between the
    // lookup and the count.
    ++node->value->refCount;
    return node->value;
}

void ImageCache::add(Image* image, std::string_view name) {
    image->setName(std::string(name).c_str());
    if (names_.insert(name, image) == nullptr) {
        // Out of memory for the node: the image cannot be found again, so
        // it is not kept either.
        pixelBytes_ -= image->byteSize();
        delete image;
    }
}

Image* ImageCache::get(std::string_view name, bool pinned) {
    std::lock_guard guard(lock_);
    if (Image* cached = findAndCount(name)) {
        cached->pinned = pinned ? 1 : 0;
        return cached;
    }
    if (images_ == nullptr) {
        return nullptr;
    }
    ZbiEntryStream entry;
    if (!entry.openEntry(*images_, name)) {
        return nullptr;
    }
    auto image = std::make_unique<Image>();
    if (!image->decodePng(entry)) {
        return nullptr;
    }
    image->refCount = 1;
    // Counted before add(), which subtracts the same bytes again if the insertion fails.
    pixelBytes_ += image->byteSize();
    // The new image is not in the map yet, so its bytes can trigger this purge but it cannot be
    // dropped by it.
    purgeIfOverBudgetLocked();
    image->pinned = pinned ? 1 : 0;
    Image* result = image.release();
    add(result, name);
    // add() may have deleted the image, so the name is looked up again instead of touching the
    // result.
    return names_.find(name) ? result : nullptr;
}

Image* ImageCache::getFromArchive(std::string_view entryName, ZbiArchive* archive) {
    if (entryName.empty() || archive == nullptr || archive->path().empty()) {
        return nullptr;
    }
    const std::string& path = archive->path();
    const size_t slash = path.rfind('/');
    const size_t suffix = path.rfind(".zbi");
    // Rejects paths without a folder, and those where ".zbi" occurs only in a folder name.
    if (slash == std::string::npos || suffix == std::string::npos || suffix < slash) {
        return nullptr;
    }
    // For "/data/icons.zbi" the slash is at 5 and the suffix at 11, so 5 characters are taken and
    // entry "a.png" gets the key "icons/a.png".
    const std::string key = path.substr(slash + 1, suffix - slash - 1) + "/" + std::string(entryName);
    std::lock_guard guard(lock_);
    if (Image* cached = findAndCount(key)) {
        cached->pinned = 1;
        return cached;
    }
    ZbiEntryStream entry;
    if (!entry.openEntry(*archive, entryName)) {
        return nullptr;
    }
    auto image = std::make_unique<Image>();
    if (!image->decodePng(entry)) {
        return nullptr;
    }
    pixelBytes_ += image->byteSize();
    image->pinned = 1;
    image->refCount = 1;
    Image* result = image.release();
    add(result, key);
    if (names_.find(key) == nullptr) {
        return nullptr;
    }
    purgeIfOverBudgetLocked();
    return result;
}

Image* ImageCache::getFromStream(std::string_view name, File& stream) {
    std::lock_guard guard(lock_);
    if (Image* cached = findAndCount(name)) {
        cached->pinned = 1;
        return cached;
    }
    auto image = std::make_unique<Image>();
    if (!image->decodePng(stream)) {
        return nullptr;
    }
    pixelBytes_ += image->byteSize();
    image->refCount = 1;
    purgeIfOverBudgetLocked();
    image->pinned = 1;
    Image* result = image.release();
    add(result, name);
    return names_.find(name) ? result : nullptr;
}

Image* ImageCache::getScaled(std::string_view path, int w, int h, ImageCacheListener* listener, bool pinned) {
    std::unique_lock guard(lock_);
    // The listener hears the outcome after the lock is let go, so that it
    // may use the cache itself.
    auto notify = [&](int code) {
        guard.unlock();
        if (listener != nullptr) listener->onImageCacheEvent(code);
    };
    // The key is the path alone, so a hit returns the image at the size it was first stored,
    // whatever w and h say.
    if (Image* cached = findAndCount(path)) {
        cached->pinned = pinned ? 1 : 0;
        notify(kAvailable);
        return cached;
    }
    auto image = std::make_unique<Image>();
    if (!image->loadFile(path, kMaxScaledSource, kMaxScaledSource)) {
        // notify() gives up the lock, so it may run once per call and no cache state may be
        // touched after it.
        notify(kLoadFailed);
        return nullptr;
    }
    // Compares areas, so pictures are only ever reduced: for 64 x 64 (4096), a 100 x 50 source
    // (5000) is scaled and an 80 x 40 one (3200) is kept. A zero w or h turns scaling off.
    if (w != 0 && h != 0 && int64_t(image->width) * image->height > int64_t(w) * h) {
        std::unique_ptr<Image> scaled(image->rgb24 ? image->scaleRgb(w, h, nullptr) : image->scaleRgba(w, h, nullptr));
        if (!scaled) {
            notify(kScaleFailed);
            return nullptr;
        }
        image = std::move(scaled);
    }
    pixelBytes_ += image->byteSize();
    purgeIfOverBudgetLocked();
    image->pinned = pinned ? 1 : 0;
    image->refCount = 1;
    Image* result = image.release();
    add(result, path);
    if (names_.find(path) == nullptr) {
        return nullptr;
    }
    notify(kAvailable);
    return result;
}

bool ImageCache::releaseLocked(std::string_view name) {
    auto* node = names_.find(name);
    if (node == nullptr || node->value == nullptr) {
        return false;
    }
    Image* image = node->value;
    if (image->refCount > 0) --image->refCount;
    // A pinned image stays cached with a count of zero, ready for the next request, until a purge
    // unpins it.
    if (image->refCount > 0 || image->pinned) {
        return false;
    }
    // Must come before the delete: releaseCachedImage() passes a name that lives inside the image
    // itself.
    names_.remove(name);
    pixelBytes_ -= image->byteSize();
    delete image;
    return true;
}

bool ImageCache::release(std::string_view name) {
    std::lock_guard guard(lock_);
    return releaseLocked(name);
}

void ImageCache::releaseImage(const char* name, ImageCacheListener* listener) {
    if (name == nullptr) return;
    bool deleted = false;
    {
        std::lock_guard guard(lock_);
        deleted = releaseLocked(name);
    }
    if (deleted && listener != nullptr) listener->onImageCacheEvent(kDeleted);
}

void ImageCache::purgeLocked() {
    PtrArray<PatriciaMap<Image*>::Node> nodes;
    names_.collect(nodes);
    std::vector<std::string> doomed;
    for (auto* node : nodes) {
        Image* image = node->value;
        if (image == nullptr) continue;
        if (purgeAll_) image->refCount = 0;
        // Unpins referenced images as well, so these are deleted at their last release instead of
        // lingering.
        image->pinned = 0;
        if (image->refCount == 0) {
            pixelBytes_ -= image->byteSize();
            // The key is copied because removal waits until the walk over the collected nodes is
            // over.
            doomed.push_back(node->key);
            delete image;
            node->value = nullptr;
        }
    }
    for (const std::string& name : doomed) {
        names_.remove(name);
    }
}

void ImageCache::purge() {
    std::lock_guard guard(lock_);
    purgeLocked();
}

void ImageCache::purgeIfOverBudgetLocked() {
    purgeAll_ = false;
    // Images in use survive, so the total can stay above the budget afterwards.
    if (pixelBytes_ > kBudget) purgeLocked();
}

void ImageCache::purgeIfOverBudget() {
    std::lock_guard guard(lock_);
    purgeIfOverBudgetLocked();
}

void setGlobalImageCache(ImageCache* cache) {
    globalCache = cache;
}
ImageCache* globalImageCache() {
    return globalCache;
}

Image* loadCachedImage(std::string_view name, bool pinned) {
    // Read once, so the null test and the call use the same pointer even if another thread
    // installs a different cache in between.
    ImageCache* cache = globalCache;
    return cache ? cache->get(name, pinned) : nullptr;
}

Image* loadCachedImageFromArchive(std::string_view entry, ZbiArchive* archive) {
    ImageCache* cache = globalCache;
    return cache ? cache->getFromArchive(entry, archive) : nullptr;
}

Image* loadCachedImageFromStream(std::string_view name, File& stream) {
    ImageCache* cache = globalCache;
    return cache ? cache->getFromStream(name, stream) : nullptr;
}

Image* loadCachedImageScaled(std::string_view path, uint16_t w, uint16_t h, ImageCacheListener* listener, bool pinned) {
    ImageCache* cache = globalCache;
    return cache ? cache->getScaled(path, w, h, listener, pinned) : nullptr;
}

bool releaseCachedImage(const Image* image) {
    ImageCache* cache = globalCache;
    // Reads the name from the image, so the caller must still hold its reference here.
    return cache && image ? cache->release(image->name.c_str()) : false;
}

}  // namespace korvel
