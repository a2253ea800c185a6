/*
 * Builds a complete archive image in memory. Entry names go into a trie together with the place of
 * their bytes, then header, information block, trie and entry bytes are laid into one buffer.
 * Offsets and sizes not yet known are written as zeros and patched once the data is in place. The
 * checksum has to come last because it covers the patched fields. The output and the layout are
 * assigned only after the last check, so a failed build leaves both untouched.
 */
#include "archive/ZbiWriter.h"

#include "datafile/ArchiveInfo.h"
#include "datafile/ZbiArchive.h"
#include "map/ByteBuffer.h"
#include "map/NameTrieWriter.h"

#include <zlib.h>

namespace korvel::tools {

namespace {

using mapwriter::ByteBuffer;

constexpr std::size_t kMaxInfoText = 199;
constexpr uint32_t kIndexTail = 20;  // the reader reads the index and 20 bytes more

// The texts are stored with a terminator, so a zero byte inside one would end it early for a
// reader. The message quotes at most the first 20 bytes.
bool checkText(const std::string& text, std::string& error) {
    if (text.size() > kMaxInfoText || text.find('\0') != std::string::npos) {
        error = "information text longer than 199 bytes or holding a zero byte: " + text.substr(0, 20);
        return false;
    }
    return true;
}

}  // namespace

// Two separate CRCs are added modulo 2^32; this is not one CRC over the joined ranges. The 5 bytes
// left out are the four of the checksum and the information version after it: with checksumOffset
// 20, bytes 0 to 19 and 25 onwards count. The buffer must reach at least checksumOffset + 5, or
// the length wraps around.
uint32_t zbiChecksum(const std::vector<uint8_t>& bytes, uint32_t checksumOffset) {
    uLong first = crc32(crc32(0L, Z_NULL, 0), bytes.data(), checksumOffset);
    uLong second = crc32(crc32(0L, Z_NULL, 0), bytes.data() + checksumOffset + 5,
                         static_cast<uInt>(bytes.size() - checksumOffset - 5));
    return static_cast<uint32_t>(first + second);
}

bool buildZbi(const std::vector<ZbiEntrySpec>& entries, const ZbiInfoSpec& spec, std::vector<uint8_t>& out,
              std::string& error, ZbiLayout* layout) {
    // The name trie, with each entry's place in the data area.
    mapwriter::NameTrieWriter trie;
    // Kept in 64 bits so that the sum cannot wrap at 4 GiB. The casts below may cut a value for
    // oversized input, but the size check further down then rejects the archive.
    uint64_t dataSize = 0;
    for (const ZbiEntrySpec& e : entries) {
        ByteBuffer place;
        // Places are relative to the data base, so the trie can be filled before that base is
        // known. Entries of 10 and 5 bytes get the places 0, 10 and 10, 5.
        place.mbUint32(static_cast<uint32_t>(dataSize));
        place.mbUint32(static_cast<uint32_t>(e.bytes.size()));
        if (!trie.add(e.name, place.take(), error)) return false;
        dataSize += e.bytes.size();
    }
    const uint32_t maxNameLength = trie.longestName();
    for (const std::string& t : spec.texts) {
        if (!checkText(t, error)) return false;
    }
    for (const std::string& t : spec.extraTexts) {
        if (!checkText(t, error)) return false;
    }
    for (const auto& [key, value] : spec.pairs) {
        if (!checkText(key, error) || !checkText(value, error)) return false;
    }

    // The mask keeps the trie options out of the higher bits, where the kind of information block
    // is flagged.
    const uint32_t flags =
        (spec.trieOptions & 3u) | (spec.extended ? ZbiArchive::kFlagExtendedInfo : ZbiArchive::kFlagPlainInfo);
    ByteBuffer b;
    b.u32(0);  // data base, patched below
    b.u32(0);  // root offset, patched below
    b.mbUint32(maxNameLength);
    b.mbUint32(flags);
    const uint32_t infoOffset = b.size();

    // A copy of the values being written, from which the signature is taken; its fields, pairs and
    // pairs length must be filled before signature() is called.
    ArchiveInfo info;
    info.infoOffset = infoOffset;
    info.headerWord = spec.headerWord;
    info.infoVersion = spec.infoVersion;
    info.versionMajor = spec.versionMajor;
    info.versionMinor = spec.versionMinor;
    info.texts.assign(spec.texts.begin(), spec.texts.end());
    info.variant = spec.variant;
    info.extraWord = spec.extraWord;

    b.u32(spec.headerWord);
    const uint32_t archiveSizeOffset = b.size();
    b.u32(0);  // archive size, patched below
    const uint32_t checksumOffset = b.size();
    b.u32(0);  // checksum, patched last
    const uint32_t infoVersionOffset = b.size();
    b.u8(spec.infoVersion);
    b.mbUint16(spec.versionMajor);
    b.mbUint16(spec.versionMinor);
    for (size_t i = 0; i < ArchiveInfo::kBaseTextCount; ++i) b.terminatedText(spec.texts[i]);
    // The version decides which fields follow. From 4 on the extra texts are checked but not
    // written; below 4 the variant, extra word and pairs are left out.
    if (spec.infoVersion >= 4) {
        ByteBuffer pairs;
        for (const auto& [key, value] : spec.pairs) {
            pairs.terminatedText(key);
            pairs.terminatedText(value);
            info.addPair(key, value);
        }
        // Counts the four bytes of the length field itself, so a block without pairs stores 4.
        info.pairsLength = 4 + pairs.size();
        b.u8(spec.variant);
        b.terminatedText(spec.texts[3]);
        b.u32(spec.extraWord);
        b.terminatedText(info.signature().value_or(std::string()));
        b.u32(info.pairsLength);
        b.append(pairs.bytes());
    } else if (spec.extended) {
        for (const std::string& t : spec.extraTexts) b.terminatedText(t);
    }
    const uint32_t rootOffset = trie.write(b);
    const uint32_t dataBase = b.size();
    // Tested before the entries are appended, so an oversized archive is refused without copying
    // its data.
    if (dataSize + dataBase + kIndexTail > kZbiMaxArchiveBytes) {
        error = "the entries hold more than an archive can (" + std::to_string(kZbiMaxArchiveBytes) + " bytes)";
        return false;
    }
    for (const ZbiEntrySpec& e : entries) b.append(e.bytes);
    // Fills the data area up to the tail the reader expects: 5 bytes of entries get 15 zeros, an
    // archive without entries gets 20.
    if (b.size() < dataBase + kIndexTail) b.zeros(dataBase + kIndexTail - b.size());
    b.patchU32(0, dataBase);
    b.patchU32(4, rootOffset);
    // The size includes the padding and must be in place before the checksum is computed.
    b.patchU32(archiveSizeOffset, b.size());
    out = b.take();
    const uint32_t checksum = zbiChecksum(out, checksumOffset);
    // Lowest byte first: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i) out[checksumOffset + i] = static_cast<uint8_t>(checksum >> (8 * i));
    if (layout != nullptr) *layout = {dataBase, rootOffset, infoOffset, checksumOffset, infoVersionOffset};
    return true;
}

}  // namespace korvel::tools
