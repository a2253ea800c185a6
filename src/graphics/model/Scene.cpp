/*
 * Loads, changes and saves one model. ModelReader::read() opens the stream and checks the magic
 * and header, then readBody() creates the meshes and materials and lets each read its own part.
 * save() writes the same fields in the same order, so a change on one side needs the other. The
 * state tells how much is present: nothing, the header or the entire model. A load that fails
 * after opening the stream clears the scene, so no half-read mesh stays behind. The scene owns its
 * children and materials through raw pointers and deletes them in clear().
 */
#include "graphics/model/Scene.h"

#include "graphics/model/ModelStream.h"

#include <algorithm>

namespace korvel {
namespace {

constexpr uint16_t kModelMagic = 0xCABA;

// count must not be 0, since out[0] is used. Relies on FixedVec3 being three Fixed values in a
// row, so that the vectors can be filled as one array of count * 3 words.
bool readVectors(ModelStream& s, std::vector<FixedVec3>& out, uint16_t count) {
    out.resize(count);
    return readFixedWords(s, &out[0].x, uint32_t(count) * 3);
}

// Vertex count, origin and bounds, material index, strip and loose counts.
constexpr uint32_t kMinNodeBytes = 2 + 48 + 6;

bool readHeader(ModelStream& s, FixedVec3& origin, Bounds& bounds) {
    return readFixedWords(s, &origin.x, 3) && bounds.read(s);
}

bool writeHeader(ModelStream& s, const FixedVec3& origin, const Bounds& bounds) {
    return writeFixedWords(s, &origin.x, 3) && bounds.write(s);
}

bool readIndices(ModelStream& s, std::vector<uint16_t>& out, uint16_t count) {
    out.resize(count);
    for (uint16_t& v : out) {
        if (!readUInt16(s, v)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void SceneNode::clear(bool keepStructure) {
    // Loaded with keepStructure falls back to Header, the state a header-only read leaves. Every
    // other case ends as Empty, a node at Header included.
    state_ = (state_ == State::Loaded && keepStructure) ? State::Header : State::Empty;
}

bool MeshNode::setReader(ModelReader* reader) {
    reader_ = reader;
    return false;
}

// normals needs one entry per vertex and texCoords two or none at all: read() derives both lengths
// from the vertex count when the mesh is loaded again.
void MeshNode::setGeometry(std::vector<FixedVec3> vertices, std::vector<FixedVec3> normals,
                           std::vector<Fixed> texCoords) {
    vertices_ = std::move(vertices);
    normals_ = std::move(normals);
    texCoords_ = std::move(texCoords);
}

// Reads the arrays into local vectors and installs them once all are complete. The result can
// still be false after that, when an index is too large; ModelReader then clears the whole scene.
bool MeshNode::read(ModelStream& s) {
    uint16_t count = 0;
    if (!readUInt16(s, count) || !readHeader(s, origin_, bounds_)) {
        return false;
    }
    std::vector<FixedVec3> vertices;
    std::vector<FixedVec3> normals;
    std::vector<Fixed> texCoords;
    // A mesh without vertices stores neither the arrays nor the texture coordinate flag; write()
    // follows the same rule.
    if (count > 0) {
        uint8_t hasTexCoords = 0;
        if (!readVectors(s, vertices, count) || !readVectors(s, normals, count) || !s.read(&hasTexCoords, 1)) {
            return false;
        }
        if (hasTexCoords) {
            texCoords.resize(std::size_t(count) * 2);
            if (!readFixedWords(s, texCoords.data(), uint32_t(count) * 2)) {
                return false;
            }
        }
    }
    uint16_t stripCount = 0;
    uint16_t looseCount = 0;
    std::vector<uint16_t> strip;
    std::vector<uint16_t> loose;
    if (!readUInt16(s, materialIndex_) || !readUInt16(s, stripCount) || !readUInt16(s, looseCount) ||
        !readIndices(s, strip, stripCount) || !readIndices(s, loose, looseCount)) {
        return false;
    }
    setGeometry(std::move(vertices), std::move(normals), std::move(texCoords));
    strips_ = std::make_unique<TriangleStrips>(std::move(strip), std::move(loose));
    // With 4 vertices the largest index allowed is 3. With 0 vertices only empty index lists pass,
    // as maxIndex() is then -1.
    return strips_->maxIndex() < int(count);
}

bool MeshNode::write(ModelStream& s) const {
    if (!writeUInt16(s, vertexCount()) || !writeHeader(s, origin_, bounds_)) {
        return false;
    }
    if (!vertices_.empty()) {
        const uint8_t hasTexCoords = texCoords_.empty() ? 0 : 1;
        if (!writeFixedWords(s, &vertices_[0].x, uint32_t(vertices_.size()) * 3) ||
            !writeFixedWords(s, &normals_[0].x, uint32_t(normals_.size()) * 3) || !s.write(&hasTexCoords, 1) ||
            (hasTexCoords && !writeFixedWords(s, texCoords_.data(), uint32_t(texCoords_.size())))) {
            return false;
        }
    }
    if (!writeUInt16(s, materialIndex_)) {
        return false;
    }
    // A mesh without strips is written as two zero counts, which read back as empty lists.
    return strips_ ? strips_->write(s) : (writeUInt16(s, 0) && writeUInt16(s, 0));
}

void MeshNode::computeBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Seeded from a vertex and not from the old bounds: vertices at x 3 and 5 give 3 to 5 even if
    // the box reached from 0 to 10 before.
    bounds_.min = bounds_.max = vertices_[0];
    for (const FixedVec3& v : vertices_) {
        bounds_.include(v);
    }
    bounds_.updateSize();
}

void MeshNode::scale(Fixed sx, Fixed sy, Fixed sz) {
    for (FixedVec3& v : vertices_) {
        v = {fxMultiply(v.x, sx), fxMultiply(v.y, sy), fxMultiply(v.z, sz)};
    }
    bounds_.scale(sx, sy, sz);
}

void MeshNode::translate(Fixed dx, Fixed dy, Fixed dz) {
    for (FixedVec3& v : vertices_) {
        v = v + FixedVec3{dx, dy, dz};
    }
    bounds_.translate(dx, dy, dz);
}

void MeshNode::flipNormals() {
    for (FixedVec3& n : normals_) {
        n = -n;
    }
}

void MeshNode::clear(bool keepStructure) {
    SceneNode::clear(keepStructure);
    vertices_.clear();
    normals_.clear();
    texCoords_.clear();
    materialIndex_ = 0;
    strips_.reset();
}

Scene::~Scene() {
    clear(false);
}

bool Scene::setReader(ModelReader* reader) {
    // The scene is read at once and the result is that of the read. Null detaches the reader and
    // returns false.
    reader_ = reader;
    return reader && reader->read(*this);
}

void Scene::computeBounds() {
    for (int i = 0; i < children_.count(); ++i) {
        children_[i]->computeBounds();
        const Bounds& b = children_[i]->bounds();
        // The first child replaces the old bounds; later ones widen them by both corners.
        if (i == 0) {
            bounds_ = b;
        } else {
            bounds_.include(b.min);
            bounds_.include(b.max);
        }
    }
    bounds_.updateSize();
}

void Scene::scale(Fixed sx, Fixed sy, Fixed sz) {
    for (int i = 0; i < children_.count(); ++i) {
        children_[i]->scale(sx, sy, sz);
    }
    bounds_.scale(sx, sy, sz);
}

void Scene::translate(Fixed dx, Fixed dy, Fixed dz) {
    for (int i = 0; i < children_.count(); ++i) {
        children_[i]->translate(dx, dy, dz);
    }
    bounds_.translate(dx, dy, dz);
}

void Scene::flipNormals() {
    for (int i = 0; i < children_.count(); ++i) {
        children_[i]->flipNormals();
    }
}

void Scene::clear(bool keepStructure) {
    SceneNode::clear(keepStructure);
    // Deleted while the lists still hold the pointers, which would otherwise be lost. This happens
    // with keepStructure too; here it affects the state alone.
    children_.forEachInChain([](MeshNode* node) { delete node; });
    materials_.forEachInChain([](Material* material) { delete material; });
    children_.clear();
    materials_.clear();
}

bool Scene::addMeshNode() {
    auto node = std::make_unique<MeshNode>();
    // The unique_ptr owns the node until the list has taken the pointer, so a refused insert frees
    // it.
    if (!children_.insert(node.get(), 0)) {
        return false;
    }
    node.release();
    return true;
}

bool Scene::addMaterial() {
    auto material = std::make_unique<Material>();
    if (!materials_.append(material.get())) {
        return false;
    }
    material.release();
    return true;
}

uint32_t Scene::vertexCount() const {
    uint32_t sum = 0;
    for (int i = 0; i < children_.count(); ++i) {
        sum += children_[i]->vertexCount();
    }
    return sum;
}

bool Scene::save(ModelStream& s) const {
    const bool wasOpen = s.isOpen();
    if (!s.open()) {
        return false;
    }
    // The first failed write stops all later ones. Children go out by ascending index, the order
    // in which readBody() fills them.
    bool ok = writeUInt16(s, kModelMagic) && writeHeader(s, origin_, bounds_) &&
              writeUInt16(s, uint16_t(children_.count())) && writeUInt16(s, uint16_t(materials_.count()));
    for (int i = 0; ok && i < children_.count(); ++i) {
        ok = children_[i]->write(s);
    }
    for (int i = 0; ok && i < materials_.count(); ++i) {
        ok = materials_[i]->write(s);
    }
    if (ok && !wasOpen) {
        s.setSize(s.tell());
    }
    if (!wasOpen) {
        s.close();
    }
    return ok;
}

bool ModelReader::setMode(uint16_t mode) {
    mode_ = mode;
    return true;
}

// Common exit of read() once the stream is open. It closes the stream only if read() opened it, so
// a stream the caller had open stays open.
bool ModelReader::finish(bool wasOpen, bool ok) {
    reset();
    if (!wasOpen) {
        stream_->close();
    }
    return ok;
}

bool ModelReader::read(SceneNode& node) {
    reset();
    // Kind 1 is what makes the cast to Scene below valid.
    if (node.kind() != 1 || !stream_) {
        return false;
    }
    auto& scene = static_cast<Scene&>(node);
    // ReadUnlessLoaded still reads a scene that is at Header, beginning with the magic again.
    // HeaderOnly leaves both Header and Loaded scenes alone, and Always goes on in every state.
    if ((mode_ == HeaderOnly && scene.state() != SceneNode::State::Empty) ||
        (mode_ == ReadUnlessLoaded && scene.state() == SceneNode::State::Loaded)) {
        return true;
    }
    const bool wasOpen = stream_->isOpen();
    if (!stream_->open()) {
        return false;
    }
    scene.clear(false);
    scene_ = &scene;
    uint16_t magic = 0;
    if (!readUInt16(*stream_, magic) || magic != kModelMagic || !readHeader(*stream_, scene.origin(), scene.bounds())) {
        scene.clear(false);
        return finish(wasOpen, false);
    }
    if (mode_ == HeaderOnly) {
        scene.setState(SceneNode::State::Header);
        return finish(wasOpen, true);
    }
    if (!readBody(scene)) {
        scene.clear(false);
        return finish(wasOpen, false);
    }
    scene.setState(SceneNode::State::Loaded);
    return finish(wasOpen, true);
}

bool ModelReader::readBody(Scene& scene) {
    uint16_t nodeCount = 0;
    uint16_t materialCount = 0;
    if (!readUInt16(*stream_, nodeCount) || !readUInt16(*stream_, materialCount)) {
        return false;
    }
    // A damaged count must not make thousands of empty nodes before the
    // reads fail: every node takes at least its vertex count, header and
    // three index counts, so the count cannot exceed what the file still holds.
    const uint32_t remaining = stream_->size() - std::min(stream_->tell(), stream_->size());
    // At 56 bytes a node, 1000 nodes need 56000 bytes. The product cannot overflow, as 65535 nodes
    // make 3669960.
    if (uint32_t(nodeCount) * kMinNodeBytes > remaining) {
        return false;
    }
    // All nodes are made before the first is read, since addMeshNode() inserts at index 0: adding
    // between reads would shift the filled nodes, and children()[i] would name the wrong one.
    for (uint16_t i = 0; i < nodeCount; ++i) {
        if (!scene.addMeshNode()) {
            return false;
        }
    }
    for (int i = 0; i < nodeCount; ++i) {
        MeshNode* node = scene.children()[i];
        // The material index is checked only if the mesh draws something; without indices it may
        // have any value. strips() is set whenever the node's read() succeeded.
        if (!node->read(*stream_) || (node->strips()->maxIndex() >= 0 && node->materialIndex() >= materialCount)) {
            return false;
        }
    }
    // Materials are appended, so index i is the one just added and can be read right away.
    for (uint16_t i = 0; i < materialCount; ++i) {
        if (!scene.addMaterial() || !scene.materials()[i]->read(*stream_)) {
            return false;
        }
    }
    return true;
}

}  // namespace korvel
