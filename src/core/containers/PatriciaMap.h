#pragma once
// A crit-bit (Patricia) tree on text keys. Bit b of a key is bit b % 8 of
// byte b / 8, least significant first; bits past the key's end read as 0.
// The header node holds the empty key and is never handed out.

#include "core/containers/DynArray.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

template <typename Value = void*>
class PatriciaMap {
public:
    struct Node {
        int32_t bit;
        std::string key;
        Value value;
        Node* links[2];  // [0] taken when the tested bit is 0, [1] when it is 1
    };

    PatriciaMap() : header_{-1, std::string(), Value(), {&header_, &header_}} {}
    ~PatriciaMap() { destroySubtree(header_.links[1], &header_); }
    PatriciaMap(const PatriciaMap&) = delete;
    PatriciaMap& operator=(const PatriciaMap&) = delete;

    // Adds a key that is not present yet (callers look it up first) with a
    // copy of its text; null for a present key or when memory runs out.
    Node* insert(std::string_view key, Value value) {
        const Node* candidate = search(key);
        int32_t d = firstDifferingBit(key, candidate->key);
        if (d < 0) {
            return nullptr;
        }
        Node* parent = &header_;
        Node* next = header_.links[1];
        while (next->bit > parent->bit && next->bit < d) {
            parent = next;
            next = next->links[bitAt(key, next->bit)];
        }
        Node* node = new (std::nothrow) Node{d, std::string(), std::move(value), {nullptr, nullptr}};
        if (node == nullptr) {
            return nullptr;
        }
        try {
            node->key.assign(key);
        } catch (const std::bad_alloc&) {
            delete node;
            return nullptr;
        }
        int side = bitAt(key, d);
        node->links[side] = node;
        node->links[1 - side] = next;
        parent->links[bitAt(key, parent->bit)] = node;
        return node;
    }

    // The node holding exactly the key, or null.
    Node* find(std::string_view key) {
        Node* candidate = search(key);
        return candidate != &header_ && candidate->key == key ? candidate : nullptr;
    }

    // The value stored with the key, or a default value.
    Value getValue(std::string_view key) {
        Node* node = find(key);
        return node ? node->value : Value();
    }

    // True when the key was removed; its node is freed (not what its value points to).
    bool remove(std::string_view key) {
        Node* grandparent = nullptr;
        Node* parent = &header_;
        Node* target = header_.links[1];
        while (target->bit > parent->bit) {
            grandparent = parent;
            parent = target;
            target = target->links[bitAt(key, target->bit)];
        }
        if (target == &header_ || target->key != key) {
            return false;
        }
        int sideToTarget = bitAt(key, parent->bit);
        if (target != parent) {
            // The parent's key moves into the target; the upward link that
            // led to the parent's key now leads to the target.
            Node* from = &header_;
            Node* to = header_.links[1];
            while (to->bit > from->bit) {
                from = to;
                to = to->links[bitAt(parent->key, to->bit)];
            }
            from->links[bitAt(parent->key, from->bit)] = target;
            target->key.swap(parent->key);
            std::swap(target->value, parent->value);
        }
        grandparent->links[bitAt(key, grandparent->bit)] = parent->links[1 - sideToTarget];
        delete parent;
        return true;
    }

    // Appends every node under node (the whole tree when null), each node
    // before its 0-side and then its 1-side subtree; the header is left out.
    void collect(PtrArray<Node>& out, Node* node = nullptr) {
        std::vector<Node*> pending;
        if (node) {
            pending.push_back(node);
        } else if (header_.links[1]->bit > header_.bit) {
            pending.push_back(header_.links[1]);
        }
        while (!pending.empty()) {
            Node* current = pending.back();
            pending.pop_back();
            out.add(current);
            for (int side : {1, 0}) {
                Node* child = current->links[side];
                if (child->bit > current->bit) pending.push_back(child);
            }
        }
    }

    bool empty() const { return header_.links[1] == &header_; }

private:
    // The bit at index bit of the key; a negative index (the header) reads 1.
    static int bitAt(std::string_view key, int32_t bit) {
        if (bit < 0) return 1;
        size_t byte = size_t(bit) / 8;
        return byte < key.size() ? (uint8_t(key[byte]) >> (bit % 8)) & 1 : 0;
    }

    // The first bit in which the two texts differ, -1 when they are equal.
    static int32_t firstDifferingBit(std::string_view a, std::string_view b) {
        size_t length = std::max(a.size(), b.size());
        for (size_t i = 0; i < length; ++i) {
            uint8_t x = i < a.size() ? uint8_t(a[i]) : 0;
            uint8_t y = i < b.size() ? uint8_t(b[i]) : 0;
            if (x != y) {
                return int32_t(8 * i) + std::countr_zero(unsigned(x ^ y));
            }
        }
        return -1;
    }

    Node* search(std::string_view key) {
        Node* parent = &header_;
        Node* next = header_.links[1];
        while (next->bit > parent->bit) {
            parent = next;
            next = next->links[bitAt(key, next->bit)];
        }
        return next;
    }

    void destroySubtree(Node* node, Node* parent) {
        std::vector<Node*> pending;
        if (node->bit > parent->bit) pending.push_back(node);
        while (!pending.empty()) {
            Node* current = pending.back();
            pending.pop_back();
            for (Node* child : current->links) {
                if (child->bit > current->bit) pending.push_back(child);
            }
            delete current;
        }
    }

    Node header_;
};

}  // namespace korvel
