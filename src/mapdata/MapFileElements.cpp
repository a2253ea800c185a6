// Element records, names and house numbers of a map file.
#include <cmath>
#include <cstdlib>

#include "core/text/TextFold.h"
#include "geometry/WorldUnits.h"
#include "mapdata/ElementReader.h"
#include "mapdata/MapCodes.h"
#include "mapdata/MapFile.h"
#include "mapdata/NameDictionary.h"
#include "mapdata/NameTable.h"

namespace korvel {

namespace {

// Names refer to names; malformed data must not send decoding round a loop.
constexpr int kMaxNameDepth = 8;

// A default-constructed point is how the point queries below report failure, so callers have to
// compare with that value; no separate error code comes with it.
MapPoint unsetPoint() {
    return MapPoint{};
}

// The element's attribute block as far as names need it.
struct AttributeBlock {
    bool present = false;
    // Offsets of other name records, with the continuation bit already shifted out.
    std::vector<uint32_t> references;
    uint32_t tokensStart = 0;  // reader position of the first token
    // Reader position just past the block; a block whose tokensStart equals this has no name
    // tokens of its own.
    uint32_t end = 0;
};

// Walks the block in its stored order: house numbers, then references, then name tokens. An
// element without a block is a success with present left false, so callers must look at present or
// hasBlock before using the positions. On success the reader stands on the first token.
bool readBlock(ElementReader& r, const ElementHeader& h, AttributeBlock& block) {
    block = AttributeBlock{};
    if (!h.hasBlock) return true;
    block.present = true;
    block.end = h.blockEnd;
    r.seek(h.blockStart);
    if ((h.contents & kBlockHasHouseNumbers) && !r.skipHouseNumbers(h.blockEnd)) return false;
    if (h.contents & kBlockHasReferences) {
        while (true) {
            // Checked before each word, because a continuation bit set in the last word of the
            // block would otherwise carry the loop into the following data.
            if (r.tell() + 4 > h.blockEnd) return false;
            const uint32_t w = r.readUint32();
            if (!r.inside()) return false;
            // The low bit says whether another reference follows and the upper 31 bits are the
            // offset: 0x2001 is offset 0x1000 with more to come, 0x2000 is the same offset as the
            // last one.
            block.references.push_back(w >> 1);
            if (!(w & 1)) break;
        }
    }
    block.tokensStart = r.tell();
    return true;
}

// Adds as unsigned so that offsets read from a file wrap round instead of causing signed overflow,
// which is undefined behaviour.
int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The factor is fixed point with 1024 standing for 1.0, so a dx of 1000 with factor 512 becomes
// 500. The product is taken in 64 bits because it can exceed 32.
int32_t scaledDx(int64_t dx, int32_t factor) {
    return static_cast<int32_t>((dx * factor) >> 10);
}

// Length with the x difference scaled by the given factor, rounded to the nearest whole unit by
// the added half.
int64_t segmentLength(MapPoint a, MapPoint b, int32_t factor) {
    const float length = vectorLength(MapPoint{scaledDx(int64_t{b.x} - a.x, factor), b.y - a.y});
    return static_cast<int64_t>(length + 0.5f);
}

}  // namespace

// With null points only the header is decoded, which is enough for callers that need the start
// node or the block. The header may already be filled in when decoding the points fails, so only
// the return value tells whether the result can be used.
bool MapFile::readElement(uint32_t offset, ElementHeader& header, PointBuffer* points) const {
    if (!isOpen() || offset >= fileSize()) return false;
    ElementReader r(*this, offset);
    if (!r.readElementHeader(header)) return false;
    if (!points) return true;
    const MapPoint o = elementOrigin();
    return r.readPoints(header.pointCount, o, *points);
}

uint32_t MapFile::readElementStartNode(uint32_t offset) const {
    ElementHeader h;
    return readElement(offset, h, nullptr) ? h.firstNode : kBadElement;
}

// Appends to the caller's buffer, so several elements can be strung together. Decoding goes into a
// local buffer first, which leaves the caller's points untouched on failure.
uint32_t MapFile::readElementPolyline(uint32_t offset, PointBuffer& points) const {
    ElementHeader h;
    PointBuffer read;
    if (!readElement(offset, h, &read)) return kBadElement;
    points.insert(points.end(), read.begin(), read.end());
    return h.firstNode;
}

// Route searches ask this for every link they look at: the points are
// decoded without being stored, and the first one alone when it is the one.
MapPoint MapFile::readElementEndPoint(uint32_t offset, uint32_t node) const {
    // A node other than firstNode is taken to be the far end without a check, so passing a node
    // that does not belong to the element yields its last point.
    ElementHeader h;
    if (!isOpen() || offset >= fileSize()) return unsetPoint();
    ElementReader r(*this, offset);
    MapPoint at;
    if (!r.readElementHeader(h) || !r.readEndPoint(h.pointCount, elementOrigin(), node != h.firstNode, at))
        return unsetPoint();
    return at;
}

// Measures the whole line first, then walks it again until the wanted length is reached and
// interpolates inside that segment. With segments of 80 and 120 and percent 50 the target is 100,
// which lies 20 into the second segment.
MapPoint MapFile::elementPointAtPercent(uint32_t offset, uint32_t percent) const {
    ElementHeader h;
    PointBuffer p;
    if (!readElement(offset, h, &p) || p.empty()) return unsetPoint();
    if (p.size() == 1 || percent == 0) return p.front();
    const int32_t firstFactor = latitudeCosFactor(p.front().y);
    int64_t total = 0;
    for (size_t i = 1; i < p.size(); ++i) total += segmentLength(p[i - 1], p[i], firstFactor);
    const int64_t target = total * percent / 100;
    int64_t sum = 0;
    for (size_t i = 1; i < p.size(); ++i) {
        // The total used the factor of the first point for the whole line, while this walk takes
        // the factor at the start of each segment. The two sums can therefore differ slightly on
        // long lines.
        const int32_t factor = latitudeCosFactor(p[i - 1].y);
        const int64_t length = segmentLength(p[i - 1], p[i], factor);
        if (sum + length >= target) {
            const int64_t rest = target - sum;
            MapPoint at = p[i - 1];
            if (rest >= 1 && length != 0) {
                // Position within the segment in 4096ths: 20 of 120 gives 682.
                const int64_t fraction = rest * 4096 / length;
                const int64_t sdx = scaledDx(int64_t{p[i].x} - at.x, factor);
                at.y = static_cast<int32_t>(at.y + (int64_t{p[i].y} - at.y) * fraction / 4096);
                // The step is taken in scaled x, so it is shifted up by 10 and divided by the
                // factor to get back to map units.
                at.x = static_cast<int32_t>(at.x + ((sdx * fraction / 4096) << 10) / factor);
            }
            return at;
        }
        sum += length;
    }
    // Reached when the second walk adds up to less than the target, be it through the differing
    // factors or a percent above 100.
    return p.back();
}

// Finds the record that carries the element's name. A block that ends right after a single
// reference only points elsewhere, so that reference is returned; with own tokens or several
// references the element is its own name record. Zero means no block or an unreadable element.
uint32_t MapFile::readElementNameRef(uint32_t offset) const {
    ElementHeader h;
    if (!readElement(offset, h, nullptr) || !h.hasBlock) return 0;
    ElementReader r(*this, offset);
    AttributeBlock block;
    if (!r.readElementHeader(h) || !readBlock(r, h, block)) return 0;
    if (block.references.size() == 1 && block.tokensStart == block.end) return block.references[0];
    return offset;
}

// Lists the name record first and then the records it refers to, one level deep and without
// removing duplicates. If the name record itself cannot be read, the list still holds its offset
// and the count is 1.
uint32_t MapFile::readElementNames(uint32_t offset, std::vector<uint32_t>& list) const {
    list.clear();
    const uint32_t r = readElementNameRef(offset);
    if (r == 0) return 0;
    list.push_back(r);
    ElementHeader h;
    AttributeBlock block;
    ElementReader reader(*this, r);
    if (r < fileSize() && reader.readElementHeader(h) && readBlock(reader, h, block))
        list.insert(list.end(), block.references.begin(), block.references.end());
    return static_cast<uint32_t>(list.size());
}

// True with an empty list means the record has no house numbers; false means it could not be read,
// and items may then hold the entries decoded so far.
bool MapFile::readHouseNumberItems(uint32_t record, std::vector<HouseNumberItem>& items) const {
    items.clear();
    ElementHeader h;
    if (record >= fileSize()) return false;
    ElementReader r(*this, record);
    if (!r.readElementHeader(h)) return false;
    if (!h.hasBlock || !(h.contents & kBlockHasHouseNumbers)) return true;
    r.seek(h.blockStart);
    while (true) {
        // Bit 0 announces an extra value and a further item; bits 1 to 4 tell which of the four
        // numbers are stored. Flags of 7 thus mean an extra value, numbers 0 and 1, and another
        // item after this one.
        const uint32_t f = r.readMbUint32();
        // The extra value is not used, but it has to be read to reach the numbers behind it.
        if (f & 1) r.readMbUint32();
        HouseNumberItem item;
        for (int i = 0; i < 4; ++i) {
            if (f & (2u << i)) {
                item.numbers[i] = r.readMbUint32();
                item.present[i] = true;
            }
        }
        if (!r.inside() || r.tell() > h.blockEnd) return false;
        items.push_back(item);
        if (!(f & 1)) return true;
    }
}

// Items may be stored with none of their numbers present, so a non-empty item list alone is not
// enough; one present number is. Unreadable records are passed over.
bool MapFile::elementHasHouseNumbers(uint32_t offset) const {
    std::vector<uint32_t> records;
    readElementNames(offset, records);
    std::vector<HouseNumberItem> items;
    for (uint32_t record : records) {
        if (!readHouseNumberItems(record, items)) continue;
        for (const HouseNumberItem& item : items)
            for (bool present : item.present)
                if (present) return true;
    }
    return false;
}

// Looks for the number in falling order of quality: a range that contains it with matching parity,
// a containing range of the other parity, the nearest stored number, and last the start of the
// final record. numberFound tells which number the point stands for and stays 0 in the last case.
MapPoint MapFile::findHouseNumber(uint32_t offset, uint32_t number, uint32_t& numberFound,
                                  uint32_t& recordFound) const {
    numberFound = 0;
    recordFound = 0;
    std::vector<uint32_t> records;
    if (readElementNames(offset, records) == 0) return unsetPoint();
    struct Match {
        bool found = false;
        uint32_t record = 0;
        uint32_t percent = 0;
    };
    // One fallback per side; a later containing range on the same side replaces an earlier one.
    Match rangeMatch[2];
    bool haveNearest = false;
    uint64_t nearestDistance = 0;
    uint32_t nearestNumber = 0, nearestRecord = 0;
    bool anyNumber = false;
    const bool oddNumber = number & 1;
    std::vector<HouseNumberItem> items;
    for (uint32_t record : records) {
        if (!readHouseNumberItems(record, items)) continue;
        for (const HouseNumberItem& item : items) {
            for (int side = 0; side < 2; ++side) {
                const bool hasFirst = item.present[2 * side];
                const bool hasLast = item.present[2 * side + 1];
                const uint32_t first = item.numbers[2 * side];
                const uint32_t last = item.numbers[2 * side + 1];
                anyNumber = anyNumber || hasFirst || hasLast;
                if (hasFirst && hasLast && number >= std::min(first, last) && number <= std::max(first, last)) {
                    const int64_t span = int64_t{last} - first;
                    Match& m = rangeMatch[side];
                    // Signed arithmetic lets ranges run downwards: 15 in 10 to 30 is 25 percent,
                    // and in 30 to 10 it is -15 * 100 / -20, or 75 percent.
                    m = {true, record, span == 0 ? 0u : static_cast<uint32_t>((int64_t{number} - first) * 100 / span)};
                    // A side counts as odd only when both ends are odd, so a mixed range such as 1
                    // to 10 is treated as even.
                    const bool oddSide = (first & 1) && (last & 1);
                    if (oddNumber == oddSide) {
                        numberFound = number;
                        recordFound = record;
                        return elementPointAtPercent(record, m.percent);
                    }
                    continue;
                }
                for (int k = 0; k < 2; ++k) {
                    if (!item.present[2 * side + k]) continue;
                    const uint32_t n = item.numbers[2 * side + k];
                    // Subtracts the smaller from the larger, as the unsigned difference would wrap
                    // otherwise. On equal distances the number met first is kept.
                    const uint64_t distance = n > number ? n - number : number - n;
                    if (!haveNearest || distance < nearestDistance) {
                        haveNearest = true;
                        nearestDistance = distance;
                        nearestNumber = n;
                        nearestRecord = record;
                    }
                }
            }
        }
    }
    const Match* chosen = nullptr;
    // No range matched by parity, so odd numbers prefer the second side and even ones the first,
    // each falling back to the other.
    if (oddNumber)
        chosen = rangeMatch[1].found ? &rangeMatch[1] : (rangeMatch[0].found ? &rangeMatch[0] : nullptr);
    else
        chosen = rangeMatch[0].found ? &rangeMatch[0] : (rangeMatch[1].found ? &rangeMatch[1] : nullptr);
    if (chosen) {
        numberFound = number;
        recordFound = chosen->record;
        return elementPointAtPercent(chosen->record, chosen->percent);
    }
    if (haveNearest) {
        numberFound = nearestNumber;
        recordFound = nearestRecord;
        // Only a neighbouring number is known here, so the middle of its record serves as the
        // position.
        return elementPointAtPercent(nearestRecord, 50);
    }
    (void)anyNumber;
    // The list cannot be empty here, since a count of zero returned at the top.
    recordFound = records.back();
    return elementPointAtPercent(recordFound, 0);
}

// Opens a section reader of the map once; null when the map has no valid one.
template <typename Section>
Section* openOnce(const MapFile& map, std::mutex& lock, std::unique_ptr<Section>& slot) {
    // Held while the section is built, so two threads asking at once share one object. The slot
    // keeps ownership and callers get a plain pointer. An invalid section stays in its slot and is
    // not built again, whereas a missing one is looked up on each call.
    std::lock_guard<std::mutex> guard(lock);
    if (!slot && map.isOpen()) {
        uint32_t length = 0;
        const uint32_t at = map.findSection(Section::kSectionId, &length);
        if (at != 0) slot = std::make_unique<Section>(map.file(), map.fileId(), at, length);
    }
    return slot && slot->isValid() ? slot.get() : nullptr;
}

NameDictionary* MapFile::nameDictionary() const {
    return openOnce(*this, namesLock_, dictionary_);
}

NameTable* MapFile::nameTable() const {
    return openOnce(*this, namesLock_, nameTable_);
}

// Turns tokens into text up to end, which is a reader position. Text is appended and matchCount
// only counted up, so the caller must clear both first. FirstPart and PartBeforeSeparator stop at
// the first separator; LastPart drops what came before each one.
int MapFile::expandName(MapReader& r, uint32_t end, std::string& text, NameMode mode,
                        const std::vector<std::string>* searchWords, int* matchCount, bool useNameTable) const {
    NameDictionary* dictionary = nameDictionary();
    NameTable* table = useNameTable ? nameTable() : nullptr;
    size_t nextSearchWord = 0;
    // Set at the start of a part: its first word gets no blank before it.
    bool raw = true;
    while (r.tell() < end) {
        const uint32_t token = r.readMbUint32();
        if (r.failed() || r.tell() > end) break;
        if (token == kPartSeparatorToken) {
            if (mode == NameMode::PartBeforeSeparator || mode == NameMode::FirstPart) return kNamePart;
            if (mode == NameMode::LastPart)
                text.clear();
            else
                text.push_back(' ');
            raw = true;
            continue;
        }
        const size_t before = text.size();
        // The name table goes first; the dictionary gets only the tokens the table does not
        // contain.
        if (table && table->contains(token)) {
            table->decodeWords(dictionary, token, text, raw);
        } else if (!dictionary || dictionary->expand(token, text, raw) < 0) {
            break;
        }
        if (searchWords && matchCount) {
            std::string_view word(text);
            // Leaves just what this token added, and the blank put before it is dropped next.
            word.remove_prefix(before);
            if (!word.empty() && word[0] == ' ') word.remove_prefix(1);
            for (size_t i = nextSearchWord; i < searchWords->size(); ++i) {
                const std::string& wanted = (*searchWords)[i];
                // Comparing over the shorter length accepts either word as the beginning of the
                // other, so "Ma" matches "Main".
                const int n = static_cast<int>(std::min(word.size(), wanted.size()));
                if (foldedCompareN(word, wanted, n) == 0) {
                    ++*matchCount;
                    // Search words must match in order: once the second has matched, the first is
                    // no longer tried.
                    nextSearchWord = i + 1;
                    break;
                }
            }
        }
    }
    // Stopping short of the end or running past it means the tokens were damaged, so no partial
    // name is handed out.
    if (r.tell() != end) {
        text.clear();
        return kNameError;
    }
    // No separator was met, so there is no part before one; FirstPart in the same case keeps the
    // whole name.
    if (mode == NameMode::PartBeforeSeparator) {
        text.clear();
        return kNameEmpty;
    }
    return kNameWhole;
}

// Returns the record's kind, or -1 when it cannot be read. The first value decides the layout:
// above 15 it packs the kind in the low four bits and a length above them, otherwise it is the
// kind itself and a distance back to the main record follows.
int MapFile::readNameRecord(uint32_t offset, std::string& text, uint32_t& mainOffset) const {
    text.clear();
    mainOffset = 0;
    if (offset == 0) return kNameKindNone;
    if (!isOpen() || offset >= fileSize()) return -1;
    ElementReader r(*this, offset);
    const uint32_t h = r.readMbUint32();
    uint32_t end = 0;
    if (h > 15) {
        // Taken before the two coordinates are read, because the length includes them. A value of
        // 0x123 is kind 3 with 18 bytes.
        end = r.tell() + (h >> 4);
        r.readMbInt32();
        r.readMbInt32();
        mainOffset = offset;
    } else {
        const int32_t back = r.readMbInt32();
        const uint32_t n = r.readMbUint32();
        end = r.tell() + n;
        // A record at 5000 with a distance of 200 belongs to the main record at 4800.
        mainOffset = offset - static_cast<uint32_t>(back);
    }
    // end counts from the reader's base, so it is compared with the bytes left after that base and
    // not with the file size.
    if (!r.inside() || end > fileSize() - r.base()) return -1;
    if (expandName(r, end, text, NameMode::AllParts, nullptr, nullptr, false) == kNameError) return -1;
    return static_cast<int>(h > 15 ? h & 15 : h);
}

// Only main records store a position; a variant follows its distance back to the main record and
// asks again.
MapPoint MapFile::readNamePosition(uint32_t offset) const {
    if (offset == 0 || !isOpen() || offset >= fileSize()) return unsetPoint();
    ElementReader r(*this, offset);
    const uint32_t h = r.readMbUint32();
    if (h <= 15) {
        const int32_t back = r.readMbInt32();
        // A distance of zero would lead to this same record and recurse without end.
        if (!r.inside() || back <= 0) return unsetPoint();
        return readNamePosition(offset - static_cast<uint32_t>(back));
    }
    const int32_t x = r.readMbInt32();
    const int32_t y = r.readMbInt32();
    if (!r.inside()) return unsetPoint();
    return MapPoint{wrapAdd(elementOrigin().x, x), wrapAdd(elementOrigin().y, y)};
}

int MapFile::decodeName(uint32_t offset, std::string& text, NameMode mode, const std::vector<std::string>* searchWords,
                        int* matchCount, bool useNameTable) const {
    return decodeNameAt(offset, text, mode, searchWords, matchCount, useNameTable, 0);
}

// Decodes a variant record of kind 0 directly and treats anything else as an element with a block.
// Own tokens win over references; without tokens the last reference is followed, one depth
// further. Offset 0 means no name and is not an error.
int MapFile::decodeNameAt(uint32_t offset, std::string& text, NameMode mode,
                          const std::vector<std::string>* searchWords, int* matchCount, bool useNameTable,
                          int depth) const {
    text.clear();
    if (offset == 0) return kNameEmpty;
    if (!isOpen() || offset >= fileSize() || depth > kMaxNameDepth) return kNameError;
    ElementReader r(*this, offset);
    const uint32_t first = r.readMbUint32();
    if (!r.inside()) return kNameError;
    uint32_t end = 0;
    if (first == 0) {
        // A variant name record of kind 0.
        r.readMbInt32();
        const uint32_t n = r.readMbUint32();
        end = r.tell() + n;
        if (!r.inside() || end > fileSize() - r.base()) return kNameError;
        // Variants are expanded with all their parts whatever mode was asked for.
        const int status = expandName(r, end, text, NameMode::AllParts, searchWords, matchCount, useNameTable);
        return status == kNameError ? status : kNameVariant;
    } else {
        // The value just read is the start of the element header, so the header is read from the
        // beginning again.
        r.rewind();
        ElementHeader h;
        AttributeBlock block;
        if (!r.readElementHeader(h) || !readBlock(r, h, block)) return kNameError;
        if (!h.hasBlock) return kNameEmpty;
        if (!block.references.empty() && block.tokensStart == block.end)
            return decodeNameAt(block.references.back(), text, mode, searchWords, matchCount, useNameTable, depth + 1);
        r.seek(block.tokensStart);
        end = block.end;
    }
    return expandName(r, end, text, mode, searchWords, matchCount, useNameTable);
}

}  // namespace korvel
