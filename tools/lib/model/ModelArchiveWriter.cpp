#include "model/ModelArchiveWriter.h"

#include "graphics/3d/ModelStream.h"
#include "graphics/3d/Scene.h"

#include <cstring>

namespace korvel::modelwriter {
namespace {

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(char((v >> (8 * i)) & 0xFF));
    }
}

}  // namespace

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
    scene.computeBounds();
    ModelStream stream;
    stream.open();
    scene.save(stream);
    return std::string(reinterpret_cast<const char*>(stream.data()), stream.size());
}

std::string buildObjectSection(const ObjectSection& section) {
    std::string out;
    out.push_back(char(0xCA));
    out.push_back(char(0xC0));
    put32(out, section.version);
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
