/*
 * Reads, saves and transforms scenes, using the bytes of a generated box as the starting point.
 * Most tests push such bytes through a memory stream and a reader into a scene, then look at its
 * state, bounds and children; the damage tests first overwrite a 16-bit field at a known offset or
 * cut the bytes short. A read that fails has to leave the scene empty, even one that was loaded
 * before.
 */
#include "graphics/model/ModelStream.h"
#include "graphics/model/Scene.h"
#include "model/ModelArchiveWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

const int32_t kMin[3] = {-kFixedOne, 0, -2 * kFixedOne};
const int32_t kMax[3] = {kFixedOne, 5 * kFixedOne, 2 * kFixedOne};
const int32_t kRed[4] = {kFixedOne, 0, 0, kFixedOne};

// Closing first lets a stream be filled a second time, and the seek puts the reader at the start
// of the bytes just written.
void load(ModelStream& s, const std::string& bytes) {
    s.close();
    s.open();
    s.write(bytes.data(), uint32_t(bytes.size()));
    s.seek(0);
}

// Stream and reader end with this call, so what a test checks afterwards has to be held by the
// scene itself.
bool readScene(Scene& scene, const std::string& bytes, uint16_t mode = ModelReader::ReadUnlessLoaded) {
    ModelStream s;
    load(s, bytes);
    ModelReader reader(&s);
    reader.setMode(mode);
    return scene.setReader(&reader);
}

// Overwrites two bytes in place, low byte first as in the model file, without changing the length;
// at + 1 must lie inside the string.
void put16(std::string& bytes, std::size_t at, uint16_t v) {
    bytes[at] = char(v & 0xFF);
    bytes[at + 1] = char(v >> 8);
}

TEST(SceneTest, ModelRoundTrip) {
    const std::string bytes = modelwriter::buildBoxModel(kMin, kMax, kRed);
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(uint8_t(bytes[0]), 0xBA);
    EXPECT_EQ(uint8_t(bytes[1]), 0xCA);

    Scene scene;
    ASSERT_TRUE(readScene(scene, bytes));
    EXPECT_EQ(scene.state(), SceneNode::State::Loaded);
    ASSERT_EQ(scene.children().count(), 1);
    ASSERT_EQ(scene.materials().count(), 1);
    // Six faces with four vertices each: corners are not shared, since each face has its own
    // normal.
    EXPECT_EQ(scene.vertexCount(), 24u);
    EXPECT_EQ(scene.bounds().max.y, 5 * kFixedOne);
    EXPECT_EQ(scene.bounds().size.z, 4 * kFixedOne);
    EXPECT_TRUE(scene.children()[0]->textureCoordinates().empty());
    EXPECT_EQ(scene.materials()[0]->diffuse()[0], kFixedOne);
    EXPECT_EQ(scene.materials()[0]->flags(), 3);

    ModelStream out;
    out.open();
    ASSERT_TRUE(scene.save(out));
    std::string again(reinterpret_cast<const char*>(out.data()), out.size());
    EXPECT_EQ(again, bytes);  // the texture-coordinate flag 0 is written again
}

TEST(SceneTest, HeaderOnlyAndLoadedScenesSkipReading) {
    const std::string bytes = modelwriter::buildBoxModel(kMin, kMax, kRed);
    Scene scene;
    ASSERT_TRUE(readScene(scene, bytes, ModelReader::HeaderOnly));
    EXPECT_EQ(scene.state(), SceneNode::State::Header);
    EXPECT_EQ(scene.children().count(), 0);
    // The bounds are known although no node was read, because they come from the header.
    EXPECT_EQ(scene.bounds().max.y, 5 * kFixedOne);
    ASSERT_TRUE(readScene(scene, bytes));
    EXPECT_EQ(scene.state(), SceneNode::State::Loaded);
    // Mode 0 on a loaded scene does not touch the stream (here: no stream data).
    EXPECT_TRUE(readScene(scene, ""));
    EXPECT_EQ(scene.children().count(), 1);
    // Always reads even into a loaded scene. With no bytes to read it fails, and the earlier
    // content is gone as well.
    EXPECT_FALSE(readScene(scene, "", ModelReader::Always));
    EXPECT_EQ(scene.state(), SceneNode::State::Empty);
}

TEST(SceneTest, DamagedModelsAreRefusedAndLeaveTheSceneEmpty) {
    const std::string good = modelwriter::buildBoxModel(kMin, kMax, kRed);
    // Offsets in the one-node file: node at 54; its strip count after the
    // header (2 + 48), the arrays (24·24), the flag and the material index.
    const std::size_t node = 54;
    // With 24 vertices of 24 bytes this is 54 + 2 + 48 + 576 + 1 = 681; the strip count follows at
    // 683 and the first index at 687, behind both index counts.
    const std::size_t materialIndex = node + 2 + 48 + 24 * 24 + 1;
    const std::size_t stripCount = materialIndex + 2;
    const std::size_t firstIndex = stripCount + 4;
    std::string badMagic = good;
    badMagic[0] = char(0xBB);
    std::string badIndex = good;
    // The box has vertices 0 to 23 and the one material 0, so 24 here and 1 below are the first
    // values out of range.
    put16(badIndex, firstIndex, 24);
    std::string badMaterial = good;
    put16(badMaterial, materialIndex, 1);
    std::string hugeNodeCount = good;
    put16(hugeNodeCount, 50, 0xFFFF);
    // Cutting the last byte damages the end of the file after the node was read in full, while 60
    // bytes stop 6 bytes into the node.
    const std::string cases[] = {badMagic,           badIndex,     badMaterial, good.substr(0, good.size() - 1),
                                 good.substr(0, 60), hugeNodeCount};
    for (const std::string& bytes : cases) {
        Scene scene;
        EXPECT_FALSE(readScene(scene, bytes));
        EXPECT_EQ(scene.state(), SceneNode::State::Empty);
        EXPECT_EQ(scene.children().count(), 0);
    }
}

// Every node takes at least 56 bytes (vertex count, header, three index
// counts): a count the rest of the file cannot hold is refused right after
// the counts, before any node is made or read, however large it is.
TEST(SceneTest, ANodeCountTheFileCannotHoldIsRefusedBeforeAnyNodeIsRead) {
    const std::string good = modelwriter::buildBoxModel(kMin, kMax, kRed);
    const uint32_t afterCounts = 54;
    // The highest count that passes the size check. The file still holds a single node, so this
    // case fails too, but later, while nodes are being read.
    const auto fitting = uint16_t((good.size() - afterCounts) / 56);
    struct Case {
        uint16_t count;
        bool refusedAtTheCounts;
    };
    for (const Case c : {Case{fitting, false}, Case{uint16_t(fitting + 1), true}, Case{0xFFFF, true}}) {
        std::string bytes = good;
        put16(bytes, 50, c.count);
        ModelStream s;
        load(s, bytes);
        ModelReader reader(&s);
        Scene scene;
        EXPECT_FALSE(scene.setReader(&reader)) << c.count;
        EXPECT_EQ(scene.children().count(), 0) << c.count;
        // All three cases fail alike, so the stream position tells them apart: 54 means that the
        // reader stopped directly behind the counts.
        EXPECT_EQ(s.tell() == afterCounts, c.refusedAtTheCounts) << c.count << " nodes: stopped at " << s.tell();
    }
}

TEST(SceneTest, MeshWithoutVerticesHasNoArraysInTheFile) {
    Scene scene;
    scene.addMeshNode();
    scene.addMeshNode();
    scene.addMaterial();
    // There is a single material, so 7 is out of range. It may stay because a mesh without
    // vertices draws nothing.
    scene.children()[0]->setMaterialIndex(7);  // the newest mesh is at index 0
    ModelStream s;
    s.open();
    ASSERT_TRUE(scene.save(s));
    s.seek(0);
    // Header 54, then two nodes of 2 + 48 + 2 (material) + 4 (counts), one material.
    EXPECT_EQ(s.size(), 54u + 2 * 56u + 61u);
    Scene back;
    ModelReader reader(&s);
    ASSERT_TRUE(back.setReader(&reader));
    EXPECT_EQ(back.children()[0]->materialIndex(), 7);  // nothing to draw: not checked
    EXPECT_EQ(back.children()[1]->vertexCount(), 0);
}

TEST(SceneTest, TransformsAndBounds) {
    Scene scene;
    ASSERT_TRUE(readScene(scene, modelwriter::buildBoxModel(kMin, kMax, kRed)));
    // The order matters: x from -1 to 1 moves to 0 to 2 and then doubles to 0 to 4. Scaling first
    // would give -1 to 3.
    scene.translate(kFixedOne, 0, 0);
    scene.scale(2 * kFixedOne, kFixedOne, kFixedOne);
    scene.computeBounds();
    EXPECT_EQ(scene.bounds().min.x, 0);
    EXPECT_EQ(scene.bounds().max.x, 4 * kFixedOne);
    EXPECT_EQ(scene.bounds().size.x, 4 * kFixedOne);
    // Taken as a copy, since a reference would follow the flip and the comparison below would not
    // hold.
    const FixedVec3 n = scene.children()[0]->normals()[0];
    scene.flipNormals();
    EXPECT_EQ(scene.children()[0]->normals()[0].y, -n.y);

    const Bounds a(0, kFixedOne, 0, kFixedOne, 0, kFixedOne);
    const Bounds b(kFixedOne, 2 * kFixedOne, 0, kFixedOne, 0, kFixedOne);
    EXPECT_TRUE(a.intersects(b));  // sharing a face
    // The point lies on the face x = 1. Two boxes sharing a face intersect, yet a point on this
    // face does not count as contained.
    EXPECT_FALSE(a.containsPoint({kFixedOne, kFixedOne / 2, kFixedOne / 2}));
    EXPECT_TRUE(a.containsPoint({kFixedOne / 2, kFixedOne / 2, kFixedOne / 2}));
    // These are raw fixed-point steps, not units: a tiny box in the corner of a. It touches three
    // faces of a and still counts as inside.
    EXPECT_TRUE(Bounds(0, 1, 0, 1, 0, 1).isInside(a));
    EXPECT_FALSE(b.isInside(a));
}

}  // namespace
}  // namespace korvel
