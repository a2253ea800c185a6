// Writes a model archive: a directory of 12-byte entries (id, offset from
// the directory's start, size; little-endian) followed by the entries.
#pragma once

#include "graphics/model/FixedMath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::modelwriter {

struct ArchiveEntry {
    uint32_t id = 0;
    std::string bytes;
};

// The archive's bytes, directory first.
std::string buildModelArchive(const std::vector<ArchiveEntry>& entries);

// A model file of one closed box (min and max corners in 16.16), lit with
// outward normals and one material of the given diffuse colour (16.16 RGBA).
// textureId 0 leaves it untextured; otherwise the faces get coordinates.
std::string buildBoxModel(const int32_t min[3], const int32_t max[3], const int32_t diffuse[4], uint32_t textureId = 0);

// A building extruded from its outline: walls from z 0 to wallHeight and a
// roof over them, flat or rising to a point roofHeight above the middle (a
// concave outline gets a flat roof).
// Coordinates are 16.16 model units; the outline runs counter-clockwise and
// is not closed again. Walls and roof get their own material; a wall texture
// (id non-zero) repeats every textureRepeat units along and up the walls.
struct Prism {
    std::vector<FixedVec3> outline;  // z ignored
    Fixed wallHeight = 0;
    Fixed roofHeight = 0;
    Fixed wallColour[4] = {0, 0, 0, kFixedOne};
    Fixed roofColour[4] = {0, 0, 0, kFixedOne};
    uint32_t wallTexture = 0;
    Fixed textureRepeat = 3 * kFixedOne;
};
std::string buildPrismModel(const Prism& prism);

// A texture file of raw RGB pixels (rows top down), as the texture reader takes it.
std::string buildRawTexture(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);

// One object record of a map's 3D-object section (model units, 16.16).
struct ObjectRecord {
    uint32_t id = 0;
    int32_t position[3] = {0, 0, 0};
    int32_t bounds[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};  // min, size, max
    uint32_t levelEnds[3] = {0, 0, 0};
};

struct ObjectSection {
    uint32_t version = 8;
    std::string name;
    std::string label;
    float modelScale = 1.0f;
    uint32_t maxHeight = 0;
    std::vector<ObjectRecord> objects;
    std::vector<ArchiveEntry> models;
};

// The section's bytes: header (magic 0xC0CA), object records, then the
// model archive right after them.
std::string buildObjectSection(const ObjectSection& section);

}  // namespace korvel::modelwriter
