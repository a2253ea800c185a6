/*
 * Turns lists of records held in memory into the byte layouts of single map sections. Each builder
 * appends to a ByteBuffer; where an offset is not yet known, it patches a placeholder later or
 * lays the content out beforehand to measure it. TextRecordWriter collects records uncompressed
 * and hands out offsets into that content, which its build() then passes to compressSection.
 * buildPoiDetailRecords uses that writer to put an index chain ahead of the detail records it
 * points to.
 */
#include "map/SectionWriters.h"

#include "datafile/MapFormat.h"
#include "datafile/PageCache.h"
#include "mapdata/CompressedSection.h"
#include "mapdata/TextRecordSection.h"

#include <algorithm>

#include <zlib.h>

namespace korvel::mapwriter {

namespace {

// A plain text is its bytes and a terminator; language segments each open with the byte 1 and the
// language, and one 0 closes them all. The first byte thus tells the two forms apart, which is why
// texts must be free of 0 and 1.
void writeMultiText(ByteBuffer& out, const MultiText& text) {
    if (text.languages.empty()) {
        out.terminatedText(text.plain);
        return;
    }
    for (const auto& [language, words] : text.languages) {
        out.u8(1);
        out.u8(language);
        out.append(words);
    }
    out.u8(0);
}

}  // namespace

// Page ends count from the section's start, so the first page begins at 16 and each later one
// where the previous ends. Content of 5000 bytes makes pages of 4096 and 904 bytes; empty content
// makes none, and the table offset is then 16 with no entries.
std::optional<std::vector<uint8_t>> compressSection(const std::vector<uint8_t>& content, uint32_t pageParameter) {
    ByteBuffer out;
    out.u32(CompressedSection::kMagic);
    out.u32(static_cast<uint32_t>(content.size()));
    out.u32(pageParameter);
    out.u32(0);  // page table offset, patched below
    std::vector<uint32_t> pageEnds;
    for (size_t at = 0; at < content.size(); at += kPageSize) {
        const uLong length = static_cast<uLong>(std::min<size_t>(kPageSize, content.size() - at));
        std::vector<uint8_t> packed(compressBound(length));
        uLongf packedLength = packed.size();
        if (compress2(packed.data(), &packedLength, content.data() + at, length, 9) != Z_OK || packedLength > kPageSize)
            return std::nullopt;
        packed.resize(packedLength);
        out.append(packed);
        pageEnds.push_back(out.size());
    }
    out.patchU32(12, out.size());
    for (uint32_t end : pageEnds) out.u32(end);
    return out.take();
}

// The flag bits and the writes below must keep the same order, as fields carry no tags of their
// own. The name has no bit because it is written even when empty. The offset returned counts
// uncompressed bytes.
uint32_t TextRecordWriter::add(const TextRecord& r) {
    const uint32_t offset = content_.size();
    uint32_t flags = 0;
    if (r.phone) flags |= 1;
    if (r.email) flags |= 2;
    if (r.webpage) flags |= 4;
    if (r.number) flags |= 8;
    if (r.otherText) flags |= 16;
    if (r.address) flags |= 32;
    if (r.fax) flags |= 64;
    if (r.list) flags |= 128;
    content_.u32(flags);
    writeMultiText(content_, r.name);
    if (r.phone) content_.terminatedText(*r.phone);
    if (r.email) content_.terminatedText(*r.email);
    if (r.webpage) content_.terminatedText(*r.webpage);
    if (r.number) content_.u32(*r.number);
    if (r.otherText) writeMultiText(content_, *r.otherText);
    if (r.address) writeMultiText(content_, *r.address);
    if (r.fax) content_.terminatedText(*r.fax);
    if (r.list) {
        content_.u16(static_cast<uint16_t>(r.list->size()));
        for (uint32_t v : *r.list) content_.u32(v);
    }
    return offset;
}

namespace {

constexpr size_t kDetailTextLimit = 255;

// An empty text gives no value, so its field is left out and its flag stays clear. The limit
// counts bytes kept, so dropped bytes use up none of the 255.
std::optional<std::string> detailText(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::string kept;
    for (char c : text)
        if (static_cast<unsigned char>(c) > 1 && kept.size() < kDetailTextLimit) kept += c;
    return kept;
}

TextRecord detailRecord(const PoiDetailEntry& entry) {
    TextRecord record;
    record.name.plain = detailText(entry.name).value_or("");
    record.phone = detailText(entry.contact.phone);
    record.email = detailText(entry.contact.email);
    record.webpage = detailText(entry.contact.webpage);
    if (auto address = detailText(entry.contact.address)) record.address = MultiText{*address, {}};
    record.fax = detailText(entry.contact.fax);
    record.number = entry.pictures.picture;
    if (!entry.pictures.photos.empty()) {
        // The list's count is 16 bits wide.
        const std::vector<uint32_t>& photos = entry.pictures.photos;
        record.list.emplace(photos.begin(), photos.begin() + std::min<size_t>(photos.size(), UINT16_MAX));
    }
    return record;
}

// Bytes of an index record with `pairs` pairs: flags, name, next offset,
// count and the pairs.
uint32_t indexRecordSize(size_t pairs) {
    // This sum must mirror what TextRecordWriter::add writes for a plain name, a number and a
    // list; a change there shifts the offsets computed from it.
    return static_cast<uint32_t>(4 + PoiDetailTable::kIndexName.size() + 1 + 4 + 2 + 8 * pairs);
}

}  // namespace

TextRecordWriter buildPoiDetailRecords(std::vector<PoiDetailEntry> entries) {
    TextRecordWriter out;
    if (entries.empty()) return out;
    std::sort(entries.begin(), entries.end(),
              [](const PoiDetailEntry& a, const PoiDetailEntry& b) { return a.poiOffset < b.poiOffset; });
    // The detail records follow the index chain; their offsets are known
    // once the chain's size is.
    TextRecordWriter details;
    std::vector<uint32_t> detailOffsets;
    // The scratch writer starts at 0, so adding chainSize makes its offsets final. They hold only
    // because the last loop writes the same records in the same sorted order.
    for (const PoiDetailEntry& entry : entries) detailOffsets.push_back(details.add(detailRecord(entry)));
    const size_t perRecord = PoiDetailTable::kIndexPairs;
    uint32_t chainSize = 0;
    for (size_t first = 0; first < entries.size(); first += perRecord)
        chainSize += indexRecordSize(std::min(perRecord, entries.size() - first));
    uint32_t at = 0;
    for (size_t first = 0; first < entries.size(); first += perRecord) {
        const size_t count = std::min(perRecord, entries.size() - first);
        TextRecord index;
        index.name.plain = std::string(PoiDetailTable::kIndexName);
        // The last index record ends exactly at chainSize, where the detail records start, so it
        // gets kNoNumber instead of a next offset.
        index.number =
            at + indexRecordSize(count) < chainSize ? at + indexRecordSize(count) : TextRecordSection::kNoNumber;
        index.list.emplace();
        for (size_t i = first; i < first + count; ++i) {
            index.list->push_back(entries[i].poiOffset);
            index.list->push_back(chainSize + detailOffsets[i]);
        }
        at = out.add(index) + indexRecordSize(count);
    }
    for (const PoiDetailEntry& entry : entries) out.add(detailRecord(entry));
    return out;
}

// Records vary in length: a four-byte code is written bare, a shorter one ends in a single 0
// without further padding. "AB" takes 3 bytes before its 16 bytes of values, "ABCD" 4.
std::vector<uint8_t> buildCodeRecordSection(uint32_t firstWord, uint16_t secondWord,
                                            const std::vector<CodeRecord>& records) {
    ByteBuffer out;
    out.u32(firstWord);
    out.u16(secondWord);
    out.u16(static_cast<uint16_t>(records.size()));
    for (const CodeRecord& r : records) {
        const std::string code = r.code.substr(0, 4);
        out.append(code);
        if (code.size() < 4) out.u8(0);
        for (uint32_t v : r.values) out.u32(v);
    }
    return out.take();
}

LaneSectionWriter::LaneSectionWriter(uint32_t firstHeaderValue, uint32_t secondHeaderValue, uint8_t firstHeaderByte,
                                     uint8_t secondHeaderByte) {
    body_.u32(firstHeaderValue);
    body_.u32(secondHeaderValue);
    body_.u8(firstHeaderByte);
    body_.u8(secondHeaderByte);
}

uint32_t LaneSectionWriter::addBlock(const std::vector<LaneSet>& sets, const std::vector<LaneRecord>& records) {
    // The record list offset goes first; its length depends on its value, so
    // lay the sets out once to learn their size.
    ByteBuffer setBytes;
    for (size_t s = 0; s < sets.size(); ++s) {
        const LaneSet& set = sets[s];
        setBytes.mbUint64(set.packedArrows());
        for (size_t p = 0; p < set.pairs.size(); ++p) {
            // Five bits for each number, then the end marks: 0x400 closes a set, 0x800 the whole
            // run of sets. Pair (3, 2) is 3 | 64 = 0x43, and 0xC43 as the last pair of the last
            // set. A set without pairs would carry no mark.
            uint16_t w = static_cast<uint16_t>((set.pairs[p].first & 31) | ((set.pairs[p].second & 31) << 5));
            if (p + 1 == set.pairs.size()) {
                w |= 0x400;
                if (s + 1 == sets.size()) w |= 0x800;
            }
            setBytes.mbUint16(w);
        }
    }
    const uint32_t offset = body_.size();
    // The offset counts from the section's start and covers its own encoded length. With the block
    // at 10 and 20 bytes of sets the first try is 31, which stands if 31 encodes in one byte;
    // otherwise the value climbs until both agree.
    uint32_t listOffset = offset + setBytes.size() + 1;
    while (offset + mbLength(listOffset) + setBytes.size() != listOffset) ++listOffset;
    body_.mbUint32(listOffset);
    body_.append(setBytes.bytes());
    body_.u8(static_cast<uint8_t>(records.size()));
    for (const LaneRecord& r : records) body_.mbUint32(r.encode());
    return offset;
}

std::vector<uint8_t> buildNodeMatrixSection(const std::vector<uint32_t>& nodes, const std::vector<uint32_t>& values) {
    ByteBuffer out;
    out.u32(static_cast<uint32_t>(nodes.size()));
    for (uint32_t n : nodes) out.u32(n);
    // The matrix is written in full: values missing at the end become 0 and surplus ones are
    // ignored.
    for (size_t i = 0; i < nodes.size() * nodes.size(); ++i) out.u32(i < values.size() ? values[i] : 0);
    return out.take();
}

// The table of (id, offset) pairs has a known size, so it is reserved first and filled while the
// token lists are appended. With two names the lists start at 8 + 16 = 24. Entries sharing an id
// are all kept.
std::vector<uint8_t> buildNameTableSection(const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& entries,
                                           uint32_t firstWord) {
    auto sorted = entries;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ByteBuffer out;
    out.u32(firstWord);
    out.u32(static_cast<uint32_t>(sorted.size()));
    const uint32_t recordsAt = out.size();
    out.zeros(8 * static_cast<uint32_t>(sorted.size()));
    for (size_t i = 0; i < sorted.size(); ++i) {
        out.patchU32(recordsAt + 8 * static_cast<uint32_t>(i), sorted[i].first);
        out.patchU32(recordsAt + 8 * static_cast<uint32_t>(i) + 4, out.size());
        out.mbUint32(static_cast<uint32_t>(sorted[i].second.size()));
        for (uint32_t token : sorted[i].second) out.mbUint32(token);
    }
    return out.take();
}

// An empty word keeps offset 0, which no real word can have because texts start after the 12
// header bytes and the table: at 24 for three tokens.
std::vector<uint8_t> buildDictionarySection(const std::vector<std::string>& words, uint32_t longestName,
                                            uint32_t secondCount) {
    ByteBuffer out;
    out.u32(static_cast<uint32_t>(words.size()));
    out.u32(secondCount);
    out.u32(longestName);
    const uint32_t tableAt = out.size();
    out.zeros(4 * static_cast<uint32_t>(words.size()));
    for (size_t t = 0; t < words.size(); ++t) {
        if (words[t].empty()) continue;
        out.patchU32(tableAt + 4 * static_cast<uint32_t>(t), out.size());
        out.terminatedText(words[t]);
    }
    return out.take();
}

}  // namespace korvel::mapwriter
