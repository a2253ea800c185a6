// The screen-space primitives of one map frame, filled by the drawing pass
// and read by the canvas stages. Every list has a fixed capacity allocated
// once; a primitive beyond a list's limit is dropped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace korvel {

class MapFile;

// Pixel coordinates are signed: clipped pieces may reach a little beyond the
// frame (the clip margin, the wide near rows of the perspective view).
struct ScreenSegment {
    int16_t x0, y0, x1, y1;
    uint32_t elementOffset;  // 0 for line layers
    const MapFile* map;
};

struct ScreenLine {
    int16_t x0, y0, x1, y1;
    uint8_t kind;
};

struct PlaceLabel {
    int16_t x, y;
    const MapFile* map;
    uint32_t elementOffset;
    uint8_t placeClass;  // 0..13
};

struct PoiMarker {
    const MapFile* map;
    uint32_t elementOffset;
    uint32_t nameRef;
    int16_t x, y;
    uint16_t category;
    uint8_t level;
};

struct LandmarkRecord {
    int32_t id = -1;
    int32_t nameRef = 0;
    int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    int32_t pickRed = 0, pickGreen = 0, pickBlue = 0;
    const MapFile* map = nullptr;
    uint32_t elementOffset = 0;
    uint16_t category = 0;
    uint8_t level = 0;
    int32_t topRow = 0;
    uint64_t squaredDistance = 0;
};

template <typename T, int Capacity>
class FrameList {
public:
    FrameList() : items_(std::make_unique<std::array<T, Capacity>>()) {}
    // Appends unless the list holds `limit` items already.
    bool push(const T& item) {
        if (count_ >= limit) return false;
        (*items_)[count_++] = item;
        return true;
    }
    // Writes an item from the top of the storage downwards (the turn-arrow
    // lines beside the route lines), only while it stays above the items
    // pushed from the bottom.
    bool pushTop(const T& item) {
        const int index = Capacity - 1 - topCount_;
        if (index < count_) return false;
        (*items_)[index] = item;
        ++topCount_;
        return true;
    }
    void clear() { count_ = topCount_ = 0; }
    int count() const { return count_; }
    bool full() const { return count_ >= limit; }
    // The items written from the top, the last written first.
    int topCount() const { return topCount_; }
    const T* topBegin() const { return items_->data() + Capacity - topCount_; }
    const T* topEnd() const { return items_->data() + Capacity; }
    const T& operator[](int i) const { return (*items_)[i]; }
    T& operator[](int i) { return (*items_)[i]; }
    const T* begin() const { return items_->data(); }
    const T* end() const { return items_->data() + count_; }

    int limit = Capacity;

private:
    std::unique_ptr<std::array<T, Capacity>> items_;
    int count_ = 0;
    int topCount_ = 0;
};

}  // namespace korvel
