/*
 * Tests a map from strings to values, kept as a tree that branches on single bits of the key.
 * Hand-made cases fix the bit numbering, the links and the answers for present, missing and empty
 * keys. A long seeded run of inserts and removals is then compared with std::map.
 */
#include "core/containers/PatriciaMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace korvel {
namespace {

using Map = PatriciaMap<int>;

// With under left null the keys of the whole map come back; with a node, those collected from that
// node down.
std::vector<std::string> collectedKeys(Map& map, Map::Node* under = nullptr) {
    PtrArray<Map::Node> nodes;
    map.collect(nodes, under);
    std::vector<std::string> keys;
    for (Map::Node* node : nodes) keys.push_back(node->key);
    return keys;
}

TEST(PatriciaMap, CritBitOrder) {
    Map map;
    EXPECT_TRUE(collectedKeys(map).empty());
    Map::Node* a = map.insert("a", 1);
    Map::Node* b = map.insert("b", 2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->bit, 0);  // "a" differs from the empty key at bit 0
    EXPECT_EQ(b->bit, 1);  // "b" differs from it at bit 1
    // "a" is 0x61 and "b" is 0x62, so "b" has bit 0 clear and hangs from link 0 of a, which tests
    // that bit.
    EXPECT_EQ(a->links[0], b);
    EXPECT_EQ(collectedKeys(map), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(collectedKeys(map, b), (std::vector<std::string>{"b"}));
}

TEST(PatriciaMap, FindGetValueAndRemove) {
    Map map;
    map.insert("Vaduz", 1);
    map.insert("Vad", 2);
    map.insert("Schaan", 3);
    EXPECT_EQ(map.insert("Vaduz", 9), nullptr);  // present: nothing added
    EXPECT_EQ(map.insert("", 9), nullptr);       // the header's key
    EXPECT_EQ(map.getValue("Vaduz"), 1);
    EXPECT_EQ(map.getValue("Vad"), 2);
    // A missing key reads as 0, even when it is a prefix of stored keys, so a stored 0 can be told
    // from absence through find but not here.
    EXPECT_EQ(map.getValue("Va"), 0);
    EXPECT_EQ(map.find("Vaduz2"), nullptr);
    EXPECT_EQ(map.find(""), nullptr);

    EXPECT_TRUE(map.remove("Vad"));
    EXPECT_FALSE(map.remove("Vad"));
    EXPECT_EQ(map.find("Vad"), nullptr);
    EXPECT_EQ(map.getValue("Vaduz"), 1);
    EXPECT_EQ(map.getValue("Schaan"), 3);
    EXPECT_TRUE(map.remove("Vaduz"));
    EXPECT_TRUE(map.remove("Schaan"));
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(map.remove(""));
    EXPECT_NE(map.insert("again", 4), nullptr);
}

// Random inserts and removals checked against an ordinary map; every node
// reached downward tests a later bit than its parent.
TEST(PatriciaMap, AgreesWithOrdinaryMap) {
    // The fixed seed makes a failing run repeat exactly.
    std::mt19937 random(7);
    std::map<std::string, int> reference;
    Map map;
    auto randomKey = [&] {
        std::string key;
        // One to six letters out of four give many repeated keys and shared prefixes, so removals
        // often hit.
        for (int n = 1 + int(random() % 6); n > 0; --n) key += char('a' + random() % 4);
        if (random() % 10 == 0) key += "\xC3\xA9";
        return key;
    };
    for (int step = 0; step < 4000; ++step) {
        std::string key = randomKey();
        if (random() % 3 == 0) {
            // erase returns 1 when the key was there, so hits and misses are both compared.
            EXPECT_EQ(map.remove(key), reference.erase(key) == 1) << key;
        } else if (!map.find(key)) {
            ASSERT_NE(map.insert(key, step), nullptr);
            reference[key] = step;
        }
    }
    for (const auto& [key, value] : reference) {
        ASSERT_NE(map.find(key), nullptr) << key;
        EXPECT_EQ(map.getValue(key), value);
    }
    PtrArray<Map::Node> nodes;
    map.collect(nodes);
    EXPECT_EQ(size_t(nodes.count()), reference.size());
    for (Map::Node* node : nodes) {
        for (Map::Node* child : node->links) {
            // A link whose target tests no later bit leads back up the tree, so just the downward
            // links are followed here.
            if (child->bit > node->bit) {
                EXPECT_TRUE(std::find(nodes.begin(), nodes.end(), child) != nodes.end());
            }
        }
    }
    for (const auto& entry : reference) EXPECT_TRUE(map.remove(entry.first));
    EXPECT_TRUE(map.empty());
}

}  // namespace
}  // namespace korvel
