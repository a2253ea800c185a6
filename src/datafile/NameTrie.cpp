/*
 * Looks up and enumerates names in a trie that is read in place through the inherited reader,
 * never built in memory. An open call sets the step limit and then loads the header; after that,
 * find walks from the root by child distances, and beginPrefix followed by repeated nextEntry
 * calls walks a subtree with an explicit stack. Lookup and enumeration share one reader position
 * and one error state. A caller may still move the reader between nextEntry calls, because each
 * step seeks to its node again.
 */
#include "datafile/NameTrie.h"

#include "core/io/File.h"

#include <bit>

namespace korvel {

namespace {

constexpr uint32_t kIndexFlagPlainInfo = 1u << 2;
constexpr uint32_t kIndexFlagExtendedInfo = 1u << 3;
// Bits 0 and 1 of the first mask are kHasMask2 and kEndsName, so they must stay out of every child
// count.
constexpr uint32_t kMask1Children = 0xFFFCu;     // bits 2 to 15
constexpr uint32_t kMask2Children = 0x3FFFFFFu;  // bits 0 to 25

// Which mask and bit stand for a character; false outside the alphabet.
bool childBit(char c, int& mask, unsigned& bit) {
    if (c >= '0' && c <= '9') {
        mask = 1;
        bit = 2 + static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'z') {
        mask = 2;
        bit = static_cast<unsigned>(c - 'a');
    } else if (c >= 'A' && c <= 'Z') {
        mask = 2;
        // Both cases share a bit, so lookups ignore case, while an enumeration spells names in
        // lower case.
        bit = static_cast<unsigned>(c - 'A');
    } else {
        mask = 1;
        switch (c) {
            case '/':
                bit = 12;
                break;
            case '-':
                bit = 13;
                break;
            case '.':
                bit = 14;
                break;
            case '_':
                bit = 15;
                break;
            default:
                return false;
        }
    }
    return true;
}

bool hasChild(uint32_t mask1, uint32_t mask2, char c) {
    int mask = 0;
    unsigned bit = 0;
    return childBit(c, mask, bit) && ((mask == 1 ? mask1 : mask2) & (1u << bit)) != 0;
}

}  // namespace

bool NameTrie::loadIndex(uint32_t position) {
    seek(position);
    rootOffset_ = readUint32();
    maxNameLength_ = readMbUint32();
    indexFlags_ = readMbUint32();
    option0_ = (indexFlags_ & 1u) != 0;
    option1_ = (indexFlags_ & 2u) != 0;
    // The info begins right after the flags, so its place is taken before anything else moves the
    // reader; 0 means the index has none.
    infoOffset_ = (indexFlags_ & (kIndexFlagPlainInfo | kIndexFlagExtendedInfo)) != 0 ? tell() : 0;
    if (failed()) return false;
    // Every character of a name needs a node of at least one byte.
    if (maxNameLength_ > stepLimit_) {
        fail("name trie: longest name length " + std::to_string(maxNameLength_) + " exceeds the index");
        return false;
    }
    depth_ = -1;
    stack_.clear();
    // One frame for the start node and one for each character. Reserving only after the check
    // above keeps a damaged length from asking for more than the source could hold.
    stack_.reserve(maxNameLength_ + 1);
    name_.clear();
    name_.reserve(maxNameLength_ + 1);
    return true;
}

bool NameTrie::openOnMemory(const void* block, std::size_t length) {
    initOnMemory(block, length);
    onFile_ = false;
    // Must be set before loadIndex, which checks the longest name against it; nextEntry later
    // derives its step bound from it.
    stepLimit_ = length;
    return loadIndex(4);
}

bool NameTrie::openOnFile(File* file, int ownerId, uint32_t sectionOffset) {
    uint64_t size = file != nullptr ? file->size() : 0;
    stepLimit_ = size > sectionOffset ? size - sectionOffset : 0;
    reopen(file, ownerId, sectionOffset);
    onFile_ = true;
    return loadIndex(0);
}

// Leaves the reader at the first child distance, where child and skipDistances expect it. Without
// kHasMask2 the second mask stays 0.
NameTrie::Masks NameTrie::readMasks(uint32_t node) {
    seek(node);
    Masks m;
    m.mask1 = readMbUint32();
    if (m.mask1 & kHasMask2) m.mask2 = readMbUint32();
    return m;
}

void NameTrie::skipDistances(const Masks& masks) {
    int count = std::popcount(masks.mask1 & kMask1Children) + std::popcount(masks.mask2 & kMask2Children);
    for (int i = 0; i < count && !failed(); ++i) readMbUint32();
}

bool NameTrie::child(uint32_t node, const Masks& masks, char c, uint32_t& childNode) {
    int mask = 0;
    unsigned bit = 0;
    if (!hasChild(masks.mask1, masks.mask2, c)) return false;
    childBit(c, mask, bit);
    int before = 0;
    if (mask == 1) {
        // Distances are stored in bit order, first mask before second, so the set bits below this
        // one tell how many to pass over. For '5' (bit 7) these are the children '0' to '4'; a
        // letter also passes every child of the first mask.
        before = std::popcount(masks.mask1 & kMask1Children & ((1u << bit) - 1));
    } else {
        before = std::popcount(masks.mask1 & kMask1Children) +
                 std::popcount(masks.mask2 & kMask2Children & ((1u << bit) - 1));
    }
    for (int i = 0; i < before; ++i) readMbUint32();
    const uint32_t distance = readMbUint32();
    if (failed()) return false;
    // A child lies before its parent: this also keeps every walk finite.
    if (distance == 0 || distance > node) {
        fail("name trie: child distance " + std::to_string(distance) + " at node " + std::to_string(node));
        return false;
    }
    // Node 100 with distance 30 leads to node 70. The check above rules out a distance of 0, which
    // would loop, and one above 100, which would wrap.
    childNode = node - distance;
    return true;
}

bool NameTrie::find(std::string_view name) {
    if (name.empty()) return false;
    uint32_t node = rootOffset_;
    for (char c : name) {
        Masks masks = readMasks(node);
        uint32_t next = 0;
        if (failed() || !child(node, masks, c, next)) return false;
        node = next;
    }
    // Back to the node's first byte, since child left the reader among the parent's distances;
    // findEntry and beginPrefix take the node from tell().
    seek(node);
    return !failed();
}

bool NameTrie::findEntry(std::string_view name) {
    if (!find(name)) return false;
    Masks masks = readMasks(tell());
    if ((masks.mask1 & kEndsName) == 0) return false;
    skipDistances(masks);
    return !failed();
}

bool NameTrie::beginPrefix(std::string_view prefix) {
    // Ending the old enumeration first means that after a refused prefix nextEntry answers 0
    // instead of carrying on with earlier names.
    endEnumeration();
    if (prefix.size() > maxNameLength_) return false;
    uint32_t node = rootOffset_;
    if (!prefix.empty()) {
        if (!find(prefix)) return false;
        node = tell();
    }
    stack_.push_back({node, -1});
    depth_ = 0;
    name_.assign(prefix);
    prefixLength_ = prefix.size();
    steps_ = 0;
    return true;
}

uint32_t NameTrie::nextEntry() {
    while (depth_ >= 0) {
        // A node is pushed, looked at and popped a few times per byte it takes
        // at most: a trie whose children are shared cannot make this endless.
        if (++steps_ > 4 * stepLimit_ + 4) {
            fail("name trie: enumeration does not end");
            break;
        }
        Frame& top = stack_.back();
        const uint32_t node = top.node;
        Masks masks = readMasks(node);
        if (failed()) break;
        if (top.next < 0) {
            // Marks the node as looked at before returning its name, so the next call goes on with
            // its children. This is what puts a name before the longer ones it begins.
            top.next = 0;
            if (masks.mask1 & kEndsName) {
                skipDistances(masks);
                if (failed()) break;
                return tell();
            }
        }
        bool pushed = false;
        while (top.next < static_cast<int>(kEnumerationOrder.size())) {
            const char c = kEnumerationOrder[static_cast<std::size_t>(top.next++)];
            if (!hasChild(masks.mask1, masks.mask2, c)) continue;
            uint32_t childNode = 0;
            // child reads from the current position, so the masks are read again to stand just
            // behind them.
            Masks again = readMasks(node);
            if (!child(node, again, c, childNode)) {
                if (failed()) break;
                continue;
            }
            if (name_.size() >= maxNameLength_) {
                fail("name trie: a name is longer than the longest name length");
                break;
            }
            name_.push_back(c);
            stack_.push_back({childNode, -1});
            ++depth_;
            pushed = true;
            break;
        }
        // The breaks above leave only the character loop; a failure has to be caught here, before
        // the node is popped as if finished.
        if (failed()) break;
        if (!pushed) {
            stack_.pop_back();
            --depth_;
            // The start node added no character. With prefix "ab", popping the node of "abc"
            // removes the 'c', while popping the start node leaves "ab" whole.
            if (name_.size() > prefixLength_) name_.pop_back();
        }
    }
    // A normal end and a failure both answer 0; failed() tells them apart.
    endEnumeration();
    return 0;
}

void NameTrie::endEnumeration() {
    stack_.clear();
    depth_ = -1;
}

void NameTrie::reset() {
    endEnumeration();
    name_.clear();
    detach();
}

}  // namespace korvel
