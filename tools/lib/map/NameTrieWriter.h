// Writes the compact name trie that NameTrie reads: one node per character
// of the names (digits, letters without case, '/', '-', '.', '_'), children
// written before their parents, and for a node that ends a name, the name's
// data bytes. Archives and the postal codes of maps use it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "map/ByteBuffer.h"

namespace korvel::mapwriter {

class NameTrieWriter {
public:
    // False with a message for an empty name, a character outside the
    // alphabet or a name given twice (case does not count).
    bool add(std::string_view name, std::vector<uint8_t> data, std::string& error);
    // Writes every node into `out`; answers the root's position.
    uint32_t write(ByteBuffer& out) const;
    uint32_t longestName() const { return longestName_; }

private:
    struct Node {
        std::map<char, std::unique_ptr<Node>> children;
        bool endsName = false;
        std::vector<uint8_t> data;
    };
    static uint32_t writeNode(const Node& node, ByteBuffer& out);

    Node root_;
    uint32_t longestName_ = 0;
};

}  // namespace korvel::mapwriter
