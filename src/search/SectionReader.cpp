/*
 * Bounds reads to the attached section. The read methods pass through check, which compares the
 * end of the read with the section's length and refuses once the reader has failed, so a caller
 * may chain reads and test the last answer.
 */
#include "search/SectionReader.h"

namespace korvel {

void SectionReader::attach(File* file, int fileId, uint32_t offset, uint32_t length) {
    present_ = true;
    length_ = length;
    reopen(file, fileId, offset);
}

void SectionReader::detachSection() {
    detach();
    present_ = false;
    length_ = 0;
}

// The end is 64-bit so that adding to a position near the 32-bit limit cannot wrap. With length
// 10, a four-byte number at 6 fits and one at 7 fails.
bool SectionReader::check(uint64_t end, const char* what) {
    if (!present_ || failed()) return false;
    if (end <= length_) return true;
    fail(std::string(what) + " past the end of the section");
    return false;
}

bool SectionReader::at(uint32_t position) {
    if (!check(position, "a position")) return false;
    seek(position);
    return true;
}

bool SectionReader::u8(uint8_t& value) {
    if (!check(uint64_t{tell()} + 1, "a byte")) return false;
    value = readByte();
    return !failed();
}

bool SectionReader::u32(uint32_t& value) {
    if (!check(uint64_t{tell()} + 4, "a number")) return false;
    value = readUint32();
    return !failed();
}

bool SectionReader::varint(uint32_t& value) {
    if (!check(tell(), "a number")) return false;
    value = readMbUint32();
    // The number's size is known only after decoding, so the end is checked afterwards; on failure
    // value may already be overwritten.
    return check(tell(), "a number") && !failed();
}

bool SectionReader::text(std::string& out, size_t maxBytes) {
    out.clear();
    for (;;) {
        uint8_t c = 0;
        if (!u8(c)) return false;
        if (c == 0) return true;
        // The closing 0 is not counted: with maxBytes 3, "abc" and its 0 pass.
        if (out.size() == maxBytes) {
            fail("a text longer than " + std::to_string(maxBytes) + " bytes");
            return false;
        }
        out.push_back(static_cast<char>(c));
    }
}

}  // namespace korvel
