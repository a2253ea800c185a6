/*
 * Covers DynArray and the lists related to it, holding plain values, raw pointers and owned
 * objects. An array starts with a given capacity, grows by a fixed step and keeps its end position
 * equal to its count; a search that finds nothing answers that position. Sorting by keys goes
 * through a comparator handed over to the array. The lists of owned objects differ in what clear
 * leaves behind.
 */
#include "core/containers/DynArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

std::vector<int> contents(const DynArray<int>& array) {
    return std::vector<int>(array.begin(), array.end());
}

TEST(DynArray, GrowsByItsStep) {
    DynArray<int> array(2, 3);
    EXPECT_EQ(array.capacity(), 2);
    // The third value does not fit the two slots, so the capacity goes up by the step to 5.
    // Reserving 5 then answers false because nothing has to grow.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(array.add(i * 10), i);
    EXPECT_EQ(array.capacity(), 5);
    EXPECT_FALSE(array.reserve(5));
    EXPECT_TRUE(array.reserve(8));
    EXPECT_EQ(array.capacity(), 8);
    array.reset();
    EXPECT_EQ(array.count(), 0);
    EXPECT_EQ(array.capacity(), 2);

    // With a step of 0 the array cannot grow: add answers -1, insertAt false, and the contents
    // stay as they were.
    DynArray<int> fixed(1, 0);
    EXPECT_EQ(fixed.add(1), 0);
    EXPECT_EQ(fixed.add(2), -1);
    EXPECT_FALSE(fixed.insertAt(3, 0));
    EXPECT_EQ(contents(fixed), std::vector<int>{1});
}

TEST(DynArray, InsertRemoveKeepEndAtCount) {
    DynArray<int> array;
    for (int v : {1, 2, 3}) array.add(v);
    EXPECT_TRUE(array.insertAt(4, 3));  // at count: appends
    EXPECT_TRUE(array.insertAt(0, 0));
    EXPECT_TRUE(array.insertAt(9, 99));
    EXPECT_EQ(contents(array), (std::vector<int>{0, 1, 2, 3, 4, 9}));
    EXPECT_EQ(array.endPos(), array.count());
    array.removeAt(6);  // past the end: nothing
    array.removeAt(-1);
    array.removeAt(2);
    EXPECT_EQ(contents(array), (std::vector<int>{0, 1, 3, 4, 9}));
    EXPECT_EQ(array.endPos(), 5);
    EXPECT_EQ(array.findIf(4), 3);
    EXPECT_EQ(array.findIf(7), array.endPos());
    array.remove(0);
    array.remove(7);
    EXPECT_EQ(contents(array), (std::vector<int>{1, 3, 4, 9}));
}

TEST(DynArray, NewSlotsHoldTheEmptyValue) {
    DynArray<uint16_t> lanes(2, 10, 0xFFFF);
    lanes.add(1);
    ASSERT_TRUE(lanes.reserve(6));
    EXPECT_EQ(lanes.data()[0], 1);
    // These slots lie past the count of 1. Slot 1 was there from the start, the later ones came
    // with growth, and both kinds carry the third constructor argument.
    for (int i = 1; i < 6; ++i) EXPECT_EQ(lanes.data()[i], 0xFFFF);
}

TEST(DynArray, SortsWithThePivotScheme) {
    DynArray<int> array;
    for (int v : {5, -3, 9, 0, 5, 2, -7}) array.add(v);
    array.sort(0, array.count());
    EXPECT_EQ(contents(array), (std::vector<int>{-7, -3, 0, 2, 5, 5, 9}));
    array.sort(0, array.count(), SortOrder::Descending);
    EXPECT_EQ(contents(array), (std::vector<int>{9, 5, 5, 2, 0, -3, -7}));
    // The end is exclusive: only slots 2 to 4, holding 5, 2 and 0, are put in order.
    array.sort(2, 5);
    EXPECT_EQ(contents(array), (std::vector<int>{9, 5, 0, 2, 5, -3, -7}));
    array.sort(3, 99);  // a range past the end is refused
    EXPECT_EQ(contents(array), (std::vector<int>{9, 5, 0, 2, 5, -3, -7}));

    // The comparator answers a - b on 32-bit values: far apart values wrap.
    DynArray<int> wide;
    for (int v : {2000000000, -2000000000}) wide.add(v);
    wide.sort(0, 2);
    EXPECT_EQ(contents(wide), (std::vector<int>{2000000000, -2000000000}));
}

struct Record {
    int key;
    char tag;
};

class ByKey : public DynArrayComparator<Record> {
public:
    int compare(const Record& a, const Record& b) const override { return a.key - b.key; }
};

class NewestFirst : public DynArrayComparator<Record> {
public:
    int compare(const Record& a, const Record& b) const override { return a.key - b.key; }
    // ByRecords uses this one and not compare; with the operands swapped the larger key comes
    // first.
    int compareRecords(const Record* a, const Record* b) const override { return b->key - a->key; }
};

TEST(DynArray, EqualElementsFollowThePartitionOrder) {
    DynArray<Record> records;
    records.setComparator(std::make_unique<ByKey>());
    for (Record r : {Record{2, 'a'}, Record{1, 'b'}, Record{2, 'c'}, Record{1, 'd'}}) records.add(r);
    records.sort(0, records.count());
    std::string tags;
    for (const Record& r : records) tags += r.tag;
    // The sort is not stable: d was added after b but comes out first, while a stays ahead of c. A
    // stable sort would give bdac.
    EXPECT_EQ(tags, "dbac");

    records.setComparator(std::make_unique<NewestFirst>());
    records.sort(0, records.count(), SortOrder::ByRecords);
    EXPECT_EQ(records[0].key, 2);
    EXPECT_EQ(records[3].key, 1);
}

TEST(DynArray, PointerArrays) {
    int values[3] = {};
    PtrArray<int> pointers;
    EXPECT_EQ(pointers.capacity(), 10);
    EXPECT_EQ(pointers.growStep(), 10);
    for (int& v : values) pointers.add(&v);
    // All three values are 0, so only comparing addresses finds slot 2 and removes the right
    // pointer.
    EXPECT_EQ(pointers.findIf(&values[2]), 2);
    pointers.remove(&values[1]);
    EXPECT_EQ(pointers.count(), 2);
    EXPECT_EQ(pointers[1], &values[2]);
    static_assert(sizeof(*pointers.data()) == sizeof(void*));
}

TEST(DynArray, OwnedElements) {
    FixedList texts;
    texts.add(std::make_unique<std::string>("Balzers"));
    texts.add(nullptr);
    // Here clear empties the slots but keeps the count, unlike objects.clear below, which goes
    // back to no elements and the first capacity.
    texts.clear();
    EXPECT_EQ(texts.count(), 2);
    EXPECT_EQ(texts[0], nullptr);

    struct Tracked {
        Tracked(std::vector<int>& log, int id) : log(log), id(id) {}
        virtual ~Tracked() { log.push_back(id); }
        std::vector<int>& log;
        int id;
    };
    // Declared before the objects so that it outlives them, as their destructors write to it. The
    // null entry logs nothing, so four elements leave three ids.
    std::vector<int> destroyed;
    OwnedPtrVector<Tracked> objects(2, 2);
    for (int id = 0; id < 3; ++id) objects.add(std::make_unique<Tracked>(destroyed, id));
    objects.add(nullptr);
    EXPECT_EQ(objects.capacity(), 4);
    objects.clear();
    EXPECT_EQ(destroyed, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(objects.count(), 0);
    EXPECT_EQ(objects.capacity(), 2);
}

}  // namespace
}  // namespace korvel
