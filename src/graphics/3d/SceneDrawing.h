// The GL side of a model's scene graph: its materials' textures loaded
// through the renderer's store and cache, and its meshes drawn.
#pragma once

namespace korvel {

class Scene;

// Hands every material with a texture id its texture from the renderer's
// model store, shared through the texture cache; false when one cannot be
// read (the scene is then unusable).
bool loadSceneTextures(Scene& scene);
// Draws every mesh; plain draws the geometry alone, without materials.
void drawScene(const Scene& scene, bool plain);

}  // namespace korvel
