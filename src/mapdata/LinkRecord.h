// The road attributes of one link of the routing graph: a compact attribute
// word, a kind byte and an optional extension, copied deep wherever a link is
// kept (node records, search nodes, route segments).
#pragma once

#include <cstdint>
#include <memory>

namespace korvel {

// Further attributes of a link that do not fit the compact word. A new
// extension is all zero and has no restriction array.
struct LinkRecordExtension {
    uint8_t restrictionCount = 0;
    // restrictionCount words when present; the count may be set without them.
    std::unique_ptr<uint32_t[]> restrictions;
    uint32_t flags = 0;
    uint32_t extA = 0;
    uint32_t extB = 0;
    uint32_t kindC = 0;
    uint32_t auxC = 0;
    uint32_t kindBase = 0;
    uint8_t byteA = 0;
    uint8_t byteB = 0;

    // Copies every field; the restriction array is duplicated.
    void assign(const LinkRecordExtension& source);
};

class LinkRecord {
public:
    LinkRecord() = default;
    LinkRecord(const LinkRecord& other) { assign(other); }
    LinkRecord& operator=(const LinkRecord& other) {
        if (this != &other) assign(other);
        return *this;
    }
    LinkRecord(LinkRecord&&) noexcept = default;
    LinkRecord& operator=(LinkRecord&&) noexcept = default;

    // Deep copy: the destination owns its own extension afterwards (or none
    // when the source has none, or when a new one cannot be allocated).
    void assign(const LinkRecord& source);
    // Attribute bytes, link id and extension back to zero / none.
    void reset();

    // Attribute byte i (0-3 of the compact word, 4 the kind byte).
    uint8_t byte(int i) const;
    void setByte(int i, uint8_t value);

    // Creates a zero-filled extension when there is none; null when that
    // fails.
    LinkRecordExtension* ensureExtension();

    // Bytes b0 (lowest) to b3 of the link's packed attributes.
    uint32_t attributes = 0;
    // Byte b4.
    uint8_t kind = 0;
    std::unique_ptr<LinkRecordExtension> extension;
    // Element offset of the link's road in the low 31 bits; bit 31 a direction.
    uint32_t linkId = 0;
};

}  // namespace korvel
