/*
 * Stores the interface texts and answers lookups by table and text number. A stream load reads its
 * bytes and passes them to the in-memory load, which checks the table number and hands over to
 * readTable; that validates everything before it stores anything. Base64 texts go into a separate
 * map that getString consults only for numbers table 6 does not cover. Lookups return pointers
 * into this storage, so a reload or clear ends their validity. A refused load leaves its reason in
 * lastError_, which a later success does not erase.
 */
#include "core/text/LanguageTable.h"

#include <cstring>

#include "core/io/File.h"
#include "core/text/Base64.h"

namespace korvel {

namespace {

// Four 32-bit words; the version is read at byte 4, the tag at 8 and the offset count at 12.
constexpr size_t kHeaderSize = 16;
// Text number k of a table is entry k + base.
constexpr int32_t kBases[LanguageTable::kTableCount] = {-1, 0, 0, -608, -1, -1, 0};

// Little-endian, assembled byte by byte whatever the host's byte order.
uint32_t word(const uint8_t* bytes) {
    // Each byte is widened before the shift, since a shift by 24 in plain int could reach the sign
    // bit.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Empties a table; its number base stays.
void reset(LanguageTable::Table& table) {
    // A fresh Table has base -1, which would shift the lookups of tables 2, 3, 4 and 7.
    const int32_t base = table.base;
    table = LanguageTable::Table();
    table.base = base;
}

}  // namespace

LanguageTable::LanguageTable() {
    for (int t = 0; t < kTableCount; ++t) {
        tables_[t].base = kBases[t];
    }
}

int32_t LanguageTable::numberBase(int table) {
    // Unknown table numbers fall back to table 6, as they do in getString.
    return kBases[(table >= 1 && table <= kTableCount ? table : 6) - 1];
}

LanguageTable& LanguageTable::global() {
    static LanguageTable tables;
    return tables;
}

// Returns false so that a caller can record the reason and leave in one statement.
bool LanguageTable::fail(std::string message) {
    lastError_ = std::move(message);
    return false;
}

bool LanguageTable::loadTable(std::string_view bytes, int table) {
    if (table < 1 || table > 6) {
        return fail("no table " + std::to_string(table) + " is read from a file");
    }
    // Refusals up to here keep the table's former texts; once readTable starts, a failure leaves
    // it empty.
    if (bytes.empty()) {
        return fail("empty language table");
    }
    return readTable(bytes, tables_[table - 1]);
}

bool LanguageTable::loadTable(File& stream, uint64_t size, int table) {
    // Checked before the buffer is allocated, so an absurd size costs no memory.
    if (size > kMaxTableSize) {
        return fail("language table of " + std::to_string(size) + " bytes is too large");
    }
    std::string bytes(size, '\0');
    if (stream.read(bytes.data(), size) != static_cast<int64_t>(size)) {
        return fail("language table cut short");
    }
    return loadTable(bytes, table);
}

// Offsets count from the start of the file less 4 x n, so the first text,
// which follows the n offsets, has offset 16. Every text must lie inside the
// file and end with a zero byte there; otherwise the table stays empty.
bool LanguageTable::readTable(std::string_view bytes, Table& table) {
    reset(table);
    if (bytes.size() < kHeaderSize) {
        return fail("language table shorter than its header");
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint32_t version = word(data + 4);
    const uint32_t tag = word(data + 8);
    const uint64_t count = word(data + 12);
    if (tag != kFormatTag) {
        return fail("language table has format tag " + std::to_string(tag) + ", not 206");
    }
    // Dividing the available bytes bounds the count, and with it the offset reads below.
    if (count > (bytes.size() - kHeaderSize) / 4) {
        return fail("language table announces more offsets than it holds");
    }
    std::vector<uint32_t> entries;
    // Written as i + 1 < count because count - 1 would wrap for a count of zero.
    for (uint64_t i = 0; i + 1 < count; ++i) {
        // With n = 3 the offset 16 gives 12 + 16 = 28, the first byte after the 16-byte header and
        // three offsets. The 64-bit sum cannot wrap.
        const uint64_t start = 4 * count + word(data + kHeaderSize + 4 * i);
        // The order matters: memchr may look only once start is known to lie inside the bytes.
        if (start < kHeaderSize + 4 * count || start >= bytes.size() ||
            std::memchr(data + start, 0, bytes.size() - start) == nullptr) {
            return fail("language table text " + std::to_string(i) + " lies outside the table");
        }
        entries.push_back(static_cast<uint32_t>(start));
    }
    table.count = static_cast<uint32_t>(count);
    table.version = version;
    table.tag = tag;
    // The table keeps its own copy, so the caller's bytes may go away.
    table.data.assign(data, data + bytes.size());
    table.entries = std::move(entries);
    return true;
}

// Additional texts: the table header, n offsets, then the texts; from
// version 4 on each text is preceded by its own 32-bit number, which the
// offsets do not count. Offsets i - 1 and i delimit text i.
bool LanguageTable::loadBase64(std::string_view text) {
    const std::vector<uint8_t> bytes = base64Decode(text);
    if (bytes.size() < kHeaderSize) {
        return fail("additional texts shorter than their header");
    }
    const uint8_t* data = bytes.data();
    const uint32_t version = word(data + 4);
    const uint64_t count = word(data + 12);
    if (word(data + 8) != kFormatTag || count == 0) {
        return fail("additional texts without format tag 206 or texts");
    }
    const bool numbered = version >= 4;
    // Limits the loop to offsets really present; the announced count still determines where the
    // texts begin.
    const uint64_t offsets = std::min<uint64_t>(count, (bytes.size() - kHeaderSize) / 4);
    for (uint64_t i = 1; i < offsets; ++i) {
        const uint32_t begin = word(data + kHeaderSize + 4 * (i - 1));
        const uint32_t end = word(data + kHeaderSize + 4 * i);
        // Each earlier text's number shifts the start by four. With n = 3 in version 4, a first
        // offset of 20 gives 32, with the number at bytes 28 to 31.
        const uint64_t start = 4 * count + begin + (numbered ? 4 * (i - 1) : 0);
        // Testing end < begin first keeps the unsigned difference from wrapping. The lower bound
        // guarantees four readable bytes before a numbered text.
        if (end < begin || start < kHeaderSize + 4 * count + (numbered ? 4 : 0) ||
            start + (end - begin) > bytes.size()) {
            break;  // the rest of the data cannot be located
        }
        const uint32_t number = numbered ? word(data + start - 4) : static_cast<uint32_t>(i);
        const char* textStart = reinterpret_cast<const char*>(data + start);
        // Stops at a zero byte or at the delimited length, as the text need not be terminated.
        std::string copy(textStart, strnlen(textStart, end - begin));
        // An empty text does not replace one already stored under its number. Texts stored before
        // a break stay, and the load still succeeds.
        if (!copy.empty()) {
            additional_[number] = std::move(copy);
        }
    }
    return true;
}

const char* LanguageTable::getString(int number, int tableNumber) const {
    if (tableNumber >= 1 && tableNumber <= kTableCount && tableNumber != 6) {
        const Table& table = tables_[tableNumber - 1];
        // A negative entry turns into a huge unsigned value and fails the size checks. In table 4,
        // number 608 is entry 0 while 607 is missing.
        const uint32_t entry = static_cast<uint32_t>(number + table.base);
        if (tableNumber == 7) {
            return entry < table.texts.size() ? table.texts[entry].c_str() : kMissingText;
        }
        if (entry < table.entries.size()) {
            return reinterpret_cast<const char*>(table.data.data() + table.entries[entry]);
        }
        return kMissingText;
    }
    const Table& table = tables_[5];
    // n offsets cover the numbers 0 to n - 1, and number k uses entries[k - 1]. Ruling out a zero
    // count first keeps count - 1 from wrapping. Inside this range the additional texts are not
    // asked.
    if (table.count != 0 && number >= 0 && static_cast<uint32_t>(number) <= table.count - 1) {
        return number == 0 ? kMissingText
                           : reinterpret_cast<const char*>(table.data.data() + table.entries[number - 1]);
    }
    if (!additional_.empty()) {
        auto found = additional_.find(static_cast<uint32_t>(number));
        if (found != additional_.end()) {
            return found->second.c_str();
        }
    }
    return kMissingText;
}

void LanguageTable::clear() {
    for (Table& table : tables_) {
        reset(table);
    }
    additional_.clear();
}

const char* getString(int number, int table) {
    return LanguageTable::global().getString(number, table);
}

std::string presentString(int number, int table) {
    const char* text = getString(number, table);
    return std::string_view(text) == LanguageTable::kMissingText ? std::string() : std::string(text);
}

}  // namespace korvel
