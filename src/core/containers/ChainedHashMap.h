#pragma once
// Hash tables with separate chaining on the prime table. A new node goes to
// the head of its chain without looking for an equal key, so lookups find the
// most recent of equal keys and iteration yields all of them.

#include "core/containers/HashFunctions.h"
#include "core/containers/OpenHashMap.h"

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel {

struct TextBucketHash {
    uint32_t operator()(std::string_view key, uint32_t buckets) const { return hashText(key, buckets); }
};

struct IdBucketHash {
    uint32_t operator()(uint32_t key, uint32_t buckets) const { return hashIdMod(key, buckets); }
};

struct IdPairBucketHash {
    uint32_t operator()(const IdPair& key, uint32_t buckets) const {
        return hashIdPairMod(key.first, key.second, buckets);
    }
};

template <typename Key, typename Value, typename BucketHash>
class ChainedHashMap {
public:
    struct Node {
        Key key;
        Value value;
        Node* next;
    };

    // Position of an iteration; node is null at the end.
    struct Iterator {
        uint32_t bucket = 0;
        Node* node = nullptr;
        bool atEnd() const { return node == nullptr; }
    };

    // The bucket count is the first prime of the table above minimum (the
    // last prime when none is).
    explicit ChainedHashMap(uint64_t minimum) {
        initialPrimeIndex_ = primeIndexAbove(minimum);
        canGrow_ = allocate(initialPrimeIndex_);
    }
    ~ChainedHashMap() { freeNodes(); }
    ChainedHashMap(const ChainedHashMap&) = delete;
    ChainedHashMap& operator=(const ChainedHashMap&) = delete;

    uint32_t count() const { return count_; }
    uint32_t bucketCount() const { return uint32_t(buckets_.size()); }
    uint32_t growThreshold() const { return growThreshold_; }
    bool canGrow() const { return canGrow_; }

    // Adds a node at the head of its chain; InsertedAndGrew when the table
    // grew afterwards, NoRoom when memory ran out.
    InsertResult insert(Key key, Value value) {
        if (buckets_.empty()) {
            return InsertResult::NoRoom;
        }
        Node*& head = buckets_[hash_(key, bucketCount())];
        Node* node = new (std::nothrow) Node{std::move(key), std::move(value), head};
        if (node == nullptr) {
            return InsertResult::NoRoom;
        }
        head = node;
        ++count_;
        if (canGrow_ && count_ > growThreshold_) {
            return grow() ? InsertResult::InsertedAndGrew : InsertResult::Inserted;
        }
        return InsertResult::Inserted;
    }

    template <typename Lookup>
    bool contains(const Lookup& key) const {
        return firstNode(key) != nullptr;
    }

    // The value of the most recently inserted node with the key, or null.
    template <typename Lookup>
    Value* findValue(const Lookup& key) {
        Node* node = firstNode(key);
        return node ? &node->value : nullptr;
    }

    // Unlinks and frees the first node of the key; nothing when absent.
    template <typename Lookup>
    void remove(const Lookup& key) {
        if (buckets_.empty()) return;
        for (Node** link = &buckets_[hash_(key, bucketCount())]; *link; link = &(*link)->next) {
            if ((*link)->key == key) {
                Node* node = *link;
                *link = node->next;
                delete node;
                --count_;
                return;
            }
        }
    }

    // Frees every node and goes back to the initial bucket count.
    void reset() {
        freeNodes();
        buckets_.clear();
        canGrow_ = allocate(initialPrimeIndex_);
    }

    Iterator firstEntry() const { return nextNonEmpty(0); }

    Iterator next(Iterator it) const {
        if (it.node && it.node->next) {
            return {it.bucket, it.node->next};
        }
        return nextNonEmpty(it.bucket + 1);
    }

private:
    template <typename Lookup>
    Node* firstNode(const Lookup& key) const {
        if (buckets_.empty()) return nullptr;
        for (Node* node = buckets_[hash_(key, bucketCount())]; node; node = node->next) {
            if (node->key == key) return node;
        }
        return nullptr;
    }

    Iterator nextNonEmpty(uint32_t bucket) const {
        for (; bucket < buckets_.size(); ++bucket) {
            if (buckets_[bucket]) return {bucket, buckets_[bucket]};
        }
        return {bucket, nullptr};
    }

    static uint32_t thresholdFor(uint32_t buckets) { return uint32_t(uint64_t(buckets) * 4 / 5); }

    bool allocate(int primeIndex) {
        try {
            buckets_.assign(kPrimeTable[size_t(primeIndex)], nullptr);
        } catch (const std::bad_alloc&) {
            return false;
        }
        primeIndex_ = primeIndex;
        growThreshold_ = thresholdFor(bucketCount());
        count_ = 0;
        return true;
    }

    // Moves every node to a bucket array of the next prime, visiting the old
    // buckets in index order and each chain from its head.
    bool grow() {
        if (primeIndex_ >= kLastPrimeIndex) {
            canGrow_ = false;
            return false;
        }
        std::vector<Node*> grown;
        try {
            grown.assign(kPrimeTable[size_t(primeIndex_ + 1)], nullptr);
        } catch (const std::bad_alloc&) {
            canGrow_ = false;
            return false;
        }
        for (Node* node : buckets_) {
            while (node) {
                Node* following = node->next;
                Node*& head = grown[hash_(node->key, uint32_t(grown.size()))];
                node->next = head;
                head = node;
                node = following;
            }
        }
        buckets_.swap(grown);
        ++primeIndex_;
        growThreshold_ = thresholdFor(bucketCount());
        return true;
    }

    void freeNodes() {
        for (Node*& head : buckets_) {
            while (head) {
                Node* following = head->next;
                delete head;
                head = following;
            }
        }
        count_ = 0;
    }

    [[no_unique_address]] BucketHash hash_;
    std::vector<Node*> buckets_;
    uint32_t count_ = 0;
    int primeIndex_ = 0;
    int initialPrimeIndex_ = 0;
    uint32_t growThreshold_ = 0;
    bool canGrow_ = false;
};

// The text-keyed chained map; each node owns a copy of its key text.
template <typename Value = uintptr_t>
class StringMap : public ChainedHashMap<std::string, Value, TextBucketHash> {
public:
    static constexpr uint64_t kDefaultMinimum = 256;
    explicit StringMap(uint64_t minimum = kDefaultMinimum)
        : ChainedHashMap<std::string, Value, TextBucketHash>(minimum) {}
};

}  // namespace korvel
