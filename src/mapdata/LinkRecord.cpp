/*
 * Deep-copies and edits link records; a failed allocation leaves the extension or its restriction
 * array null instead of throwing.
 */
#include "mapdata/LinkRecord.h"

#include <algorithm>
#include <new>

namespace korvel {

void LinkRecordExtension::assign(const LinkRecordExtension& source) {
    restrictionCount = source.restrictionCount;
    // The old array goes before the source's is read, so the source must be another object. If the
    // new one cannot be allocated, the count stays without its words; test the pointer before
    // reading them.
    restrictions.reset();
    if (source.restrictions) {
        restrictions.reset(new (std::nothrow) uint32_t[restrictionCount]);
        if (restrictions) std::copy_n(source.restrictions.get(), restrictionCount, restrictions.get());
    }
    flags = source.flags;
    extA = source.extA;
    extB = source.extB;
    kindC = source.kindC;
    auxC = source.auxC;
    kindBase = source.kindBase;
    byteA = source.byteA;
    byteB = source.byteB;
}

void LinkRecord::assign(const LinkRecord& source) {
    linkId = source.linkId;
    attributes = source.attributes;
    kind = source.kind;
    if (!source.extension) {
        extension.reset();
        return;
    }
    // An extension already here is reused, not replaced.
    if (LinkRecordExtension* target = ensureExtension()) target->assign(*source.extension);
}

void LinkRecord::reset() {
    attributes = 0;
    kind = 0;
    linkId = 0;
    extension.reset();
}

uint8_t LinkRecord::byte(int i) const {
    if (i == 4) return kind;
    return static_cast<uint8_t>(attributes >> (8 * i));
}

void LinkRecord::setByte(int i, uint8_t value) {
    if (i == 4) {
        kind = value;
        return;
    }
    const int shift = 8 * i;
    // Clears the byte before placing the new one: byte 1 set to 0xAB turns 0x11223344 into
    // 0x1122AB44.
    attributes = (attributes & ~(0xFFu << shift)) | (uint32_t{value} << shift);
}

LinkRecordExtension* LinkRecord::ensureExtension() {
    if (!extension) extension.reset(new (std::nothrow) LinkRecordExtension());
    return extension.get();
}

}  // namespace korvel
