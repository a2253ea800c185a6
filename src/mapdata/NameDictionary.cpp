/*
 * Turns a word token into text through a table of 32-bit entries that follows a 12-byte header. A
 * nonzero entry is the section offset of a zero-terminated word, while a zero entry makes the
 * token itself the character. The constructor checks that the table fits, and expand() refuses to
 * work otherwise. The caller carries `raw` from one token to the next, which keeps a word from
 * being separated from a preceding raw byte.
 */
#include "mapdata/NameDictionary.h"

namespace korvel {

namespace {
constexpr uint32_t kTableStart = 12;
}

NameDictionary::NameDictionary(File* file, int fileId, uint32_t sectionOffset, uint32_t sectionLength)
    : file_(file), fileId_(fileId), offset_(sectionOffset), length_(sectionLength) {
    if (sectionLength < kTableStart) return;
    MapReader reader(file, fileId, sectionOffset);
    const uint32_t words = reader.readUint32();
    const uint32_t extraTokens = reader.readUint32();
    longestName_ = reader.readUint32();
    // Added in 64 bits, so two large counts cannot wrap to a small sum and pass the size check.
    tokenCount_ = uint64_t{words} + extraTokens;
    valid_ = !reader.failed() && tokenCount_ * 4 <= sectionLength - kTableStart;
}

int NameDictionary::expand(uint32_t token, std::string& out, bool& raw, bool noSpace) {
    if (!valid_ || token >= tokenCount_) return -1;
    MapReader reader(file_, fileId_, offset_);
    reader.seek(kTableStart + 4 * token);
    const uint32_t entry = reader.readUint32();
    if (reader.failed()) return -1;
    if (entry == 0) {
        out.push_back(static_cast<char>(token));
        raw = true;
        return 1;
    }
    if (entry >= length_) return -1;
    const size_t before = out.size();
    if (!raw && !noSpace) out.push_back(' ');
    reader.seek(entry);
    for (uint32_t i = 0, left = length_ - entry;; ++i) {
        // The terminator counts towards the limit, so the longest accepted word has 1023 bytes.
        // Failing also takes back the blank.
        if (i == left || i == kMaxWordLength) {
            out.resize(before);
            return -1;
        }
        const uint8_t c = reader.readByte();
        if (reader.failed()) {
            out.resize(before);
            return -1;
        }
        if (c == 0) break;
        out.push_back(static_cast<char>(c));
    }
    raw = false;
    return static_cast<int>(out.size() - before);
}

}  // namespace korvel
