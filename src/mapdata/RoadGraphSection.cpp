/*
 * Decodes a map's road graph from a compressed section. openRoadGraph() finds the section, picks
 * the attribute codec for the map's version and loads the graph, during which readHeader() takes
 * in the texts, the two lookup tables and the place of the node table. After that readNode() goes
 * from a node number through the node table to the node's record and has readEdge() decode its
 * links one after another. A single read position is passed by reference through these helpers, so
 * each must consume exactly the bytes of its own part.
 */
#include "mapdata/RoadGraphSection.h"

#include <cstdlib>
#include <cstring>

#include "datafile/PageCache.h"
#include "mapdata/MapFile.h"

namespace korvel {

namespace {

constexpr uint32_t kGraphHeaderSize = 92;

uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

std::string fixedText(const uint8_t* p, size_t size) {
    // The length is bounded because a text that fills its whole field has no terminating zero.
    return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), size));
}

}  // namespace

RoadGraphSection::RoadGraphSection(const SectionWindow& window, int fileId, const RoadAttributes* attributes,
                                   const AttributeAccessor* accessor)
    : CompressedSection(window, fileId | kRoadGraphOwnerFlag), attributes_(attributes), accessor_(accessor) {}

bool RoadGraphSection::readTable(uint32_t& position, uint32_t count, std::vector<uint32_t>& table) {
    // The entry width depends on formatVersion_, so the header text must be parsed before a table
    // is read. Two-byte entries are widened through the zeroed upper bytes of b.
    const uint32_t width = formatVersion_ > 2.0f ? 4 : 2;
    // The product is formed in 64 bits so that a huge count cannot wrap and pass; the check also
    // comes before resize() allocates for it.
    if (uint64_t{count} * width > size() - position) return fail("road graph table runs past the content");
    table.resize(count);
    for (uint32_t& v : table) {
        uint8_t b[4] = {0, 0, 0, 0};
        if (readBytes(position, b, width) != width) return fail("road graph table unreadable");
        v = le32(b);
    }
    return true;
}

bool RoadGraphSection::readHeader() {
    uint8_t h[kGraphHeaderSize];
    uint32_t position = 0;
    if (readBytes(position, h, kGraphHeaderSize) != kGraphHeaderSize) return fail("road graph header missing");
    title_ = fixedText(h, 32);
    subtitle_ = fixedText(h + 32, 32);
    formatVersion_ = std::strtof(fixedText(h + 64, 8).c_str(), nullptr);
    const uint32_t blockLength = le32(h + 72);
    const uint32_t table2Count = le32(h + 76);
    const uint32_t table3Count = le32(h + 80);
    nodeTableOffset_ = le32(h + 88);
    if (blockLength > size() - position) return fail("road graph block runs past the content");
    block_.resize(blockLength);
    if (blockLength && readBytes(position, block_.data(), blockLength) != blockLength)
        return fail("road graph block unreadable");
    // The tables follow the block directly, each starting where the previous read left the
    // position.
    if (!readTable(position, table2Count, table2_) || !readTable(position, table3Count, table3_)) return false;
    if (nodeTableOffset_ < kGraphHeaderSize || nodeTableOffset_ > size())
        return fail("road graph node table outside the content");
    // No node count is stored: the table is taken to run to the end of the content in four-byte
    // words. With 1000 bytes of content and the table at 900, there are 25 nodes.
    nodeCount_ = (size() - nodeTableOffset_) / 4;
    return true;
}

uint32_t RoadGraphSection::linkLength(uint32_t code) const {
    return code < 128 && code < table2_.size() ? table2_[code] & 0xFFFF : 0;
}

uint32_t RoadGraphSection::linkTime(uint32_t code) const {
    return code < table3_.size() ? table3_[code] : 0;
}

// Reads a value of one to four bytes, lowest first, that ends with the first byte holding a 15 in
// either half. Bytes 0x21, 0xF3 give 0xF321: read from the lowest digit, the indices 1, 2, 3 and
// then the closing 15. Four bytes without a 15 are an error.
bool RoadGraphSection::readNibbleValue(uint32_t& position, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t b = 0;
        if (readBytes(position, &b, 1) != 1) return fail("link value past the content");
        value |= uint32_t{b} << (8 * i);
        if ((b & 15) == 15 || (b >> 4) == 15) return true;
    }
    return fail("link value without its closing group");
}

bool RoadGraphSection::readEdge(uint32_t& position, LinkEntry& edge) {
    const AttributeAccessor& w = *accessor_;
    const RoadAttributeSet set = attributes_->set();
    LinkRecord& r = edge.link;
    // The entry may still hold another node's link, so its extension is reset before anything is
    // decoded into it.
    w.setExtension(r, 0);
    uint8_t fixed[7];
    if (readBytes(position, fixed, 7) != 7) return fail("link past the content");
    edge.farNode = fixed[0] | (fixed[1] << 8) | (fixed[2] << 16);
    r.linkId = le32(fixed + 3);
    uint8_t bytes[5] = {0, 0, 0, 0, 0};
    const uint32_t byteCount = set == RoadAttributeSet::C ? 4 : 5;
    if (readBytes(position, bytes, byteCount) != byteCount) return fail("link attributes past the content");
    // The bytes go into the record before the optional parts are read, because hasFlags(),
    // valueCount() and bitC() below decide from them what follows in the stream.
    for (uint32_t i = 0; i < byteCount; ++i) r.setByte(static_cast<int>(i), bytes[i]);
    // Set C stores four attribute bytes, so the fifth is zeroed and does not keep a value from an
    // earlier use of the entry.
    if (set == RoadAttributeSet::C) r.setByte(4, 0);

    if (set != RoadAttributeSet::C) {
        if (set == RoadAttributeSet::B && attributes_->hasFlags(r)) {
            uint32_t flags = 0;
            if (!readMbUint32(position, flags)) return false;
            w.setFlags(r, flags);
        }
        const uint32_t n = attributes_->valueCount(r);
        w.createValues(r, n);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t v = 0;
            if (!readNibbleValue(position, v)) return false;
            w.setValue(r, v, i);
        }
        return true;
    }
    // In set C the top bit of byte 0 announces an extension; without it the link ends after its
    // four attribute bytes.
    if (!attributes_->bitC(r)) return true;
    w.setExtension(r, 1);
    uint32_t f = 0;
    if (!readMbUint32(position, f)) return false;
    // Each bit of f announces one optional part, and the parts are stored in ascending bit order.
    // For f = 5 the kind byte comes first and then the flags, with no values between them.
    if (f & 1) {
        uint8_t x = 0;
        if (readBytes(position, &x, 1) != 1) return fail("link kind past the content");
        // The byte packs three fields: 0x93 gives kind 3, auxiliary code 1 and base kind 2.
        w.setLinkKind(r, x & 15);
        w.setAuxCode(r, (x >> 4) & 3);
        w.setKindBase(r, x >> 6);
    }
    if (f & 2) {
        uint8_t n = 0;
        if (readBytes(position, &n, 1) != 1) return fail("link values past the content");
        w.createValues(r, n);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t v = 0;
            if (!readMbUint32(position, v)) return false;
            w.setValue(r, v, i);
        }
    }
    const uint32_t bits[3] = {4, 8, 16};
    for (uint32_t bit : bits) {
        if (!(f & bit)) continue;
        uint32_t v = 0;
        if (!readMbUint32(position, v)) return false;
        if (bit == 4)
            w.setFlags(r, v);
        else if (bit == 8)
            w.setExtA(r, v);
        else
            w.setExtB(r, v);
    }
    return true;
}

bool RoadGraphSection::readNode(uint32_t n, LinkList& node) {
    std::lock_guard<std::mutex> guard(readLock_);
    // The count stays 0 until the last link has been decoded, so after a failure the list shows no
    // links even if some entries were already filled.
    node.count = 0;
    if (n >= nodeCount_) return fail("node " + std::to_string(n) + " is not in the road graph");
    uint32_t position = nodeTableOffset_ + 4 * n;
    uint8_t wordBytes[4];
    if (readBytes(position, wordBytes, 4) != 4) return false;
    const uint32_t word = le32(wordBytes);
    // The low 31 bits of the table word are the record's position in the content; bit 31 says that
    // one extra byte precedes the links. Without that bit extraByte keeps 0xFF.
    position = word & 0x7FFFFFFF;
    if (position >= size()) return fail("node " + std::to_string(n) + " lies outside the road graph");
    node.nodeId = n;
    node.extraByte = 0xFF;
    if ((word & 0x80000000u) && readBytes(position, &node.extraByte, 1) != 1) return false;
    for (int i = 0;; ++i) {
        if (i == LinkList::kCapacity) return fail("node " + std::to_string(n) + " has more than 15 links");
        if (!readEdge(position, node.links[i])) return false;
        // A link with the road flag clear is the last one of its node; a set flag means another
        // link follows.
        if (!attributes_->roadFlag(node.links[i].link)) {
            node.count = static_cast<uint8_t>(i + 1);
            return true;
        }
    }
}

bool openRoadGraph(const MapFile& map, MapRoadGraph& out, std::string& error) {
    // The old graph must go before the codec is replaced below, since it holds plain pointers to
    // the codec's objects.
    out.graph.reset();
    uint32_t length = 0;
    const uint32_t offset = map.findSection(RoadGraphSection::kSectionId, &length);
    if (offset == 0) {
        error = "the map has no road graph";
        return false;
    }
    out.codec = RoadAttributeCodec::forVersion(map.versionMajor(), map.versionMinor());
    out.graph = std::make_unique<RoadGraphSection>(SectionWindow{map.file(), map.fileId(), offset, length},
                                                   map.fileId(), out.codec.attributes.get(), out.codec.accessor.get());
    if (!out.graph->load(true)) {
        error = "road graph: " + out.graph->lastError();
        return false;
    }
    return true;
}

}  // namespace korvel
