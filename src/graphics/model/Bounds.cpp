/*
 * Keeps a box as two corners plus a stored size, and moves it to and from a flat run of nine words
 * in the order minimum, size, maximum. The size is redundant, so each change of a corner has to
 * keep it in step: the constructor and include recompute it, scale multiplies it too, and
 * translate can leave it alone.
 */
#include "graphics/model/Bounds.h"

#include "graphics/model/ModelStream.h"

#include <algorithm>

namespace korvel {

Bounds::Bounds(Fixed minX, Fixed maxX, Fixed minY, Fixed maxY, Fixed minZ, Fixed maxZ)
    : min{minX, minY, minZ}, max{maxX, maxY, maxZ} {
    updateSize();
}

// Takes the size words as given instead of deriving them, so a box read from a stream is written
// back with the same nine words.
void Bounds::set(const Fixed w[9]) {
    min = {w[0], w[1], w[2]};
    size = {w[3], w[4], w[5]};
    max = {w[6], w[7], w[8]};
}

void Bounds::copyTo(Fixed w[9]) const {
    const Fixed words[9] = {min.x, min.y, min.z, size.x, size.y, size.z, max.x, max.y, max.z};
    std::copy(words, words + 9, w);
}

// Reads into a local array first, so a failed read leaves the box unchanged.
bool Bounds::read(ModelStream& stream) {
    Fixed words[9];
    if (!readFixedWords(stream, words, 9)) {
        return false;
    }
    set(words);
    return true;
}

bool Bounds::write(ModelStream& stream) const {
    Fixed words[9];
    copyTo(words);
    return writeFixedWords(stream, words, 9);
}

// Shared faces count as inside, so a box is inside itself.
bool Bounds::isInside(const Bounds& o) const {
    return o.min.x <= min.x && o.min.y <= min.y && o.min.z <= min.z && o.max.x >= max.x && o.max.y >= max.y &&
           o.max.z >= max.z;
}

// Boxes that only touch still intersect, unlike containsPoint, which leaves out points on a face.
bool Bounds::intersects(const Bounds& o) const {
    return !(min.x > o.max.x || max.x < o.min.x || min.y > o.max.y || max.y < o.min.y || min.z > o.max.z ||
             max.z < o.min.z);
}

bool Bounds::containsPoint(const FixedVec3& p) const {
    return min.x < p.x && p.x < max.x && min.y < p.y && p.y < max.y && min.z < p.z && p.z < max.z;
}

// Expects factors of zero or more, since a negative one would leave min above max.
void Bounds::scale(Fixed sx, Fixed sy, Fixed sz) {
    min = {fxMultiply(min.x, sx), fxMultiply(min.y, sy), fxMultiply(min.z, sz)};
    size = {fxMultiply(size.x, sx), fxMultiply(size.y, sy), fxMultiply(size.z, sz)};
    max = {fxMultiply(max.x, sx), fxMultiply(max.y, sy), fxMultiply(max.z, sz)};
}

void Bounds::translate(Fixed dx, Fixed dy, Fixed dz) {
    min = min + FixedVec3{dx, dy, dz};
    max = max + FixedVec3{dx, dy, dz};
}

// A default box is the point 0,0,0 and not an empty box, so growing one from it keeps the origin
// inside.
void Bounds::include(const FixedVec3& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    updateSize();
}

}  // namespace korvel
