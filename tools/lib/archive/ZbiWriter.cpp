#include "archive/ZbiWriter.h"

#include "datafile/ArchiveInfo.h"
#include "datafile/NameTrie.h"
#include "datafile/ZbiArchive.h"
#include "map/ByteBuffer.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <memory>

namespace korvel::tools {

namespace {

using mapwriter::ByteBuffer;

constexpr std::size_t kMaxInfoText = 199;
constexpr uint32_t kIndexTail = 20;  // the reader reads the index and 20 bytes more

struct TrieNode {
    std::map<char, std::unique_ptr<TrieNode>> children;
    bool endsName = false;
    uint32_t entryOffset = 0;
    uint32_t entrySize = 0;
};

// Mask and bit of a character, in the reader's child order.
bool childSlot(char c, int& mask, unsigned& bit) {
    if (c >= '0' && c <= '9') {
        mask = 1;
        bit = 2 + static_cast<unsigned>(c - '0');
        return true;
    }
    if (c >= 'a' && c <= 'z') {
        mask = 2;
        bit = static_cast<unsigned>(c - 'a');
        return true;
    }
    mask = 1;
    switch (c) {
        case '/':
            bit = 12;
            return true;
        case '-':
            bit = 13;
            return true;
        case '.':
            bit = 14;
            return true;
        case '_':
            bit = 15;
            return true;
        default:
            return false;
    }
}

// Writes the children first, so that every child lies before its parent,
// and answers the node's own position.
uint32_t writeNode(const TrieNode& node, ByteBuffer& out) {
    struct Child {
        int mask;
        unsigned bit;
        uint32_t position;
    };
    std::vector<Child> children;
    for (const auto& [c, child] : node.children) {
        int mask = 0;
        unsigned bit = 0;
        childSlot(c, mask, bit);
        children.push_back({mask, bit, writeNode(*child, out)});
    }
    // Distances go in bit order: the first mask's bits, then the letters.
    std::sort(children.begin(), children.end(),
              [](const Child& a, const Child& b) { return a.mask != b.mask ? a.mask < b.mask : a.bit < b.bit; });
    uint32_t mask1 = node.endsName ? NameTrie::kEndsName : 0;
    uint32_t mask2 = 0;
    for (const Child& c : children) (c.mask == 1 ? mask1 : mask2) |= 1u << c.bit;
    if (mask2 != 0) mask1 |= NameTrie::kHasMask2;
    const uint32_t position = out.size();
    out.mbUint32(mask1);
    if (mask2 != 0) out.mbUint32(mask2);
    for (const Child& c : children) out.mbUint32(position - c.position);
    if (node.endsName) {
        out.mbUint32(node.entryOffset);
        out.mbUint32(node.entrySize);
    }
    return position;
}

bool checkText(const std::string& text, std::string& error) {
    if (text.size() > kMaxInfoText || text.find('\0') != std::string::npos) {
        error = "information text longer than 199 bytes or holding a zero byte: " + text.substr(0, 20);
        return false;
    }
    return true;
}

}  // namespace

uint32_t zbiChecksum(const std::vector<uint8_t>& bytes, uint32_t checksumOffset) {
    uLong first = crc32(crc32(0L, Z_NULL, 0), bytes.data(), checksumOffset);
    uLong second = crc32(crc32(0L, Z_NULL, 0), bytes.data() + checksumOffset + 5,
                         static_cast<uInt>(bytes.size() - checksumOffset - 5));
    return static_cast<uint32_t>(first + second);
}

bool buildZbi(const std::vector<ZbiEntrySpec>& entries, const ZbiInfoSpec& spec, std::vector<uint8_t>& out,
              std::string& error, ZbiLayout* layout) {
    // The name trie, with each entry's place in the data area.
    TrieNode root;
    uint32_t maxNameLength = 0;
    uint64_t dataSize = 0;
    for (const ZbiEntrySpec& e : entries) {
        if (e.name.empty()) {
            error = "empty entry name";
            return false;
        }
        TrieNode* node = &root;
        for (char c : e.name) {
            char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            int mask = 0;
            unsigned bit = 0;
            if (!childSlot(lower, mask, bit)) {
                error = "entry name with a character outside digits, letters, '/', '-', '.', '_': " + e.name;
                return false;
            }
            auto& child = node->children[lower];
            if (!child) child = std::make_unique<TrieNode>();
            node = child.get();
        }
        if (node->endsName) {
            error = "two entries of the same name (case does not count): " + e.name;
            return false;
        }
        node->endsName = true;
        node->entryOffset = static_cast<uint32_t>(dataSize);
        node->entrySize = static_cast<uint32_t>(e.bytes.size());
        dataSize += e.bytes.size();
        maxNameLength = std::max<uint32_t>(maxNameLength, static_cast<uint32_t>(e.name.size()));
    }
    for (const std::string& t : spec.texts) {
        if (!checkText(t, error)) return false;
    }
    for (const std::string& t : spec.extraTexts) {
        if (!checkText(t, error)) return false;
    }
    for (const auto& [key, value] : spec.pairs) {
        if (!checkText(key, error) || !checkText(value, error)) return false;
    }

    const uint32_t flags =
        (spec.trieOptions & 3u) | (spec.extended ? ZbiArchive::kFlagExtendedInfo : ZbiArchive::kFlagPlainInfo);
    ByteBuffer b;
    b.u32(0);  // data base, patched below
    b.u32(0);  // root offset, patched below
    b.mbUint32(maxNameLength);
    b.mbUint32(flags);
    const uint32_t infoOffset = b.size();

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
    for (size_t i = 0; i < ArchiveInfo::kBaseTextCount; ++i) b.text0(spec.texts[i]);
    if (spec.infoVersion >= 4) {
        ByteBuffer pairs;
        for (const auto& [key, value] : spec.pairs) {
            pairs.text0(key);
            pairs.text0(value);
            info.addPair(key, value);
        }
        info.pairsLength = 4 + pairs.size();
        b.u8(spec.variant);
        b.text0(spec.texts[3]);
        b.u32(spec.extraWord);
        b.text0(info.signature().value_or(std::string()));
        b.u32(info.pairsLength);
        b.append(pairs.bytes());
    } else if (spec.extended) {
        for (const std::string& t : spec.extraTexts) b.text0(t);
    }
    const uint32_t rootOffset = writeNode(root, b);
    const uint32_t dataBase = b.size();
    if (dataSize + dataBase + kIndexTail > kZbiMaxArchiveBytes) {
        error = "the entries hold more than an archive can (" + std::to_string(kZbiMaxArchiveBytes) + " bytes)";
        return false;
    }
    for (const ZbiEntrySpec& e : entries) b.append(e.bytes);
    if (b.size() < dataBase + kIndexTail) b.zeros(dataBase + kIndexTail - b.size());
    b.patchU32(0, dataBase);
    b.patchU32(4, rootOffset);
    b.patchU32(archiveSizeOffset, b.size());
    out = b.take();
    const uint32_t checksum = zbiChecksum(out, checksumOffset);
    for (int i = 0; i < 4; ++i) out[checksumOffset + i] = static_cast<uint8_t>(checksum >> (8 * i));
    if (layout != nullptr) *layout = {dataBase, rootOffset, infoOffset, checksumOffset, infoVersionOffset};
    return true;
}

}  // namespace korvel::tools
