// An axis-aligned box in 16.16 model units: minimum corner, size and maximum
// corner, the nine words models and landmark records carry.
#pragma once

#include "graphics/model/FixedMath.h"

namespace korvel {

class ModelStream;

class Bounds {
public:
    Bounds() = default;
    Bounds(Fixed minX, Fixed maxX, Fixed minY, Fixed maxY, Fixed minZ, Fixed maxZ);

    void set(const Fixed words[9]);
    void copyTo(Fixed words[9]) const;
    bool read(ModelStream& stream);
    bool write(ModelStream& stream) const;

    bool isInside(const Bounds& other) const;
    bool intersects(const Bounds& other) const;
    bool containsPoint(const FixedVec3& p) const;

    void scale(Fixed sx, Fixed sy, Fixed sz);
    void translate(Fixed dx, Fixed dy, Fixed dz);
    // Widens the box to hold p (size follows).
    void include(const FixedVec3& p);
    void updateSize() { size = max - min; }

    FixedVec3 min;
    FixedVec3 size;
    FixedVec3 max;
};

}  // namespace korvel
