/*
 * Packs decoded road attributes into the bit fields of a link record, or into its extension when a
 * value has no room there. A codec pairs the attribute tables of one set with the accessor that
 * knows its layout, and callers store through the virtual setters. Sets B and C move some fields
 * to other bits, so a record only makes sense with the set that wrote it.
 */
#include "mapdata/AttributeAccessor.h"

#include <new>

namespace korvel {

namespace {

// Sets A and B store a link kind as a small code.
uint32_t codedKindA(uint32_t raw) {
    switch (raw) {
        case 4:
            return 1;
        case 10:
            return 2;
        case 1:
            return 3;
        default:
            return 0;
    }
}

// Adds codes 4 and 7 to those of set A, so results need three bits: 7 gives 4, 99 gives 7, and 10
// still gives 2.
uint32_t codedKindB(uint32_t raw) {
    if (raw >= 6 && raw <= 8) return 4;
    if (raw == 99) return 7;
    return codedKindA(raw);
}

}  // namespace

// Clears the field, then merges the new value. Index 4, shift 6, width 2 and v = 2 give mask 0xC0
// and set 0x80. Bits of v beyond the width are cut off, so neighbouring fields keep their values.
void AttributeAccessor::setBits(LinkRecord& r, int index, int shift, int width, uint32_t v) {
    const uint32_t mask = ((1u << width) - 1) << shift;
    const uint32_t byte = (r.byte(index) & ~mask) | ((v << shift) & mask);
    r.setByte(index, static_cast<uint8_t>(byte));
}

void AttributeAccessor::setLinkKind(LinkRecord& r, uint32_t v) const {
    setBits(r, 4, 6, 2, codedKindA(v));
}

void AttributeAccessor::setValue(LinkRecord& r, uint32_t v, uint32_t i) const {
    LinkRecordExtension* e = r.ensureExtension();
    if (e && e->restrictions && i < e->restrictionCount) e->restrictions[i] = v;
}

void AttributeAccessor::createValues(LinkRecord& r, uint32_t n) const {
    if (n == 0) return;
    LinkRecordExtension* e = r.ensureExtension();
    if (!e) return;
    // The count is stored before the allocation, which may yield null. That is why setValue tests
    // the pointer as well as the index.
    e->restrictionCount = static_cast<uint8_t>(n);
    e->restrictions.reset(new (std::nothrow) uint32_t[e->restrictionCount]());
}

void AttributeAccessor::setKindBase(LinkRecord& r, uint32_t v) const {
    if (LinkRecordExtension* e = r.ensureExtension()) e->kindBase = v;
}

void AttributeAccessor::setByteA(LinkRecord& r, uint32_t v) const {
    if (LinkRecordExtension* e = r.ensureExtension()) e->byteA = static_cast<uint8_t>(v);
}

void AttributeAccessor::setByteB(LinkRecord& r, uint32_t v) const {
    if (LinkRecordExtension* e = r.ensureExtension()) e->byteB = static_cast<uint8_t>(v);
}

void AttributeAccessor::setExtA(LinkRecord& r, uint32_t v) const {
    if (LinkRecordExtension* e = r.ensureExtension()) e->extA = v;
}

void AttributeAccessor::setExtB(LinkRecord& r, uint32_t v) const {
    if (LinkRecordExtension* e = r.ensureExtension()) e->extB = v;
}

void AttributeAccessor::setExtension(LinkRecord& r, uint32_t flag) const {
    if (flag == 1)
        r.ensureExtension();
    else
        r.extension.reset();
}

void AttributeAccessorB::setLinkKind(LinkRecord& r, uint32_t v) const {
    // The wider kind takes bits 5 to 7 of byte 4. Bit 5 belongs to setBitB in the base layout, so
    // set B keeps that flag in byte 0.
    setBits(r, 4, 5, 3, codedKindB(v));
}

void AttributeAccessorB::setFlags(LinkRecord& r, uint32_t v) const {
    // A zero creates no extension, but it still overwrites the flags of an existing one.
    if (v == 0 && !r.extension) return;
    if (LinkRecordExtension* e = r.ensureExtension()) e->flags = v;
}

void AttributeAccessorC::setLinkKind(LinkRecord& r, uint32_t v) const {
    if (LinkRecordExtension* e = r.ensureExtension()) e->kindC = v;
}

void AttributeAccessorC::setAuxCode(LinkRecord& r, uint32_t v) const {
    if (LinkRecordExtension* e = r.ensureExtension()) e->auxC = v;
}

void AttributeAccessorC::setFlags(LinkRecord& r, uint32_t v) const {
    if (LinkRecordExtension* e = r.ensureExtension()) e->flags = v;
}

void AttributeAccessorC::setExtension(LinkRecord& r, uint32_t flag) const {
    AttributeAccessor::setExtension(r, flag);
    // Bit 7 of byte 0 follows the request: 1 sets it, any other value clears it.
    setBits(r, 0, 7, 1, flag == 1);
}

RoadAttributeCodec RoadAttributeCodec::forSet(RoadAttributeSet set) {
    RoadAttributeCodec codec;
    codec.attributes = makeRoadAttributes(set);
    switch (set) {
        case RoadAttributeSet::A:
            // The accessor keeps a plain pointer to the attributes the codec owns. Moving the
            // codec leaves that object in place, but replacing the attributes alone would leave
            // the pointer dangling.
            codec.accessor = std::make_unique<AttributeAccessorA>(codec.attributes.get());
            break;
        case RoadAttributeSet::B:
            codec.accessor = std::make_unique<AttributeAccessorB>(codec.attributes.get());
            break;
        case RoadAttributeSet::C:
            codec.accessor = std::make_unique<AttributeAccessorC>(codec.attributes.get());
            break;
    }
    return codec;
}

}  // namespace korvel
