/*
 * Checks how road attributes are packed into a LinkRecord and read back, under three layouts
 * called sets A, B and C. A RoadAttributeCodec pairs the two sides: its accessor writes fields
 * into a record and its attributes object reads them, so a test writes through one and checks
 * through the other. The sets differ in where fields live and how kinds are coded, and some values
 * sit in an extension block that is created on demand. The last tests cover copying such records
 * and searching a LinkList.
 */
#include <gtest/gtest.h>

#include "mapdata/AttributeAccessor.h"
#include "mapdata/LinkList.h"
#include "mapdata/RoadAttributes.h"

namespace korvel {
namespace {

TEST(RoadAttributes, SetChosenByVersion) {
    struct Case {
        uint16_t major, minor;
        RoadAttributeSet set;
    };
    const Case cases[] = {{2, 3, RoadAttributeSet::A},  {2, 14, RoadAttributeSet::A}, {2, 15, RoadAttributeSet::B},
                          {2, 16, RoadAttributeSet::B}, {2, 17, RoadAttributeSet::C}, {3, 0, RoadAttributeSet::C}};
    for (const Case& c : cases) {
        EXPECT_EQ(roadAttributeSetForVersion(c.major, c.minor), c.set) << c.major << "." << c.minor;
        RoadAttributeCodec codec = RoadAttributeCodec::forVersion(c.major, c.minor);
        EXPECT_EQ(codec.attributes->set(), c.set);
        // The accessor has to refer to the very object the codec holds. Otherwise values could be
        // written in one layout and read in another.
        EXPECT_EQ(codec.accessor->attributes(), codec.attributes.get());
    }
}

// All setters run before the first getter, so two fields that share bits by mistake overwrite each
// other and show up as a wrong value. Checking each field right after its own write would miss
// that.
TEST(RoadAttributes, ValuesRoundTripInEverySet) {
    for (RoadAttributeSet set : {RoadAttributeSet::A, RoadAttributeSet::B, RoadAttributeSet::C}) {
        RoadAttributeCodec codec = RoadAttributeCodec::forSet(set);
        const AttributeAccessor& w = *codec.accessor;
        const RoadAttributes& a = *codec.attributes;
        LinkRecord r;
        w.setClassCode(r, 5);
        w.setSubclassCode(r, 6);
        w.setRoutingValue(r, 200);
        w.setRoadType(r, 100);
        w.setRoadFlag(r, 1);
        w.setPairCode(r, 2);
        w.setSpeedLimitIndex(r, 17);
        w.setAuxCode(r, 3);
        w.setBitB(r, 1);
        EXPECT_EQ(a.classCode(r), 5u);
        EXPECT_EQ(a.subclassCode(r), 6u);
        EXPECT_EQ(a.routingValue(r), 200u);
        EXPECT_EQ(a.roadType(r), 100u);
        EXPECT_EQ(a.roadFlag(r), 1u);
        EXPECT_EQ(a.pairCode(r), 2u);
        EXPECT_EQ(a.speedLimitIndex(r), 17u);
        EXPECT_EQ(a.auxCode(r), 3u);
        EXPECT_TRUE(a.hasAuxCode(r));
        EXPECT_TRUE(a.bitB(r));
        // Where the speed-limit index lives differs: b4 in A and B, b3 in C.
        if (set == RoadAttributeSet::C) {
            // In set C the index takes bits 2 to 6 of byte 3, so 17 is stored as 17 << 2 = 68. The
            // mask of 31 drops the bit above it, which may belong to another field. Byte 4 must
            // still be zero after all the setters.
            EXPECT_EQ((r.byte(3) >> 2) & 31, 17);
            EXPECT_EQ(r.byte(4), 0);
        } else {
            // Only the low five bits are compared, because the upper three bits of this byte are
            // not part of the index.
            EXPECT_EQ(r.byte(4) & 31, 17);
        }
    }
}

// The number given to setLinkKind is a stored code, not the kind that linkKind returns: in set A
// code 10 reads back as kind 2 and code 7 as kind 0.
TEST(RoadAttributes, SetALinkKindCodes) {
    RoadAttributeCodec codec = RoadAttributeCodec::forSet(RoadAttributeSet::A);
    LinkRecord r;
    codec.accessor->setLinkKind(r, 10);
    EXPECT_EQ(codec.attributes->linkKind(r), 2u);
    EXPECT_TRUE(codec.attributes->isKind2(r));
    codec.accessor->setLinkKind(r, 7);
    EXPECT_EQ(codec.attributes->linkKind(r), 0u);
    // Without a class the link counts as kind 3 in set A.
    EXPECT_TRUE(codec.attributes->isKind3OrNoClass(r));
    codec.accessor->setSideCode(r, 2);
    EXPECT_EQ(codec.attributes->sideCode(r), 2u);
}

// Set B maps the codes differently from A: 99 reads back as kind 7, and 7 as kind 4, where A gives
// 0.
TEST(RoadAttributes, SetBLinkKindAndFlags) {
    RoadAttributeCodec codec = RoadAttributeCodec::forSet(RoadAttributeSet::B);
    const RoadAttributes& a = *codec.attributes;
    LinkRecord r;
    codec.accessor->setLinkKind(r, 99);
    EXPECT_EQ(a.linkKind(r), 7u);
    EXPECT_TRUE(a.isKind7Coded(r));
    EXPECT_EQ(a.isBaseKind3(r), a.isKind7Coded(r));
    codec.accessor->setLinkKind(r, 7);
    EXPECT_EQ(a.linkKind(r), 4u);
    EXPECT_TRUE(a.isKind4(r));

    codec.accessor->setFlags(r, 0);
    EXPECT_EQ(r.extension, nullptr) << "no extension is made for empty flags";
    // 0x71 has bits 0, 4, 5 and 6 set. The low bit gives side code 1, bit 4 is the single flag,
    // and bits 5 to 6 together give 3.
    codec.accessor->setFlags(r, 0x71);
    EXPECT_EQ(a.sideCode(r), 1u);
    EXPECT_EQ(a.flagsBits5to6(r), 3u);
    EXPECT_TRUE(a.flagBit4(r));
    codec.accessor->setBitC(r, 1);
    EXPECT_TRUE(a.hasFlags(r));
}

// A fresh record has no extension and must read as kind 0 without one being made. Unlike set A, a
// record without a class does not count as kind 3 here; that answer appears only once kind 3 is
// written, which creates the extension.
TEST(RoadAttributes, SetCKindLivesInTheExtension) {
    RoadAttributeCodec codec = RoadAttributeCodec::forSet(RoadAttributeSet::C);
    const RoadAttributes& a = *codec.attributes;
    LinkRecord r;
    EXPECT_EQ(a.linkKind(r), 0u);
    EXPECT_TRUE(a.hasNoKind(r));
    EXPECT_FALSE(a.isKind3OrNoClass(r));
    codec.accessor->setLinkKind(r, 3);
    ASSERT_NE(r.extension, nullptr);
    EXPECT_TRUE(a.isKind3OrNoClass(r));
    EXPECT_FALSE(a.hasNoKind(r));
    codec.accessor->setKindBase(r, 3);
    EXPECT_TRUE(a.isBaseKind3(r));
    EXPECT_TRUE(a.isKind7Coded(r));

    codec.accessor->setExtension(r, 1);
    EXPECT_TRUE(a.bitC(r));
    codec.accessor->setFlags(r, 5);
    // Passing 0 releases the whole block, so the flags value 5 written just before is lost with it
    // and the getters fall back to zero.
    codec.accessor->setExtension(r, 0);
    EXPECT_EQ(r.extension, nullptr);
    EXPECT_FALSE(a.bitC(r));
    EXPECT_EQ(a.flags(r), 0u);
}

// 255 is the answer for a value that isn't there, both before an extension exists and for an index
// past the count. The count is set first, then the array is created, then values are stored, with
// the value passed ahead of its index.
TEST(RoadAttributes, ValuesOfTheExtension) {
    for (RoadAttributeSet set : {RoadAttributeSet::A, RoadAttributeSet::C}) {
        RoadAttributeCodec codec = RoadAttributeCodec::forSet(set);
        LinkRecord r;
        EXPECT_EQ(codec.attributes->value(r, 0), 255u);
        codec.accessor->setValueCount(r, 2);
        codec.accessor->createValues(r, 2);
        codec.accessor->setValue(r, 40, 0);
        codec.accessor->setValue(r, 41, 1);
        codec.accessor->setValue(r, 42, 2);  // beyond the count: dropped
        EXPECT_EQ(codec.attributes->valueCount(r), 2u);
        EXPECT_EQ(codec.attributes->value(r, 0), 40u);
        EXPECT_EQ(codec.attributes->value(r, 1), 41u);
        EXPECT_EQ(codec.attributes->value(r, 2), 255u);
    }
}

TEST(LinkRecord, AssignCopiesDeep) {
    LinkRecord with;
    with.linkId = 0x80000010;
    with.attributes = 0x04030201;
    with.kind = 5;
    with.ensureExtension()->restrictionCount = 3;
    // The array length has to agree with restrictionCount, here three, so checking index 2 in the
    // copy proves that the last entry came along.
    with.extension->restrictions.reset(new uint32_t[3]{7, 8, 9});
    with.extension->extB = 11;

    LinkRecord copy;
    copy.assign(with);
    ASSERT_NE(copy.extension, nullptr);
    EXPECT_NE(copy.extension.get(), with.extension.get());
    EXPECT_NE(copy.extension->restrictions.get(), with.extension->restrictions.get());
    EXPECT_EQ(copy.extension->restrictions[2], 9u);
    EXPECT_EQ(copy.extension->extB, 11u);
    // Bytes 0 to 3 are the attributes word from its lowest byte up, so 0x04030201 gives 1 for byte
    // 0. Byte 4 is the separate kind field.
    EXPECT_EQ(copy.byte(0), 1);
    EXPECT_EQ(copy.byte(4), 5);
    EXPECT_EQ(copy.linkId, 0x80000010u);

    // A record without extension assigned over one with it drops the block.
    LinkRecord plain;
    copy.assign(plain);
    EXPECT_EQ(copy.extension, nullptr);

    // A count without an array stays so.
    LinkRecord countOnly;
    countOnly.ensureExtension()->restrictionCount = 2;
    copy.assign(countOnly);
    ASSERT_NE(copy.extension, nullptr);
    EXPECT_EQ(copy.extension->restrictionCount, 2);
    EXPECT_EQ(copy.extension->restrictions, nullptr);
}

// The top bit of a link id holds the direction, so the entry 0x80000000 | 200 must be found when
// searching for 200. Entries at or past count are ignored even when their slot is filled, as with
// 300 in slot 2.
TEST(LinkList, IndexOfSegmentIgnoresTheDirectionBit) {
    LinkListHandle list = LinkList::create();
    EXPECT_EQ(list->extraByte, 0xFF);
    EXPECT_EQ(list->links[14].farNode, 0xFFFFFFFFu);
    list->links[0].link.linkId = 100;
    list->links[1].link.linkId = 0x80000000u | 200;
    list->count = 2;
    EXPECT_EQ(list->indexOfSegment(200), 1);
    EXPECT_EQ(list->indexOfSegment(100), 0);
    list->links[2].link.linkId = 300;  // beyond the count
    EXPECT_EQ(list->indexOfSegment(300), -1);
    // Copying a handle shares the list instead of duplicating it, hence two owners.
    LinkListHandle other = list;
    EXPECT_EQ(list.use_count(), 2);
}

}  // namespace
}  // namespace korvel
