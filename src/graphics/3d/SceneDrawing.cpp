/*
 * Loads the textures of a model's scene and draws its meshes through GL. loadSceneTextures runs
 * once first and gives materials shared pointers that return their cache reference when the last
 * copy goes. drawScene then matches meshes with materials by index, and for each mesh sets the
 * array pointers, applies the material, draws the indexed triangles and undoes the texture state.
 * Capability switches go through the renderer rather than straight to GL.
 */
#include "graphics/3d/SceneDrawing.h"

#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/model/ModelStore.h"
#include "graphics/model/Scene.h"

#include <GLES/gl.h>

namespace korvel {
namespace {

// The cache's texture of the material's id, given back to the cache with
// the last share (unless the renderer, and its cache, went first).
std::shared_ptr<const Texture> loadTexture(const Material& material) {
    LandmarkRenderer& r = LandmarkRenderer::instance();
    ModelStore* store = r.modelStore();
    std::unique_ptr<ModelStream> stream = store ? store->openModel(material.textureId(), true) : nullptr;
    if (!stream) {
        return nullptr;
    }
    // Must precede acquire, because an upload picks up the wrap mode from shared state.
    setTextureWrap((material.flags() & Material::kRepeatS) ? GL_REPEAT : GL_CLAMP_TO_EDGE,
                   (material.flags() & Material::kRepeatT) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    const Texture* texture = r.textureCache().acquire(material.textureId(), stream.get());
    stream->close();
    // A failed acquire takes no reference, so there is nothing to give back and no deleter is
    // attached.
    if (!texture) {
        return nullptr;
    }
    // The deleter frees no memory: the cache owns the texture and only a reference is returned.
    // The id is captured by value so that the right entry is released even if the material has
    // changed or gone.
    return {texture, [id = material.textureId()](const Texture*) {
                if (LandmarkRenderer::exists()) {
                    LandmarkRenderer::instance().textureCache().release(id);
                }
            }};
}

// Alpha test and blending are switched together, so they cannot get out of step.
void setTextureCaps(LandmarkRenderer& r, bool texture, bool alpha) {
    for (int cap : {LandmarkRenderer::kAlphaTest, LandmarkRenderer::kBlend}) {
        alpha ? r.enableCap(cap) : r.disableCap(cap);
    }
    texture ? r.enableCap(LandmarkRenderer::kTexture2D) : r.disableCap(LandmarkRenderer::kTexture2D);
}

void applyMaterial(const Material& material) {
    glMaterialxv(GL_FRONT_AND_BACK, GL_AMBIENT, material.ambient().data());
    glMaterialxv(GL_FRONT_AND_BACK, GL_DIFFUSE, material.diffuse().data());
    glMaterialxv(GL_FRONT_AND_BACK, GL_SPECULAR, material.specular().data());
    glMaterialx(GL_FRONT_AND_BACK, GL_SHININESS, material.shininess());
    LandmarkRenderer& r = LandmarkRenderer::instance();
    // An untextured material is drawn opaque even when its kAlpha flag is set.
    if (!material.texture()) {
        setTextureCaps(r, false, false);
        return;
    }
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    setTextureCaps(r, true, material.flags() & Material::kAlpha);
    glBindTexture(GL_TEXTURE_2D, material.texture()->name());
}

void unapplyMaterial(const Material& material) {
    // applyMaterial left the capabilities off in this case, so there is nothing to undo.
    if (!material.texture()) {
        return;
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    setTextureCaps(LandmarkRenderer::instance(), false, false);
}

// Vertex, normal and texture-coordinate pointers are set by the caller.
void drawStrips(const TriangleStrips& strips) {
    if (!strips.strip().empty()) {
        // Indices are 16 bits wide, so a mesh can address vertices 0 to 65535. The arrays are read
        // from client memory and must stay alive through the call.
        glDrawElements(GL_TRIANGLE_STRIP, GLsizei(strips.strip().size()), GL_UNSIGNED_SHORT, strips.strip().data());
    }
    if (!strips.loose().empty()) {
        glDrawElements(GL_TRIANGLES, GLsizei(strips.loose().size()), GL_UNSIGNED_SHORT, strips.loose().data());
    }
}

void drawMesh(const MeshNode& mesh, const Material* material, bool plain) {
    if (!mesh.strips() || mesh.vertices().empty()) {
        return;
    }
    // Only the pointers are set here; enabling the vertex and normal arrays is up to the caller.
    glVertexPointer(3, GL_FIXED, 0, mesh.vertices().data());
    glNormalPointer(GL_FIXED, 0, mesh.normals().data());
    // No material state is touched on this path, so the geometry takes whatever GL currently
    // holds.
    if (plain || !material) {
        drawStrips(*mesh.strips());
        return;
    }
    if (material->texture() && !mesh.textureCoordinates().empty()) {
        glTexCoordPointer(2, GL_FIXED, 0, mesh.textureCoordinates().data());
    }
    applyMaterial(*material);
    drawStrips(*mesh.strips());
    unapplyMaterial(*material);
}

}  // namespace

bool loadSceneTextures(Scene& scene) {
    for (int i = 0; i < scene.materials().count(); ++i) {
        Material& material = *scene.materials()[i];
        // Id 0 means the material has no texture, which is not an error.
        if (material.textureId() == 0) {
            continue;
        }
        std::shared_ptr<const Texture> texture = loadTexture(material);
        if (!texture) {
            // Stops at the first failure; materials handled before it keep their textures.
            return false;
        }
        material.setTexture(std::move(texture));
    }
    return true;
}

void drawScene(const Scene& scene, bool plain) {
    for (int i = 0; i < scene.children().count(); ++i) {
        const MeshNode& mesh = *scene.children()[i];
        // An index past the end is tolerated: the mesh is drawn without a material instead of
        // reading outside the list.
        const bool known = mesh.materialIndex() < scene.materials().count();
        drawMesh(mesh, known ? scene.materials()[mesh.materialIndex()] : nullptr, plain);
    }
}

}  // namespace korvel
