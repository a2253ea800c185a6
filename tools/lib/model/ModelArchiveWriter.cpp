/*
 * Builds model files and the containers around them as byte strings. The prism and box builders
 * gather vertices, normals, texture coordinates and triangle indices, hand them to a Scene with
 * materials, and save that scene through a ModelStream. buildModelArchive joins finished byte
 * strings behind a directory, and buildObjectSection places such an archive after its own header
 * and object records. Prism outlines must run counter-clockwise, since wall normals, the convexity
 * test and the triangulation depend on it.
 */
#include "model/ModelArchiveWriter.h"

#include "graphics/model/ModelStream.h"
#include "graphics/model/Scene.h"

#include <cmath>
#include <cstring>

namespace korvel::modelwriter {
namespace {

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(char((v >> (8 * i)) & 0xFF));
    }
}

// The model file of a scene (the bounds computed first).
std::string saveScene(Scene& scene) {
    scene.computeBounds();
    ModelStream stream;
    stream.open();
    scene.save(stream);
    return std::string(reinterpret_cast<const char*>(stream.data()), stream.size());
}

// Vertices and normals run in parallel, with two texCoords values per vertex where the mesh is
// textured. Indices are 16 bits wide, so a mesh can address at most 65536 vertices; at four per
// wall that is 16384 outline edges.
struct MeshData {
    std::vector<FixedVec3> vertices;
    std::vector<FixedVec3> normals;
    std::vector<Fixed> texCoords;
    std::vector<uint16_t> triangles;

    void addTriangle(size_t a, size_t b, size_t c) {
        triangles.insert(triangles.end(), {uint16_t(a), uint16_t(b), uint16_t(c)});
    }
};

// Adds a mesh with its own material to the scene (meshes go in at the front).
void addMesh(Scene& scene, MeshData mesh, const Fixed colour[4], uint32_t textureId) {
    if (mesh.triangles.empty()) {
        return;
    }
    scene.addMaterial();
    // The new material is the last in its list while the new node is the first child, so the node
    // needs this index rather than its own position.
    const auto materialIndex = uint16_t(scene.materials().count() - 1);
    Material* material = scene.materials()[materialIndex];
    material->setDiffuse({colour[0], colour[1], colour[2], colour[3]});
    material->setAmbient({colour[0], colour[1], colour[2], colour[3]});
    material->setTextureId(textureId);
    scene.addMeshNode();
    MeshNode* node = scene.children()[0];
    node->setMaterialIndex(materialIndex);
    node->setGeometry(std::move(mesh.vertices), std::move(mesh.normals),
                      textureId ? std::move(mesh.texCoords) : std::vector<Fixed>());
    node->setStrips(std::make_unique<TriangleStrips>(mesh.triangles.data(), uint32_t(mesh.triangles.size()), 0));
}

// A zero vector, as from two equal neighbouring outline points, has no direction; it gets the
// upward normal, which also avoids dividing by zero.
FixedVec3 unitNormal(double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) {
        return {0, 0, kFixedOne};
    }
    return {toFixed(x / length), toFixed(y / length), toFixed(z / length)};
}

// Twice the signed area of the triangle o, a, b in the x-y plane: positive for a left turn, 0 for
// points in line. For (0,0), (4,0), (0,3) it is 4 * 3 - 0 * 0 = 12.
double planarCross(const FixedVec3& o, const FixedVec3& a, const FixedVec3& b) {
    return double(a.x - o.x) * double(b.y - o.y) - double(a.y - o.y) * double(b.x - o.x);
}

// Needs a, b, c counter-clockwise. Points on an edge count as inside, so triangulate rejects an
// ear whose rim touches another vertex.
bool insideTriangle(const FixedVec3& p, const FixedVec3& a, const FixedVec3& b, const FixedVec3& c) {
    return planarCross(a, b, p) >= 0 && planarCross(b, c, p) >= 0 && planarCross(c, a, p) >= 0;
}

// A pointed roof over a concave outline would cut through its own walls.
bool isConvex(const std::vector<FixedVec3>& ring) {
    for (size_t i = 0; i < ring.size(); ++i) {
        // Points in line give 0 and pass; a single right turn fails the ring, so a clockwise
        // outline is rejected too.
        if (planarCross(ring[i], ring[(i + 1) % ring.size()], ring[(i + 2) % ring.size()]) < 0) return false;
    }
    return true;
}

// Ear clipping of a counter-clockwise polygon; indices into the polygon.
std::vector<size_t> triangulate(const std::vector<FixedVec3>& polygon) {
    // Each clipped ear removes one point, so n points yield n - 2 triangles: a four-sided outline
    // loses one ear and its last three points form the second triangle, six indices in all.
    std::vector<size_t> remaining(polygon.size());
    for (size_t i = 0; i < remaining.size(); ++i) remaining[i] = i;
    std::vector<size_t> triangles;
    while (remaining.size() > 3) {
        bool clipped = false;
        for (size_t i = 0; i < remaining.size() && !clipped; ++i) {
            const size_t a = remaining[(i + remaining.size() - 1) % remaining.size()];
            const size_t b = remaining[i];
            const size_t c = remaining[(i + 1) % remaining.size()];
            // Only a left turn can be an ear; other corners wait until clipping changes their
            // neighbours.
            if (planarCross(polygon[a], polygon[b], polygon[c]) <= 0) continue;
            bool ear = true;
            for (size_t k : remaining) {
                if (k != a && k != b && k != c && insideTriangle(polygon[k], polygon[a], polygon[b], polygon[c])) {
                    ear = false;
                    break;
                }
            }
            if (!ear) continue;
            triangles.insert(triangles.end(), {a, b, c});
            remaining.erase(remaining.begin() + std::ptrdiff_t(i));
            clipped = true;
        }
        if (!clipped) {
            // A self-touching outline: close it as a fan rather than lose the roof.
            for (size_t i = 1; i + 1 < remaining.size(); ++i) {
                triangles.insert(triangles.end(), {remaining[0], remaining[i], remaining[i + 1]});
            }
            return triangles;
        }
    }
    // Fewer than three points leave an incomplete group here, which the loop over threes in
    // buildPrismModel skips.
    triangles.insert(triangles.end(), remaining.begin(), remaining.end());
    return triangles;
}

}  // namespace

std::string buildPrismModel(const Prism& prism) {
    const std::vector<FixedVec3>& ring = prism.outline;
    const size_t n = ring.size();
    MeshData walls;
    Fixed along = 0;
    for (size_t i = 0; i < n; ++i) {
        const FixedVec3& p = ring[i];
        const FixedVec3& q = ring[(i + 1) % n];
        // For a counter-clockwise outline (dy, -dx) points outward: the edge from (0,0) to (4,0)
        // gives (0,-1).
        const FixedVec3 normal = unitNormal(double(q.y - p.y), -double(q.x - p.x), 0);
        const double length = std::hypot(double(q.x - p.x), double(q.y - p.y));
        // The distance runs on around the outline, so the texture continues across corners instead
        // of restarting. With a repeat of 2, edges of 4 and 3 units get s from 0 to 2 and from 2
        // to 3.5.
        const Fixed s0 = fixedDiv(along, prism.textureRepeat);
        along = Fixed(along + length);
        const Fixed s1 = fixedDiv(along, prism.textureRepeat);
        const Fixed t1 = fixedDiv(prism.wallHeight, prism.textureRepeat);
        const size_t base = walls.vertices.size();
        const FixedVec3 corners[4] = {
            {p.x, p.y, 0}, {q.x, q.y, 0}, {q.x, q.y, prism.wallHeight}, {p.x, p.y, prism.wallHeight}};
        const Fixed st[4][2] = {{s0, t1}, {s1, t1}, {s1, 0}, {s0, 0}};
        for (int k = 0; k < 4; ++k) {
            walls.vertices.push_back(corners[k]);
            walls.normals.push_back(normal);
            walls.texCoords.insert(walls.texCoords.end(), {st[k][0], st[k][1]});
        }
        walls.addTriangle(base, base + 1, base + 2);
        walls.addTriangle(base, base + 2, base + 3);
    }

    MeshData roof;
    if (prism.roofHeight > 0 && isConvex(ring)) {
        // The apex stands over the mean of the corner points, which lies within a convex outline.
        // The sums use 64 bits because many coordinates added up can exceed 32.
        int64_t cx = 0, cy = 0;
        for (const FixedVec3& p : ring) {
            cx += p.x;
            cy += p.y;
        }
        const FixedVec3 apex{Fixed(cx / int64_t(n)), Fixed(cy / int64_t(n)), prism.wallHeight + prism.roofHeight};
        for (size_t i = 0; i < n; ++i) {
            const FixedVec3 p{ring[i].x, ring[i].y, prism.wallHeight};
            const FixedVec3 q{ring[(i + 1) % n].x, ring[(i + 1) % n].y, prism.wallHeight};
            const double ux = q.x - p.x, uy = q.y - p.y, uz = 0;
            const double vx = apex.x - p.x, vy = apex.y - p.y, vz = apex.z - p.z;
            const FixedVec3 normal = unitNormal(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
            const size_t base = roof.vertices.size();
            for (const FixedVec3& v : {p, q, apex}) {
                roof.vertices.push_back(v);
                roof.normals.push_back(normal);
            }
            roof.addTriangle(base, base + 1, base + 2);
        }
    } else {
        // One upward normal serves the whole flat roof, so triangles can share vertices. They are
        // stored in ring order, which makes the indices from triangulate valid for the mesh as
        // well.
        for (const FixedVec3& p : ring) {
            roof.vertices.push_back({p.x, p.y, prism.wallHeight});
            roof.normals.push_back({0, 0, kFixedOne});
        }
        const std::vector<size_t> triangles = triangulate(ring);
        for (size_t k = 0; k + 2 < triangles.size(); k += 3) {
            roof.addTriangle(triangles[k], triangles[k + 1], triangles[k + 2]);
        }
    }
    Scene scene;
    addMesh(scene, std::move(roof), prism.roofColour, 0);
    addMesh(scene, std::move(walls), prism.wallColour, prism.wallTexture);
    return saveScene(scene);
}

// Eleven header bytes come first: the two-byte mark, width, height and the format byte. The pixel
// bytes follow as given, so the caller supplies three per pixel.
std::string buildRawTexture(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
    std::string out("\xFA\xFA", 2);
    put32(out, width);
    put32(out, height);
    out.push_back(char(1));  // RGB
    out.append(rgb.begin(), rgb.end());
    return out;
}

// Offsets count from the archive's own start and begin past a directory of 12 bytes per entry.
// Entries of 100 and 50 bytes get offsets 24 and 124. Both loops must keep the same order.
std::string buildModelArchive(const std::vector<ArchiveEntry>& entries) {
    std::string out;
    uint32_t offset = uint32_t(entries.size() * 12);
    for (const ArchiveEntry& e : entries) {
        put32(out, e.id);
        put32(out, offset);
        put32(out, uint32_t(e.bytes.size()));
        offset += uint32_t(e.bytes.size());
    }
    for (const ArchiveEntry& e : entries) {
        out += e.bytes;
    }
    return out;
}

std::string buildBoxModel(const int32_t min[3], const int32_t max[3], const int32_t diffuse[4], uint32_t textureId) {
    const Fixed x0 = min[0], y0 = min[1], z0 = min[2], x1 = max[0], y1 = max[1], z1 = max[2];
    // Each row is a face's normal followed by its corners, counter-clockwise seen from outside as
    // long as min is below max on every axis. Corners are repeated for each face so that it keeps
    // its own flat normal.
    const FixedVec3 faces[6][5] = {{{0, -kFixedOne, 0}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
                                   {{0, kFixedOne, 0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}},
                                   {{-kFixedOne, 0, 0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},
                                   {{kFixedOne, 0, 0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {x1, y0, z0}},
                                   {{0, 0, -kFixedOne}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}},
                                   {{0, 0, kFixedOne}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}}};
    std::vector<FixedVec3> vertices;
    std::vector<FixedVec3> normals;
    std::vector<Fixed> texCoords;
    std::vector<uint16_t> triangles;
    const Fixed corners[4][2] = {{0, 0}, {kFixedOne, 0}, {kFixedOne, kFixedOne}, {0, kFixedOne}};
    for (int f = 0; f < 6; ++f) {
        for (int v = 0; v < 4; ++v) {
            vertices.push_back(faces[f][v + 1]);
            normals.push_back(faces[f][0]);
            texCoords.insert(texCoords.end(), {corners[v][0], corners[v][1]});
        }
        // Face f owns vertices 4f to 4f + 3, so the last face gives triangles 20, 21, 22 and 20,
        // 22, 23.
        const auto b = uint16_t(4 * f);
        triangles.insert(triangles.end(), {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)});
    }
    Scene scene;
    scene.addMeshNode();
    scene.addMaterial();
    MeshNode* mesh = scene.children()[0];
    mesh->setGeometry(std::move(vertices), std::move(normals), textureId ? std::move(texCoords) : std::vector<Fixed>());
    mesh->setStrips(std::make_unique<TriangleStrips>(triangles.data(), uint32_t(triangles.size()), 0));
    Material* material = scene.materials()[0];
    material->setDiffuse({diffuse[0], diffuse[1], diffuse[2], diffuse[3]});
    material->setAmbient({diffuse[0], diffuse[1], diffuse[2], diffuse[3]});
    material->setTextureId(textureId);
    return saveScene(scene);
}

std::string buildObjectSection(const ObjectSection& section) {
    std::string out;
    out.push_back(char(0xCA));
    out.push_back(char(0xC0));
    put32(out, section.version);
    // Cutting to 79 and padding to 80 leaves at least one 0 at the end of the name; the label does
    // the same with 31 and 32.
    std::string name = section.name.substr(0, 79);
    name.resize(80, '\0');
    std::string label = section.label.substr(0, 31);
    label.resize(32, '\0');
    out += name + label;
    uint32_t scaleBits = 0;
    static_assert(sizeof scaleBits == sizeof section.modelScale);
    std::memcpy(&scaleBits, &section.modelScale, 4);
    put32(out, scaleBits);
    put32(out, section.maxHeight);
    out.push_back(char(section.models.size() & 0xFF));
    out.push_back(char(section.models.size() >> 8));
    out.push_back(char(section.objects.size() & 0xFF));
    out.push_back(char(section.objects.size() >> 8));
    // Offset of the model archive: the header is 2 + 4 + 80 + 32 + 4 + 4 + 2 + 2 + 4 = 134 bytes
    // and each object counts 64, so two objects give 262. A field added to either must change this
    // sum. Offsets inside the archive remain relative to this position.
    put32(out, uint32_t(134 + 64 * section.objects.size()));
    for (const ObjectRecord& r : section.objects) {
        put32(out, r.id);
        for (int32_t v : r.position) put32(out, uint32_t(v));
        for (int32_t v : r.bounds) put32(out, uint32_t(v));
        for (uint32_t v : r.levelEnds) put32(out, v);
    }
    return out + buildModelArchive(section.models);
}

}  // namespace korvel::modelwriter
