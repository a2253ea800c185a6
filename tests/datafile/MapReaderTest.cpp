/*
 * Checks MapReader, which decodes integers, strings and blocks either from memory or from file
 * pages held in the shared PageCache. The memory tests spell out the byte forms and their limits.
 * The file tests run under a scoped cache and look at which page slot a reader holds as it crosses
 * page boundaries. Others encode values and read them back. A failed read throws nothing: it sets
 * a lasting error state that the caller has to query with failed().
 */
#include "datafile/MapReader.h"

#include "core/io/File.h"
#include "core/io/WritableFile.h"
#include "datafile/MapFormat.h"
#include "datafile/MbFileWriter.h"
#include "datafile/PageCache.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace korvel {
namespace {

using Bytes = std::vector<uint8_t>;

// The 64-bit value can hold both 0xFFFFFFFF and INT32_MIN, so one type serves the unsigned and the
// signed table.
struct VarintCase {
    Bytes bytes;
    int64_t value;
};

TEST(MapReaderVarints, DecodeTheTableOfForms) {
    // Seven bits per byte, highest group first, with bit 7 set on all bytes but the last: 0x82
    // 0x2C is 2 * 128 + 44 = 300. Leading 0x80 bytes add nothing and are accepted up to a total of
    // six bytes.
    const VarintCase unsignedCases[] = {
        {{0x00}, 0},
        {{0x7F}, 127},
        {{0x81, 0x00}, 128},
        {{0x82, 0x2C}, 300},
        {{0x81, 0x80, 0x00}, 16384},
        {{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 1},
        {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFFFFFF},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFFFFFF},  // wraps modulo 2^32
    };
    for (const VarintCase& c : unsignedCases) {
        MapReader reader;
        reader.initOnMemory(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(reader.readMbUint32(), static_cast<uint32_t>(c.value)) << c.value;
        EXPECT_EQ(reader.tell(), c.bytes.size());
        EXPECT_FALSE(reader.failed());
    }
    // Bit 6 of the first byte is the sign. So 0x40 alone is -64, and 64 needs a leading 0x80 to
    // stay positive. 0xFF 0x3F is -1 * 128 + 63 = -65, and 0xF8 starts at -8, which four more
    // groups scale by 2^28 to INT32_MIN.
    const VarintCase signedCases[] = {
        {{0x00}, 0},
        {{0x7F}, -1},
        {{0x40}, -64},
        {{0x3F}, 63},
        {{0x80, 0x40}, 64},
        {{0xFF, 0x3F}, -65},
        {{0xF8, 0x80, 0x80, 0x80, 0x00}, INT32_MIN},
    };
    for (const VarintCase& c : signedCases) {
        MapReader reader;
        reader.initOnMemory(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(reader.readMbInt32(), c.value);
        EXPECT_EQ(reader.tell(), c.bytes.size());
    }
    // The 16-bit form ends after two bytes whatever their top bits say: 1 * 128 + 0 = 128, and
    // 0x05 stays unread.
    const Bytes sixteen = {0x81, 0x80, 0x05};
    MapReader reader;
    reader.initOnMemory(sixteen.data(), sixteen.size());
    EXPECT_EQ(reader.readMbUint16(), 128);  // the second byte's bit 7 is not looked at
    EXPECT_EQ(reader.tell(), 2u);

    // Eleven bytes are still accepted for 64 bits; the next test shows twelve being refused, as
    // seven are for 32 bits.
    Bytes wide(10, 0x80);
    wide.push_back(0x01);
    reader.initOnMemory(wide.data(), wide.size());
    EXPECT_EQ(reader.readMbUint64(), 1u);
    EXPECT_FALSE(reader.failed());
}

TEST(MapReaderVarints, OverlongFormsPutTheReaderInErrorState) {
    const struct {
        Bytes bytes;
        int form;  // 0 unsigned, 1 signed, 2 64-bit
        const char* reason;
    } cases[] = {
        {Bytes(6, 0x80), 0, "malformed variable-length integer"},
        {Bytes(6, 0xC0), 1, "malformed variable-length integer"},
        {Bytes(11, 0x80), 2, "malformed variable-length integer"},
        {{0x81}, 0, "read past the end of the data"},
    };
    for (const auto& c : cases) {
        Bytes bytes = c.bytes;
        // The closing 0x01 makes the overlong forms otherwise complete, so they fail on their
        // length and not by running out of data.
        bytes.push_back(0x01);
        if (c.bytes.size() == 1) {
            bytes.pop_back();  // runs into the end of the block
        }
        MapReader reader;
        reader.initOnMemory(bytes.data(), bytes.size());
        int64_t value = c.form == 0   ? reader.readMbUint32()
                        : c.form == 1 ? reader.readMbInt32()
                                      : static_cast<int64_t>(reader.readMbUint64());
        EXPECT_EQ(value, 0);
        EXPECT_TRUE(reader.failed());
        EXPECT_THAT(reader.lastError(), ::testing::HasSubstr(c.reason));
        EXPECT_EQ(reader.readByte(), 0);  // the error state is sticky
    }
}

TEST(MapReaderVarints, WriterEncodingRoundTrips) {
    // The values sit on both sides of each size step: 127 is the last to fit one byte, and 1u <<
    // 28 the first to need five.
    const uint32_t unsignedValues[] = {0,        127,       128, 16383, 16384, (1u << 21) - 1, 1u << 21, (1u << 28) - 1,
                                       1u << 28, 0xFFFFFFFF};
    const size_t unsignedSizes[] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    for (size_t i = 0; i < std::size(unsignedValues); ++i) {
        uint8_t bytes[kMbMaxBytes];
        ASSERT_EQ(encodeMbUint32(unsignedValues[i], bytes), unsignedSizes[i]);
        MapReader reader;
        reader.initOnMemory(bytes, unsignedSizes[i]);
        EXPECT_EQ(reader.readMbUint32(), unsignedValues[i]);
    }
    // The sign takes one of the seven bits per byte, so one byte covers -64 to 63 and two cover
    // -8192 to 8191.
    const int32_t signedValues[] = {-1,         -64,           63,         64,      -65,       -8192,    8191, 8192,
                                    -(1 << 20), (1 << 20) - 1, -(1 << 27), 1 << 27, INT32_MIN, INT32_MAX};
    const size_t signedSizes[] = {1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 5, 5, 5};
    for (size_t i = 0; i < std::size(signedValues); ++i) {
        uint8_t bytes[kMbMaxBytes];
        ASSERT_EQ(encodeMbInt32(signedValues[i], bytes), signedSizes[i]) << signedValues[i];
        MapReader reader;
        reader.initOnMemory(bytes, signedSizes[i]);
        EXPECT_EQ(reader.readMbInt32(), signedValues[i]);
    }
}

TEST(MapReaderMemory, StringsAlignAndBlocks) {
    // The explicit length keeps the embedded zero bytes and takes in the literal's own terminator
    // as byte 20.
    const std::string data("abcdef\0\x9e\x9d\0xy\x0c\x0c....!", 20);
    MapReader reader;
    reader.initOnMemory(data.data(), data.size());
    char text[4];
    // A full buffer stops readString where it is: three characters and a terminator fill it, and
    // "def" stays unread. The complemented form below differs, as it reads on past the terminator
    // even when its buffer is full.
    reader.readString(text, sizeof text);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(reader.readByte(), 'd');
    reader.skipString();
    EXPECT_EQ(reader.tell(), 7u);
    char inverted[2];
    EXPECT_EQ(reader.readComplementedString(inverted, sizeof inverted), 1u);
    EXPECT_STREQ(inverted, "a");  // 0x9e inverted; 0x9d read over
    EXPECT_EQ(reader.tell(), 10u);
    reader.align(2);
    EXPECT_EQ(reader.tell(), 10u);
    reader.align(4);
    EXPECT_EQ(reader.tell(), 12u);
    // The byte 0x0c is 3 << 2, with the flags in the low two bits. One length byte and three block
    // bytes move the position from 12 to 16.
    reader.skipBlock();  // 0x0c: length 3, flags 0
    EXPECT_EQ(reader.tell(), 16u);
    EXPECT_EQ(reader.readByte(), '.');
    EXPECT_FALSE(reader.failed());
}

TEST(MapReaderMemory, ReadingPastTheEndFails) {
    const uint8_t bytes[] = {1, 2, 3};
    MapReader reader;
    reader.initOnMemory(bytes, sizeof bytes);
    EXPECT_EQ(reader.readUint16(), 0x0201);
    // One byte is left, so the low half is 3, the absent high half counts as 0, and the reader
    // fails although it returns a value.
    EXPECT_EQ(reader.readUint16(), 3);
    EXPECT_TRUE(reader.failed());
    reader.initOnMemory(bytes, sizeof bytes);
    reader.seek(100);
    EXPECT_EQ(reader.readByte(), 0);
    EXPECT_TRUE(reader.failed());

    // A damaged length must not wrap the position back to earlier data.
    reader.initOnMemory(bytes, sizeof bytes);
    reader.skip(2);
    // In 32 bits 2 + 0xFFFFFFFF comes to 1, a position that would look valid in this block.
    reader.skip(0xFFFFFFFF);
    EXPECT_TRUE(reader.failed());

    MapReader unplaced;
    EXPECT_EQ(unplaced.readUint32(), 0u);
    EXPECT_TRUE(unplaced.failed());
}

class MapReaderFileTest : public ::testing::Test {
protected:
    // The file spans two full pages and a partial one, so both page crossings and a short last
    // page can be read.
    void SetUp() override {
        content.resize(2 * kPageSize + 100);
        for (size_t i = 0; i < content.size(); ++i) {
            content[i] = static_cast<uint8_t>(i * 7);
        }
        // A three-byte varint (16384) straddling the first page boundary.
        content[kPageSize - 1] = 0x81;
        content[kPageSize] = 0x80;
        content[kPageSize + 1] = 0x00;
        path = dir.write("data.bin", std::string(content.begin(), content.end()));
        ASSERT_TRUE(file.openRandom(path));
    }

    // The slot's key is read under the cache's lock, so callers must not already hold that mutex.
    uint32_t heldKey(const MapReader& reader) {
        std::lock_guard<std::mutex> guard(PageCache::lock());
        return scoped.cache().key(reader.pageSlot());
    }

    // Members are destroyed in reverse order: the file goes before its directory, and the scoped
    // cache goes last.
    ScopedPageCache scoped;
    test::TempDir dir;
    std::string path;
    Bytes content;
    File file;
};

TEST_F(MapReaderFileTest, ReadsAcrossPagesAndLoadsTheNextPageEagerly) {
    MapReader reader(&file, 3, 0);
    ASSERT_GE(reader.pageSlot(), 0);
    // A page's key is its file offset combined with the owner id, so page 0 of owner 3 has key 3
    // and the next page kPageSize | 3.
    EXPECT_EQ(heldKey(reader), 3u);
    reader.seek(kPageSize - 2);
    EXPECT_EQ(reader.readByte(), content[kPageSize - 2]);
    EXPECT_EQ(heldKey(reader), 3u);
    EXPECT_EQ(reader.readMbUint32(), 16384u);
    EXPECT_EQ(reader.tell(), kPageSize + 2);

    reader.seek(kPageSize - 2);
    reader.readByte();
    reader.readByte();  // the last byte of the page
    EXPECT_EQ(heldKey(reader), (kPageSize | 3u));

    // One byte comes from the second page and five from the third, so a single call has to change
    // pages midway.
    reader.seek(2 * kPageSize - 1);
    uint8_t out[6];
    EXPECT_EQ(reader.readBytes(out, sizeof out), sizeof out);
    EXPECT_EQ(Bytes(out, out + 6), Bytes(content.begin() + 2 * kPageSize - 1, content.begin() + 2 * kPageSize + 5));
    EXPECT_FALSE(reader.failed());
}

TEST_F(MapReaderFileTest, BaseOffsetCountsPositionsFromASectionStart) {
    MapReader reader(&file, 3, kPageSize - 1);
    EXPECT_EQ(reader.readMbUint32(), 16384u);
    reader.seek(0);
    EXPECT_EQ(reader.readByte(), 0x81);
    // The base is added to the position: (kPageSize - 1) + (kPageSize + 100) is 2 * kPageSize +
    // 99, the last index of the content.
    reader.seek(kPageSize + 100);  // the last byte of the file
    EXPECT_EQ(reader.readByte(), content.back());
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(reader.readByte(), 0);
    EXPECT_TRUE(reader.failed());
}

TEST_F(MapReaderFileTest, SharesPagesAndReleasesThemWhenDestroyed) {
    int slot;
    {
        MapReader first(&file, 4, 0);
        // A different base offset within the same page and owner still leads to the same key, so
        // both readers count on one slot.
        MapReader second(&file, 4, 10);
        slot = first.pageSlot();
        EXPECT_EQ(second.pageSlot(), slot);
        // Declared after the readers, the guard unlocks before they are destroyed and give up
        // their references.
        std::lock_guard<std::mutex> guard(PageCache::lock());
        EXPECT_EQ(scoped.cache().refCount(slot), 2u);
    }
    std::lock_guard<std::mutex> guard(PageCache::lock());
    EXPECT_EQ(scoped.cache().refCount(slot), 0u);
}

TEST_F(MapReaderFileTest, FullCacheFailsTheReadCleanly) {
    {
        std::lock_guard<std::mutex> guard(PageCache::lock());
        // Referencing a page of owner 9 in each slot leaves nothing to evict, so the reader cannot
        // get a slot for its own page.
        for (uint32_t i = 0; i < PageCache::kDefaultCapacity; ++i) {
            uint8_t* page = nullptr;
            int slot = scoped.cache().allocate(i * kPageSize | 9u, &page);
            ASSERT_GE(slot, 0);
            scoped.cache().addReference(slot);
        }
    }
    MapReader reader(&file, 3, 0);
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.pageSlot(), -1);
    EXPECT_EQ(reader.readUint32(), 0u);
}

TEST_F(MapReaderFileTest, MbFileWriterOutputReadsBack) {
    const std::string out = dir.file("log.bin");
    {
        WritableFile target;
        ASSERT_TRUE(target.open(out, 1, 0));
        MbFileWriter writer;
        writer.attach(&target);
        EXPECT_EQ(writer.writeMbInt32(-1), 1u);
        EXPECT_EQ(writer.writeMbUint32(128), 2u);
        for (uint32_t i = 0; i < 3000; ++i) {  // several buffer flushes
            writer.writeMbUint32(i * 1000);
        }
        // The writer buffers its output, so the last values reach the file only once it is
        // flushed; the inner block then ends before the file is opened for reading.
        writer.flush();
        writer.reset();
    }
    File written;
    ASSERT_TRUE(written.openRandom(out));
    MapReader reader(&written, 5, 0);
    EXPECT_EQ(reader.readByte(), 0x7F);
    EXPECT_EQ(reader.readByte(), 0x81);
    EXPECT_EQ(reader.readByte(), 0x00);
    for (uint32_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(reader.readMbUint32(), i * 1000);
    }
    EXPECT_FALSE(reader.failed());
    // One read more than was written has to fail, which shows that no stray bytes follow the last
    // value.
    reader.readByte();
    EXPECT_TRUE(reader.failed());
}

}  // namespace
}  // namespace korvel
