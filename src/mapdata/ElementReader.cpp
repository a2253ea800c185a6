/*
 * Decodes cells and their elements from the map file, where most numbers have variable length.
 * placeOnCell must run before findEntry and readNeighbours, as it sets the cell's flags and entry
 * start. Within an entry, readElementHeader leaves the reader at the element's points, ready for
 * readPoints or readEndPoint. Lengths and counts are compared with the file size before use.
 */
#include "mapdata/ElementReader.h"

#include "mapdata/MapFile.h"

namespace korvel {

ElementReader::ElementReader(const MapFile& map, uint32_t base)
    : MapReader(map.file(), map.fileId(), base), map_(map) {}

// A position exactly at the file's end still counts as inside. The 64-bit sum cannot wrap.
bool ElementReader::inside() const {
    return !failed() && uint64_t{base()} + tell() <= map_.fileSize();
}

bool ElementReader::placeOnCell(uint32_t cellOffset, const MapRect& cellRect) {
    if (cellOffset >= map_.fileSize()) return false;
    reopen(map_.file(), map_.fileId(), cellOffset);
    rect = cellRect;
    const uint32_t h = readMbUint32();
    cellFlags = h >> 4;
    entryStart = tell();
    if (cellFlags & kCellHasNeighbourList) {
        const uint32_t length = readMbUint32();
        // inside() comes first so that the subtraction cannot go below zero.
        if (!inside() || length > map_.fileSize() - fileOffset()) {
            fail("cell neighbour list runs past the map file");
            return false;
        }
        entryStart = tell() + length;
    }
    entryEnd = entryStart;
    return inside();
}

// Starts from the first entry on each call, so kinds may be asked for in any order. A match leaves
// the reader at the entry's content with entryEnd behind it. A key whose low four bits are zero
// ends the list, which is no failure.
bool ElementReader::findEntry(uint32_t kind) {
    seek(entryStart);
    while (true) {
        const uint32_t k = readMbUint32();
        if (!inside() || (k & 15) == 0) return false;
        const uint32_t length = readMbUint32();
        if (!inside() || length > map_.fileSize() - fileOffset()) {
            fail("cell entry runs past the map file");
            return false;
        }
        entryEnd = tell() + length;
        if (k == kind) return true;
        seek(entryEnd);
    }
}

bool ElementReader::readNeighbours(std::vector<std::pair<int32_t, int32_t>>& pairs) {
    pairs.clear();
    if (!(cellFlags & kCellHasNeighbourList)) return true;
    rewind();
    // Skips the number that holds the flags. The length after it was already checked by
    // placeOnCell.
    readMbUint32();
    const uint32_t length = readMbUint32();
    const uint32_t end = tell() + length;
    while (tell() < end) {
        const int32_t rows = readMbInt32();
        const int32_t columns = readMbInt32();
        if (!inside() || tell() > end) return false;
        pairs.emplace_back(rows, columns);
    }
    return true;
}

bool ElementReader::readElementHeader(ElementHeader& h) {
    h = ElementHeader{};
    h.flags = readMbUint32();
    h.firstNode = readMbUint32();
    // Flags 43 (binary 101011) mean 5 points, direction 1 and an attribute block. Direction 0 is
    // stored as 3.
    h.pointCount = h.flags >> 3;
    h.direction = static_cast<uint8_t>((h.flags >> 1) & 3);
    if (h.direction == 0) h.direction = 3;
    h.hasBlock = h.flags & 1;
    if (h.hasBlock) {
        h.contents = readMbUint32();
        h.blockStart = tell();
        const uint32_t length = h.contents >> 2;
        if (!inside() || length > map_.fileSize() - fileOffset()) {
            fail("element attribute block runs past the map file");
            return false;
        }
        h.blockEnd = h.blockStart + length;
        // Passes over the block to reach the points; blockStart lets a caller return to it.
        seek(h.blockEnd);
    }
    // Every point takes at least two bytes.
    if (!inside() || h.pointCount > (map_.fileSize() - fileOffset()) / 2) {
        fail("element point count exceeds the map file");
        return false;
    }
    return true;
}

// Each point is a delta from the one before, the first from origin: (100, 200) with deltas (5, -3)
// and (2, 1) gives (105, 197) and (107, 198). When take returns false the walk ends early but
// still succeeds.
template <typename Take>
bool ElementReader::walkPoints(uint32_t count, MapPoint origin, Take take) {
    MapPoint p = origin;
    for (uint32_t i = 0; i < count; ++i) {
        // Deltas wrap like the 32-bit coordinates they are added to.
        p.x = static_cast<int32_t>(static_cast<uint32_t>(p.x) + static_cast<uint32_t>(readMbInt32()));
        p.y = static_cast<int32_t>(static_cast<uint32_t>(p.y) + static_cast<uint32_t>(readMbInt32()));
        if (!inside()) return false;
        if (!isWorldPoint(p)) {
            fail("element point outside the world");
            return false;
        }
        if (!take(p)) return true;
    }
    return true;
}

// Appends without clearing, so points read before a failure remain in the buffer.
bool ElementReader::readPoints(uint32_t count, MapPoint origin, PointBuffer& points) {
    return walkPoints(count, origin, [&](MapPoint p) {
        points.push_back(p);
        return true;
    });
}

bool ElementReader::readEndPoint(uint32_t count, MapPoint origin, bool last, MapPoint& point) {
    if (count == 0) return false;
    return walkPoints(count, origin, [&](MapPoint p) {
        point = p;
        // False stops after the first point; true walks on, so the last point overwrites the
        // others.
        return last;
    });
}

bool ElementReader::skipHouseNumbers(uint32_t blockEnd) {
    while (true) {
        const uint32_t f = readMbUint32();
        // Bit 0 brings one more number and announces another record. Flags 11 (1 + 2 + 8) thus
        // read three numbers and loop again, with blockEnd bounding the loop.
        if (f & 1) readMbUint32();
        for (uint32_t bit = 2; bit <= 16; bit <<= 1)
            if (f & bit) readMbUint32();
        if (!inside() || tell() > blockEnd) return false;
        if (!(f & 1)) return true;
    }
}

}  // namespace korvel
