// Buildings extruded from their outlines, read back as the landmark
// renderer reads them.
#include "graphics/model/ModelStream.h"
#include "graphics/model/Scene.h"
#include "model/ModelArchiveWriter.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

constexpr Fixed k1 = kFixedOne;

// Even-odd rule: counts the edges that a ray from the point towards greater x crosses. For (5, 5)
// in a square from 0 to 10 the right edge counts and the left does not, so the point is inside.
// The unequal y tests skip horizontal edges, which would divide by zero, and count a corner at the
// height of the ray consistently.
bool inside(const std::vector<FixedVec3>& ring, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        if ((ring[i].y > y) != (ring[j].y > y) &&
            x < ring[j].x + (y - ring[j].y) * double(ring[i].x - ring[j].x) / double(ring[i].y - ring[j].y))
            in = !in;
    }
    return in;
}

TEST(PrismModelTest, WallsAndRoofsOfConvexAndConcaveOutlines) {
    struct Case {
        const char* what;
        std::vector<FixedVec3> outline;
        Fixed roof;
        Fixed top;  // highest point
        uint16_t roofVertices;
    };
    const std::vector<FixedVec3> square = {{0, 0, 0}, {10 * k1, 0, 0}, {10 * k1, 10 * k1, 0}, {0, 10 * k1, 0}};
    const std::vector<FixedVec3> ell = {{0, 0, 0},           {10 * k1, 0, 0},      {10 * k1, 4 * k1, 0},
                                        {4 * k1, 4 * k1, 0}, {4 * k1, 10 * k1, 0}, {0, 10 * k1, 0}};
    // A pointed roof on the square adds 5 to the walls' 12 and has four triangles with three
    // vertices each. A flat roof needs one vertex per corner. The L asks for a roof of 5 too, but
    // its top stays at 12.
    const Case cases[] = {{"square, pointed roof", square, 5 * k1, 17 * k1, 12},
                          {"square, flat roof", square, 0, 12 * k1, 4},
                          {"L, roof stays flat", ell, 5 * k1, 12 * k1, 6}};
    for (const Case& c : cases) {
        modelwriter::Prism prism;
        prism.outline = c.outline;
        prism.wallHeight = 12 * k1;
        prism.roofHeight = c.roof;
        const std::string bytes = modelwriter::buildPrismModel(prism);
        ModelStream stream;
        stream.open();
        stream.write(bytes.data(), uint32_t(bytes.size()));
        // Writing leaves the position at the end, so the reader would find nothing without going
        // back to the start.
        stream.seek(0);
        ModelReader reader(&stream);
        reader.setMode(ModelReader::Always);
        Scene scene;
        ASSERT_TRUE(scene.setReader(&reader)) << c.what;
        EXPECT_EQ(scene.bounds().max.z, c.top) << c.what;
        EXPECT_EQ(scene.bounds().min.z, 0) << c.what;
        ASSERT_EQ(scene.children().count(), 2) << c.what;
        const MeshNode* walls = scene.children()[0];
        const MeshNode* roof = scene.children()[1];
        // Walls share no vertices, as each needs its own normal at the corners: 16 for the square,
        // 24 for the L.
        EXPECT_EQ(walls->vertexCount(), 4 * c.outline.size()) << c.what;
        EXPECT_NE(walls->materialIndex(), roof->materialIndex()) << c.what;
        EXPECT_EQ(roof->vertexCount(), c.roofVertices) << c.what;
        EXPECT_TRUE(roof->textureCoordinates().empty()) << c.what;
        // Every wall faces outwards: a step along its normal from the middle
        // of its foot leaves the outline, a step against it enters.
        for (uint16_t v = 0; v + 3 < walls->vertexCount(); v += 4) {
            const FixedVec3& a = walls->vertices()[v];
            const FixedVec3& b = walls->vertices()[v + 1];
            const FixedVec3& n = walls->normals()[v];
            const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
            // For the wall from (0, 0) to (10, 0) the middle is (5, 0). With the normal (0, -1)
            // the two steps reach (5, -0.5) outside and (5, 0.5) inside. The step is half the
            // normal's length so that it stays shorter than the arms of the L are wide.
            EXPECT_FALSE(inside(c.outline, mx + n.x / 2.0, my + n.y / 2.0)) << c.what << " wall " << v / 4;
            EXPECT_TRUE(inside(c.outline, mx - n.x / 2.0, my - n.y / 2.0)) << c.what << " wall " << v / 4;
        }
    }
}

}  // namespace
}  // namespace korvel
