// The index data of one mesh: one continuous triangle strip (runs joined by
// degenerate triangles) and a list of loose triangles, u16 vertex indices.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

class ModelStream;

class TriangleStrips {
public:
    TriangleStrips() = default;
    TriangleStrips(std::vector<uint16_t> strip, std::vector<uint16_t> loose);
    // Builds the strip from a plain triangle list; runs shorter than
    // minimumLength + 2 triangles stay loose.
    TriangleStrips(const uint16_t* indices, uint32_t indexCount, int minimumLength);

    // u16 strip count, u16 loose count, the strip, the loose indices.
    bool write(ModelStream& stream) const;
    void clear();

    const std::vector<uint16_t>& strip() const { return strip_; }
    const std::vector<uint16_t>& loose() const { return loose_; }
    // Largest index used, −1 when there is none.
    int maxIndex() const;

private:
    std::vector<uint16_t> strip_;
    std::vector<uint16_t> loose_;
};

void buildTriangleStrips(TriangleStrips& strips, const uint16_t* indices, uint32_t indexCount, int minimumLength);

}  // namespace korvel
