// Writes a model archive: a directory of 12-byte entries (id, offset from
// the directory's start, size; little-endian) followed by the entries.
#pragma once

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
std::string buildBoxModel(const int32_t min[3], const int32_t max[3], const int32_t diffuse[4],
                          uint32_t textureId = 0);

}  // namespace korvel::modelwriter
