// The scene graph of one 3D model: a Scene owns its meshes and materials and
// is read from and written to the model file format (magic 0xCABA).
#pragma once

#include "graphics/model/Bounds.h"
#include "graphics/model/Material.h"
#include "graphics/model/TriangleStrips.h"
#include "graphics/util/IndexedList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korvel {

class ModelReader;
class ModelStream;

class SceneNode {
public:
    enum class State : uint8_t { Empty = 0, Header = 1, Loaded = 2 };

    virtual ~SceneNode() = default;
    virtual int kind() const = 0;  // 1 scene, 2 mesh
    virtual bool setReader(ModelReader* reader) = 0;
    virtual void computeBounds() = 0;
    virtual void scale(Fixed sx, Fixed sy, Fixed sz) = 0;
    virtual void translate(Fixed dx, Fixed dy, Fixed dz) = 0;
    virtual void flipNormals() = 0;
    virtual void clear(bool keepStructure);

    Bounds& bounds() { return bounds_; }
    const Bounds& bounds() const { return bounds_; }
    FixedVec3& origin() { return origin_; }
    const FixedVec3& origin() const { return origin_; }
    State state() const { return state_; }
    void setState(State state) { state_ = state; }

protected:
    Bounds bounds_;
    FixedVec3 origin_;
    State state_ = State::Empty;
    ModelReader* reader_ = nullptr;
};

class MeshNode : public SceneNode {
public:
    int kind() const override { return 2; }
    // Meshes are only read as part of their scene.
    bool setReader(ModelReader* reader) override;
    void computeBounds() override;
    void scale(Fixed sx, Fixed sy, Fixed sz) override;
    void translate(Fixed dx, Fixed dy, Fixed dz) override;
    void flipNormals() override;
    void clear(bool keepStructure) override;

    bool read(ModelStream& stream);
    bool write(ModelStream& stream) const;

    uint16_t vertexCount() const { return uint16_t(vertices_.size()); }
    const std::vector<FixedVec3>& vertices() const { return vertices_; }
    const std::vector<FixedVec3>& normals() const { return normals_; }
    // Pairs s, t; empty when the mesh has none.
    const std::vector<Fixed>& textureCoordinates() const { return texCoords_; }
    uint16_t materialIndex() const { return materialIndex_; }
    const TriangleStrips* strips() const { return strips_.get(); }

    void setGeometry(std::vector<FixedVec3> vertices, std::vector<FixedVec3> normals, std::vector<Fixed> texCoords);
    void setMaterialIndex(uint16_t index) { materialIndex_ = index; }
    void setStrips(std::unique_ptr<TriangleStrips> strips) { strips_ = std::move(strips); }

private:
    std::vector<FixedVec3> vertices_;
    std::vector<FixedVec3> normals_;
    std::vector<Fixed> texCoords_;
    uint16_t materialIndex_ = 0;
    std::unique_ptr<TriangleStrips> strips_;
};

class Scene : public SceneNode {
public:
    Scene() = default;
    ~Scene() override;

    int kind() const override { return 1; }
    bool setReader(ModelReader* reader) override;
    void computeBounds() override;
    void scale(Fixed sx, Fixed sy, Fixed sz) override;
    void translate(Fixed dx, Fixed dy, Fixed dz) override;
    void flipNormals() override;
    void clear(bool keepStructure) override;

    bool save(ModelStream& stream) const;
    // A new empty mesh at index 0; a new default material at the end.
    bool addMeshNode();
    bool addMaterial();
    const IndexedList<MeshNode*>& children() const { return children_; }
    const IndexedList<Material*>& materials() const { return materials_; }
    uint32_t vertexCount() const;

private:
    IndexedList<MeshNode*> children_;
    IndexedList<Material*> materials_;
};

class ModelReader {
public:
    enum Mode : uint16_t { ReadUnlessLoaded = 0, HeaderOnly = 1, Always = 2 };

    explicit ModelReader(ModelStream* stream) : stream_(stream) {}
    virtual ~ModelReader() = default;

    // Reads the stream into the scene. Indices must lie below their mesh's
    // vertex count and material indices below the material count, else the
    // model is refused: a model from a map file is outside data.
    virtual bool read(SceneNode& scene);
    virtual bool setMode(uint16_t mode);
    void reset() { scene_ = nullptr; }

private:
    bool readBody(Scene& scene);
    bool finish(bool wasOpen, bool ok);

    ModelStream* stream_;
    Scene* scene_ = nullptr;
    uint16_t mode_ = ReadUnlessLoaded;
};

}  // namespace korvel
