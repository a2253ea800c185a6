// The photos of points of interest that a map file carries in its photo
// section: JPEG streams at offsets (from the section's start) that the
// place's record lists. Offsets and sizes come from the map, so every one
// is checked against the section before anything is read or decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvel {

class Image;
class MapFile;

// What a point-of-interest record says about its photos.
struct PoiPhotoRecord {
    MapFile* mapFile = nullptr;  // not owned
    uint16_t photoCount = 0;
    std::vector<uint32_t> photoOffsets;  // 0: no photo in that slot
    int64_t thumbnailOffset = -1;        // -1: no thumbnail

    // The photos that both the count and the table vouch for.
    int usablePhotoCount() const;
};

// Larger streams and pictures are refused before decoding.
constexpr uint32_t kMaxPoiPhotoBytes = 4u * 1024u * 1024u;
constexpr int kMaxPoiPhotoSide = 2048;

// The bytes a photo at offset may occupy in a section of sectionLength
// bytes (up to the section's end, capped); 0 when the offset lies outside.
uint32_t poiPhotoWindow(uint32_t sectionLength, uint32_t offset);

// Decodes the photo at offset of a section held in memory.
bool decodePoiPhoto(const uint8_t* section, size_t sectionLength, uint32_t offset, Image& image);

// Reads the photo at offset of the map's photo section; false when the
// map has no such section, the offset lies outside it or the photo does
// not decode.
bool readPoiPhoto(MapFile& map, uint32_t offset, Image& image);

}  // namespace korvel
