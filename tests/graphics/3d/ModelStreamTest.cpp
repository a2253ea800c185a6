/*
 * Covers the byte streams that models are read from and the triangle strips stored in them. The
 * stream tests pin down what a failed call leaves behind, which windows of a file may be opened,
 * and the byte order of the helpers. The strip tests do not prescribe how strips are cut: they
 * expand strip and loose list back into triangles and compare these with the plain mesh, so a
 * different way of building strips passes as long as triangles and winding stay the same.
 */
#include "graphics/model/ModelStream.h"
#include "graphics/model/TriangleStrips.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace korvel {
namespace {

TEST(ModelStreamTest, ReadsAreAllOrNothing) {
    ModelStream s;
    uint8_t byte = 0;
    EXPECT_FALSE(s.read(&byte, 1));
    ASSERT_TRUE(s.open());
    ASSERT_TRUE(s.write("abc", 3));
    EXPECT_EQ(s.size(), 3u);
    EXPECT_TRUE(s.read(&byte, 0));  // at the end: 0 bytes still succeed
    ASSERT_TRUE(s.seek(1));
    char two[2] = {};
    // Two bytes are left at position 1, so a read of three fails, and the position stays at 1 for
    // the next read.
    EXPECT_FALSE(s.read(two, 3));
    EXPECT_EQ(s.tell(), 1u);
    EXPECT_TRUE(s.read(two, 2));
    EXPECT_EQ(two[1], 'c');
    EXPECT_FALSE(s.seek(4));
    // A window has to be chosen before opening; an open stream refuses it.
    EXPECT_FALSE(s.setWindow(0, 1));
    // The last read left the position at 3. Shrinking to one byte pulls it back to the new end.
    ASSERT_TRUE(s.setSize(1));
    EXPECT_EQ(s.tell(), 1u);
}

TEST(ModelStreamTest, ByteOrderHelpers) {
    ModelStream s;
    s.open();
    ASSERT_TRUE(writeUInt32(s, 0x11223344u));
    ASSERT_TRUE(writeUInt16(s, 0xAABB, ByteOrder::Big));
    // The default order puts the low byte first, so the file holds 44 33 22 11 and then AA BB.
    // Reading the first four as big-endian therefore gives 0x44332211.
    EXPECT_EQ(s.data()[0], 0x44);
    EXPECT_EQ(s.data()[4], 0xAA);
    s.seek(0);
    uint32_t word = 0;
    uint16_t half = 0;
    EXPECT_TRUE(readUInt32(s, word, ByteOrder::Big));
    EXPECT_EQ(word, 0x44332211u);
    EXPECT_TRUE(readUInt16(s, half, ByteOrder::Big));
    EXPECT_EQ(half, 0xAABB);
    EXPECT_EQ(remainingBytes(s), 0u);
}

class ModelMemoryStreamTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(file.open(dir.write("archive", "..0123456789"))); }

    test::TempDir dir;
    File file;
};

TEST_F(ModelMemoryStreamTest, WindowsWithinTheSourceOpen) {
    // The source is the ten digits, and a length of 0 means all that is left of them. 4 + 6 ends
    // exactly at 10, 4 + 7 one byte behind. 0xFFFFFFFF + 2 and 2 + 0xFFFFFFFF both wrap to 1 in 32
    // bits, so a check on the plain sum would let them pass.
    struct Case {
        uint32_t offset, length;
        bool opens;
        char first;
    } cases[] = {{0, 0, true, '0'},          {4, 6, true, '4'},          {4, 7, false, 0},
                 {0xFFFFFFFFu, 2, false, 0}, {2, 0xFFFFFFFFu, false, 0}, {9, 1, true, '9'}};
    for (const Case& c : cases) {
        ModelMemoryStream s;
        s.setSource(&file, 2, 10);
        // Setting a window succeeds even for impossible values; open() is where it is checked.
        ASSERT_TRUE(s.setWindow(c.offset, c.length));
        EXPECT_EQ(s.open(), c.opens) << c.offset << "+" << c.length;
        if (c.opens) {
            char first = 0;
            EXPECT_TRUE(s.read(&first, 1));
            EXPECT_EQ(first, c.first);
            EXPECT_FALSE(s.isModified());
            EXPECT_FALSE(s.setWindow(0, 1));
        }
    }
    // A source reaching past the end of the file does not open.
    ModelMemoryStream past;
    past.setSource(&file, 2, 11);
    EXPECT_FALSE(past.open());
}

TEST_F(ModelMemoryStreamTest, FileStreamReadsTheWholeFile) {
    ModelFileStream s;
    EXPECT_FALSE(s.open());
    s.setPath(dir.file("missing").c_str());
    EXPECT_FALSE(s.open());
    s.setPath(dir.file("archive").c_str());
    ASSERT_TRUE(s.open());
    EXPECT_EQ(s.size(), 12u);
    EXPECT_EQ(s.tell(), 0u);
    s.close();
    EXPECT_FALSE(s.isOpen());
}

// The triangles a strip and its loose list draw, each rotated to start at
// its smallest index (winding kept); degenerate ones dropped.
std::multiset<std::array<uint16_t, 3>> drawnTriangles(const TriangleStrips& strips) {
    std::multiset<std::array<uint16_t, 3>> out;
    auto add = [&](std::array<uint16_t, 3> t) {
        // Strips are joined by repeating indices, which yields triangles without area. The return
        // also protects the loop below, which relies on three different indices to find one
        // smallest.
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) {
            return;
        }
        // Moving the first index to the end is a rotation, so the winding survives: 2, 0, 1
        // becomes 0, 1, 2. Swapping two indices would turn the triangle over.
        while (t[0] > t[1] || t[0] > t[2]) {
            t = {t[1], t[2], t[0]};
        }
        out.insert(t);
    };
    const auto& s = strips.strip();
    for (std::size_t i = 2; i < s.size(); ++i) {
        // Every second triangle of a strip runs the other way round, so odd positions swap their
        // first two indices: 0, 1, 2, 3 draws 0, 1, 2 and then 2, 1, 3.
        if (i % 2 == 0) {
            add({s[i - 2], s[i - 1], s[i]});
        } else {
            add({s[i - 1], s[i - 2], s[i]});
        }
    }
    const auto& l = strips.loose();
    for (std::size_t i = 0; i + 2 < l.size(); i += 3) {
        add({l[i], l[i + 1], l[i + 2]});
    }
    return out;
}

TEST(TriangleStripsTest, BuiltStripsDrawTheSameTriangles) {
    // A quad, a fan of four around vertex 0 and a separate triangle.
    const std::vector<uint16_t> meshes[] = {{0, 1, 2, 0, 2, 3},
                                            {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 6, 7, 8},
                                            {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7}};
    for (const auto& mesh : meshes) {
        for (int minimum : {0, 1}) {
            TriangleStrips strips(mesh.data(), uint32_t(mesh.size()), minimum);
            // An empty strip with the whole mesh as loose triangles is the reference.
            TriangleStrips plain({}, mesh);
            EXPECT_EQ(drawnTriangles(strips), drawnTriangles(plain)) << mesh.size() << " m=" << minimum;
        }
    }
}

TEST(TriangleStripsTest, ShortRunsStayLoose) {
    const uint16_t quad[] = {0, 1, 2, 0, 2, 3};
    TriangleStrips strip(quad, 6, 0);
    EXPECT_EQ(strip.strip().size(), 4u);
    EXPECT_TRUE(strip.loose().empty());
    TriangleStrips loose(quad, 6, 1);
    EXPECT_TRUE(loose.strip().empty());
    // Each loose triangle i, j, k is emitted as j, k, i.
    EXPECT_EQ(loose.loose(), (std::vector<uint16_t>{1, 2, 0, 2, 3, 0}));
}

TEST(TriangleStripsTest, JoiningAfterAnOddStripKeepsTheWinding) {
    // Three triangles in a row (odd strip of 5), then a separate quad.
    const uint16_t mesh[] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 10, 11, 12, 10, 12, 13};
    TriangleStrips strips(mesh, 15, 0);
    TriangleStrips plain({}, std::vector<uint16_t>(mesh, mesh + 15));
    EXPECT_EQ(drawnTriangles(strips), drawnTriangles(plain));
    // The first strip takes 5 indices, the joint 3, the quad 4. Two repeated indices would start
    // the quad at the odd position 7 and reverse its winding; the third moves it to 8.
    EXPECT_EQ(strips.strip().size(), 5u + 3u + 4u);

    ModelStream s;
    s.open();
    ASSERT_TRUE(strips.write(s));
    // Two 16-bit counts, then 12 indices of two bytes each, make 28 bytes. The strip count comes
    // first, and its low byte is 12.
    EXPECT_EQ(s.size(), 4u + 2u * 12u);
    EXPECT_EQ(s.data()[0], 12);
}

}  // namespace
}  // namespace korvel
