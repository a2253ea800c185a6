/*
 * Loads numbered settings from a file into a flat array of slots and answers lookups by id.
 * loadCustomisation() reads the whole file into memory, and parse() walks its entries and fills
 * the slots. Loading and lookups both go through slotFor(), which maps the sparse id ranges onto
 * the array. The base name must be set before loading, because it forms the path and starts the
 * error texts.
 */
#include "datafile/CustomisationTable.h"

#include "core/io/File.h"
#include "datafile/MapReader.h"

namespace korvel {

namespace {

struct Range {
    uint32_t first;
    uint32_t end;  // one past the last id
};

// The slots lie in this order, and the ranges must not overlap, since slotFor() takes the first
// match.
constexpr Range kRanges[] = {{1, 32}, {100, 101}, {200, 220}, {300, 302}, {400, 403}, {1000, 1004}};

// Adds up the range lengths: 31 + 1 + 20 + 2 + 3 + 4 = 61 slots.
constexpr std::size_t slotCount() {
    std::size_t n = 0;
    for (const Range& r : kRanges) n += r.end - r.first;
    return n;
}

constexpr uint16_t kRefusedFormatMark = 1;

}  // namespace

CustomisationTable::CustomisationTable() : slots_(slotCount()) {}

const std::string& CustomisationTable::setCustomBaseName(std::string_view baseName) {
    baseName_ = baseName;
    return baseName_;
}

// Resets the slots only; the base name and the last error stay.
void CustomisationTable::clearCustomisation() {
    for (Slot& slot : slots_) slot = Slot{};
}

CustomisationTable::Slot* CustomisationTable::slotFor(uint32_t id, uint32_t* first, uint32_t* end) {
    std::size_t index = 0;
    for (const Range& r : kRanges) {
        if (id >= r.first && id < r.end) {
            if (first) *first = r.first;
            if (end) *end = r.end;
            return &slots_[index + (id - r.first)];
        }
        // Passes over the slots of a range that did not match. For id 201 the index grows by 31
        // and then 1, and the offset 201 - 200 gives slot 33.
        index += r.end - r.first;
    }
    return nullptr;
}

const CustomisationTable::Slot* CustomisationTable::getCustomEntry(uint32_t id, uint32_t* first, uint32_t* end) const {
    // The cast only shares the search; slotFor() itself changes nothing in the table.
    return const_cast<CustomisationTable*>(this)->slotFor(id, first, end);
}

std::string CustomisationTable::getCustomText(uint32_t id) const {
    std::string text;
    return getCustomString(id, text) && !text.empty() ? text : kMissingText;
}

bool CustomisationTable::getCustomString(uint32_t id, std::string& destination) const {
    const Slot* slot = getCustomEntry(id);
    if (slot == nullptr || !slot->present || slot->type != TypeText) return false;
    destination = slot->text;
    return true;
}

bool CustomisationTable::getCustomNumber(uint32_t id, uint32_t& number) const {
    const Slot* slot = getCustomEntry(id);
    if (slot == nullptr || !slot->present || slot->type != TypeNumber) return false;
    number = slot->number;
    return true;
}

bool CustomisationTable::fail(const std::string& message) {
    error_ = baseName_ + ".chc: " + message;
    return false;
}

bool CustomisationTable::loadCustomisation() {
    error_.clear();
    File file;
    const std::string path = baseName_ + ".chc";
    if (!file.openRandom(path)) return fail("cannot open the file");
    const uint64_t size = file.size();
    // MapReader counts positions in 32 bits.
    if (size > UINT32_MAX) return fail("file too large");
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    if (file.read(bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size())) {
        return fail("cannot read the file");
    }
    file.close();
    return parse(bytes);
}

bool CustomisationTable::parse(const std::vector<uint8_t>& bytes) {
    MapReader in;
    in.initOnMemory(bytes.data(), bytes.size());
    const uint16_t formatMark = in.readUint16();
    if (in.failed()) return fail("no format mark");
    if (formatMark == kRefusedFormatMark) return fail("format mark 1 is refused");
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    while (in.tell() < size) {
        const uint16_t id = in.readUint16();
        if (id == 0) break;
        const uint16_t length = in.readUint16();
        // The failure test comes first, so the subtraction runs only after a complete entry head,
        // when tell() is at most size.
        if (in.failed() || length > size - in.tell()) return fail("entry " + std::to_string(id) + " runs past the end");
        const uint32_t entryStart = in.tell();
        Slot* slot = slotFor(id, nullptr, nullptr);
        // Each entry is read by its own reader over exactly its bytes, so a
        // value can never reach into the next entry.
        MapReader entry;
        entry.initOnMemory(bytes.data() + entryStart, length);
        // Moves on to the next entry before any of the skips below, so that ignored entries are
        // passed over too.
        in.seek(entryStart + length);
        if (slot == nullptr) continue;
        const uint16_t type = entry.readUint16();
        // An entry too short for a type reads as type 0 and is skipped here, before the failure
        // test below.
        if (type != TypeNumber && type != TypeText) continue;  // no value, or a type this table does not know
        uint32_t number = 0;
        std::string text;
        if (type == TypeNumber) {
            number = entry.readUint32();
        } else {
            char buffer[kTextCapacity];
            // Reads up to the terminator but keeps at most 63 characters; a text without a
            // terminator inside its entry sets the reader's failure.
            std::size_t count = entry.readComplementedString(buffer, sizeof buffer);
            text.assign(buffer, count);
        }
        if (entry.failed()) return fail("entry " + std::to_string(id) + " is cut short");
        // The slot changes only once the value was read in full. A repeated id overwrites the
        // earlier value, and entries stored before a later failure stay.
        slot->type = type;
        slot->present = 1;
        slot->number = number;
        slot->text = std::move(text);
    }
    return true;
}

}  // namespace korvel
