#include "core/containers/StringTree.h"

namespace korvel {

StringTreeNode* StringTree::find(StringTreeNode* root, std::string_view text) {
    StringTreeNode* node = root;
    while (node) {
        // string_view compares its characters as unsigned bytes.
        int order = text.compare(node->key);
        if (order == 0) {
            return node;
        }
        node = order > 0 ? node->greater : node->smaller;
    }
    return nullptr;
}

}  // namespace korvel
