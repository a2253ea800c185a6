// The compact name trie that indexes archive entries and the search names of
// a map: each node has child bits for the characters of names (digits,
// letters of either case, '/', '-', '.', '_'), the distances back to its
// children, and for a node that ends a name, that name's data.
#pragma once

#include "datafile/MapReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class NameTrie : public MapReader {
public:
    static constexpr uint32_t kHasMask2 = 1u << 0;
    static constexpr uint32_t kEndsName = 1u << 1;
    // The order in which an enumeration tries the characters at each position.
    static constexpr std::string_view kEnumerationOrder = "0123456789abcdefghijklmnopqrstuvwxyz/_-.";

    NameTrie() = default;
    ~NameTrie() override = default;

    // Reads the root offset, the longest name length and the flags at the
    // position; false when they are malformed.
    bool loadIndex(uint32_t position);
    // Places the reader on an in-memory index whose header starts at 4.
    bool openOnMemory(const void* block, std::size_t length);
    // Places the reader on a file section through the page cache.
    bool openOnFile(File* file, int ownerId, uint32_t sectionOffset);

    // Walks to the name's node; the reader then stands at its first byte.
    // An empty name, or one with a character outside the alphabet, is not found.
    bool find(std::string_view name);
    // find, and true only when the node ends a name; the reader then stands
    // at the node's data.
    bool findEntry(std::string_view name);

    // Depth-first enumeration of the names beginning with the prefix (all
    // names for an empty prefix): a name comes before the longer names it
    // begins, and characters are tried in kEnumerationOrder.
    bool beginPrefix(std::string_view prefix);
    // Position of the next name's data, 0 when the enumeration is over; the
    // name itself is name().
    uint32_t nextEntry();
    const std::string& name() const { return name_; }
    void reset();

    uint32_t rootOffset() const { return rootOffset_; }
    uint32_t maxNameLength() const { return maxNameLength_; }
    uint32_t indexFlags() const { return indexFlags_; }
    uint32_t infoOffset() const { return infoOffset_; }
    bool option0() const { return option0_; }
    bool option1() const { return option1_; }
    bool onFile() const { return onFile_; }

private:
    struct Frame {
        uint32_t node;
        int next;  // index into kEnumerationOrder; -1 before the node itself was looked at
    };
    struct Masks {
        uint32_t mask1 = 0;
        uint32_t mask2 = 0;
    };

    Masks readMasks(uint32_t node);
    // The child of `node` for character c; false when there is none or the
    // distance is malformed. The reader must stand just after the masks.
    bool child(uint32_t node, const Masks& masks, char c, uint32_t& childNode);
    void skipDistances(const Masks& masks);
    void endEnumeration();

    uint32_t rootOffset_ = 0;
    int depth_ = -1;
    std::vector<Frame> stack_;
    std::string name_;
    std::size_t prefixLength_ = 0;
    uint64_t steps_ = 0;
    uint64_t stepLimit_ = 0;
    uint32_t maxNameLength_ = 0;
    bool option0_ = false;
    bool option1_ = false;
    bool onFile_ = false;
    uint32_t infoOffset_ = 0;
    uint32_t indexFlags_ = 0;
};

}  // namespace korvel
