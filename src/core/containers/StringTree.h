#pragma once
// Lookup in a binary search tree of text keys in byte order (unsigned bytes).
// The map-style code creates and links the nodes; a node type with data of
// its own derives from StringTreeNode.

#include <cstdint>
#include <string_view>

namespace korvel {

struct StringTreeNode {
    uint32_t flags = 0;
    std::string_view key;  // the text of the node's key record
    StringTreeNode* greater = nullptr;
    StringTreeNode* smaller = nullptr;
    StringTreeNode* parent = nullptr;
};

class StringTree {
public:
    // The node whose key equals the text, or null.
    static StringTreeNode* find(StringTreeNode* root, std::string_view text);
};

}  // namespace korvel
