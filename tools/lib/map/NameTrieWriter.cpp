/*
 * Collects names in a character tree in memory and writes it out from the leaves up. add() folds
 * ASCII capitals and makes one node per character, so names with a common beginning share nodes.
 * write() emits each node as one or two bit masks, the distances back to its children and, where a
 * name ends, the data of that name.
 */
#include "map/NameTrieWriter.h"

#include <algorithm>

#include "datafile/NameTrie.h"

namespace korvel::mapwriter {
namespace {

// Mask and bit of a character, in the reader's child order.
bool childSlot(char c, int& mask, unsigned& bit) {
    // Expects a letter already in lower case. '7' gives mask 1, bit 9 and 'c' gives mask 2, bit 2;
    // characters use bits 2 to 15 of mask 1, never bits 0 and 1.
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

}  // namespace

bool NameTrieWriter::add(std::string_view name, std::vector<uint8_t> data, std::string& error) {
    if (name.empty()) {
        error = "empty entry name";
        return false;
    }
    Node* node = &root_;
    for (char c : name) {
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        int mask = 0;
        unsigned bit = 0;
        if (!childSlot(lower, mask, bit)) {
            error = "entry name with a character outside digits, letters, '/', '-', '.', '_': " + std::string(name);
            return false;
        }
        auto& child = node->children[lower];
        if (!child) child = std::make_unique<Node>();
        node = child.get();
    }
    // A node made as part of a longer name is no duplicate: "ab" may follow "abc".
    if (node->endsName) {
        error = "two entries of the same name (case does not count): " + std::string(name);
        return false;
    }
    node->endsName = true;
    node->data = std::move(data);
    longestName_ = std::max<uint32_t>(longestName_, static_cast<uint32_t>(name.size()));
    return true;
}

uint32_t NameTrieWriter::write(ByteBuffer& out) const {
    return writeNode(root_, out);
}

// Writes the children first, so that every child lies before its parent,
// and answers the node's own position.
uint32_t NameTrieWriter::writeNode(const Node& node, ByteBuffer& out) {
    struct Child {
        int mask;
        unsigned bit;
        uint32_t position;
    };
    std::vector<Child> children;
    for (const auto& [c, child] : node.children) {
        int mask = 0;
        unsigned bit = 0;
        // The result can be ignored, since add() lets in only characters that have a slot.
        childSlot(c, mask, bit);
        children.push_back({mask, bit, writeNode(*child, out)});
    }
    // Distances go in bit order: the first mask's bits, then the letters.
    std::sort(children.begin(), children.end(),
              [](const Child& a, const Child& b) { return a.mask != b.mask ? a.mask < b.mask : a.bit < b.bit; });
    uint32_t mask1 = node.endsName ? NameTrie::kEndsName : 0;
    uint32_t mask2 = 0;
    for (const Child& c : children) (c.mask == 1 ? mask1 : mask2) |= 1u << c.bit;
    // The second mask is written only when there are letters, and this flag announces it.
    if (mask2 != 0) mask1 |= NameTrie::kHasMask2;
    const uint32_t position = out.size();
    out.mbUint32(mask1);
    if (mask2 != 0) out.mbUint32(mask2);
    // Children already lie in the buffer, so the distance is positive: a child at 40 under a node
    // at 52 gives 12.
    for (const Child& c : children) out.mbUint32(position - c.position);
    if (node.endsName) out.append(node.data);
    return position;
}

}  // namespace korvel::mapwriter
