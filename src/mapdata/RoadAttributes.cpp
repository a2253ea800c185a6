/*
 * Maps a map's format version to its attribute set, builds the decoder object for that set, and
 * looks up values in a link's optional extension.
 */
#include "mapdata/RoadAttributes.h"

namespace korvel {

RoadAttributeSet roadAttributeSetForVersion(uint16_t major, uint16_t minor) {
    // Newest set first: 2.16 fails this test and gets B, while 3.0 passes on its major number
    // alone.
    if (major > 2 || (major == 2 && minor >= 17)) return RoadAttributeSet::C;
    if (major == 2 && minor >= 15) return RoadAttributeSet::B;
    return RoadAttributeSet::A;
}

uint32_t RoadAttributes::value(const LinkRecord& r, uint32_t i) const {
    const LinkRecordExtension* e = r.extension.get();
    if (e && e->restrictions && i < e->restrictionCount) return e->restrictions[i];
    return 255;
}

std::unique_ptr<RoadAttributes> makeRoadAttributes(RoadAttributeSet set) {
    switch (set) {
        case RoadAttributeSet::A:
            return std::make_unique<RoadAttributesA>();
        case RoadAttributeSet::B:
            return std::make_unique<RoadAttributesB>();
        case RoadAttributeSet::C:
            break;
    }
    return std::make_unique<RoadAttributesC>();
}

}  // namespace korvel
