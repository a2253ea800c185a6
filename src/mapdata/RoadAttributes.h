// Reading packed road attributes out of a link record. The packing depends on
// the map's format version; each map gets the object of its attribute set.
#pragma once

#include <cstdint>
#include <memory>

#include "mapdata/LinkRecord.h"

namespace korvel {

// A: versions 2.3 to 2.14; B: 2.15 and 2.16; C: 2.17 on and every major above 2.
enum class RoadAttributeSet { A, B, C };

RoadAttributeSet roadAttributeSetForVersion(uint16_t major, uint16_t minor);

// Answers attribute values and tests about a link record. The base class
// answers as set A does; B and C override what they pack differently.
class RoadAttributes {
public:
    virtual ~RoadAttributes() = default;

    virtual RoadAttributeSet set() const { return RoadAttributeSet::A; }

    uint32_t classCode(const LinkRecord& r) const { return r.byte(0) & 7; }
    uint32_t subclassCode(const LinkRecord& r) const { return (r.byte(0) >> 3) & 7; }
    virtual uint32_t sideCode(const LinkRecord& r) const { return r.byte(0) >> 6; }
    virtual uint32_t flagsBits5to6(const LinkRecord&) const { return 0; }
    virtual uint32_t flagsBits2to3(const LinkRecord&) const { return 0; }
    virtual uint32_t linkKind(const LinkRecord& r) const { return r.byte(4) >> 6; }
    uint32_t roadType(const LinkRecord& r) const { return r.byte(2) & 0x7F; }
    uint32_t routingValue(const LinkRecord& r) const { return r.byte(1); }
    uint32_t pairCode(const LinkRecord& r) const { return r.byte(3) & 3; }
    virtual uint32_t valueCount(const LinkRecord& r) const { return (r.byte(3) >> 2) & 15; }
    // Value i of the extension, 255 when there is none.
    uint32_t value(const LinkRecord& r, uint32_t i) const;
    virtual uint32_t speedLimitIndex(const LinkRecord& r) const { return r.byte(4) & 31; }
    virtual uint32_t auxCode(const LinkRecord& r) const { return r.byte(3) >> 6; }
    uint32_t roadFlag(const LinkRecord& r) const { return r.byte(2) >> 7; }
    bool hasAuxCode(const LinkRecord& r) const { return auxCode(r) != 0; }
    virtual bool isKind3OrNoClass(const LinkRecord& r) const { return linkKind(r) == 3 || classCode(r) == 0; }
    virtual bool hasNoKind(const LinkRecord&) const { return false; }
    virtual bool isKind5(const LinkRecord&) const { return false; }
    virtual bool isKind7(const LinkRecord&) const { return false; }
    bool isKind2(const LinkRecord& r) const { return linkKind(r) == 2; }
    virtual bool isKind6(const LinkRecord&) const { return false; }
    virtual bool isKind8(const LinkRecord&) const { return false; }
    virtual bool isKind9(const LinkRecord&) const { return false; }
    virtual bool isKind10(const LinkRecord&) const { return false; }
    virtual bool isBaseKind3(const LinkRecord& r) const { return kindBase(r) == 3; }
    virtual bool bitB(const LinkRecord& r) const { return (r.byte(4) >> 5) & 1; }
    virtual bool hasFlags(const LinkRecord&) const { return false; }
    virtual bool flagBit4(const LinkRecord&) const { return false; }
    virtual bool isKind4(const LinkRecord&) const { return false; }
    virtual bool bitC(const LinkRecord&) const { return false; }
    uint32_t flags(const LinkRecord& r) const { return r.extension ? r.extension->flags : 0; }
    virtual bool isKind7Coded(const LinkRecord&) const { return false; }
    uint32_t kindBase(const LinkRecord& r) const { return r.extension ? r.extension->kindBase : 0; }
    uint32_t byteA(const LinkRecord& r) const { return r.extension ? r.extension->byteA : 0; }
    bool hasExtA(const LinkRecord& r) const { return extA(r) != 0; }
    bool hasExtB(const LinkRecord& r) const { return extB(r) != 0; }
    uint32_t extA(const LinkRecord& r) const { return r.extension ? r.extension->extA : 0; }
    uint32_t extB(const LinkRecord& r) const { return r.extension ? r.extension->extB : 0; }
    // Flags bit 7: the link lies inside a junction (a short road between the
    // carriageways of a large junction); the lane guidance follows the route
    // through such links to the road beyond.
    bool junctionFlag(const LinkRecord& r) const { return (flags(r) >> 7) & 1; }

    // The same values under the names the route search uses.
    // Level 0-7; a higher level is a less important road.
    uint32_t level(const LinkRecord& r) const { return subclassCode(r); }
    // Bit 0: toll in the link's own direction, bit 1: in the other one.
    uint32_t tollCode(const LinkRecord& r) const { return sideCode(r); }
    uint32_t unsafeCode(const LinkRecord& r) const { return flagsBits5to6(r); }
    uint32_t lengthCode(const LinkRecord& r) const { return roadType(r); }
    uint32_t timeCode(const LinkRecord& r) const { return routingValue(r); }
    // Bit 0: passable from the node that lists the link to its far node;
    // bit 1: passable the other way.
    uint32_t accessCode(const LinkRecord& r) const { return pairCode(r); }
    bool isAvoidable(const LinkRecord& r) const { return flagBit4(r); }
    uint32_t restrictionCount(const LinkRecord& r) const { return valueCount(r); }
    // Restriction code i: eight 4-bit link indices at a node, lowest first,
    // ended by the value 15; 255 when the link has no such code.
    uint32_t restrictionCode(const LinkRecord& r, uint32_t i) const { return value(r, i); }
};

class RoadAttributesA : public RoadAttributes {};

class RoadAttributesB : public RoadAttributes {
public:
    RoadAttributeSet set() const override { return RoadAttributeSet::B; }
    uint32_t sideCode(const LinkRecord& r) const override { return flags(r) & 3; }
    uint32_t flagsBits5to6(const LinkRecord& r) const override { return (flags(r) >> 5) & 3; }
    uint32_t flagsBits2to3(const LinkRecord& r) const override { return (flags(r) >> 2) & 3; }
    uint32_t linkKind(const LinkRecord& r) const override { return r.byte(4) >> 5; }
    bool isBaseKind3(const LinkRecord& r) const override { return isKind7Coded(r); }
    bool bitB(const LinkRecord& r) const override { return (r.byte(0) >> 6) & 1; }
    bool hasFlags(const LinkRecord& r) const override { return r.byte(0) >> 7; }
    bool flagBit4(const LinkRecord& r) const override { return (flags(r) >> 4) & 1; }
    bool isKind4(const LinkRecord& r) const override { return linkKind(r) == 4; }
    bool isKind7Coded(const LinkRecord& r) const override { return linkKind(r) == 7; }
};

class RoadAttributesC : public RoadAttributesB {
public:
    RoadAttributeSet set() const override { return RoadAttributeSet::C; }
    uint32_t linkKind(const LinkRecord& r) const override { return r.extension ? r.extension->kindC : 0; }
    uint32_t valueCount(const LinkRecord& r) const override { return r.extension ? r.extension->restrictionCount : 0; }
    uint32_t speedLimitIndex(const LinkRecord& r) const override { return (r.byte(3) >> 2) & 31; }
    uint32_t auxCode(const LinkRecord& r) const override { return r.extension ? r.extension->auxC : 0; }
    bool isKind3OrNoClass(const LinkRecord& r) const override { return linkKind(r) == 3; }
    bool hasNoKind(const LinkRecord& r) const override { return linkKind(r) == 0; }
    bool isKind5(const LinkRecord& r) const override { return linkKind(r) == 5; }
    bool isKind7(const LinkRecord& r) const override { return linkKind(r) == 7; }
    bool isKind6(const LinkRecord& r) const override { return linkKind(r) == 6; }
    bool isKind8(const LinkRecord& r) const override { return linkKind(r) == 8; }
    bool isKind9(const LinkRecord& r) const override { return linkKind(r) == 9; }
    bool isKind10(const LinkRecord& r) const override { return linkKind(r) == 10; }
    bool isBaseKind3(const LinkRecord& r) const override { return kindBase(r) == 3; }
    bool hasFlags(const LinkRecord& r) const override { return flags(r) != 0; }
    bool bitC(const LinkRecord& r) const override { return r.byte(0) >> 7; }
    bool isKind7Coded(const LinkRecord& r) const override { return kindBase(r) != 0; }
};

std::unique_ptr<RoadAttributes> makeRoadAttributes(RoadAttributeSet set);

}  // namespace korvel
