/*
 * Holds a mesh's surface settings, moves them to and from a stream as one fixed record, and turns
 * them into GL state around a draw. Reading fills in only the texture id; the picture itself comes
 * later from loadTexture, which borrows it from the renderer's shared cache until releaseTexture
 * gives the share back. A draw belongs between apply and unapply, which must see the same flags
 * and texture.
 */
#include "graphics/3d/Material.h"

#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/3d/ModelStore.h"
#include "graphics/3d/ModelStream.h"
#include "graphics/3d/Texture.h"

#include <GLES/gl.h>

namespace korvel {

Material::~Material() {
    releaseTexture();
}

bool Material::read(ModelStream& s) {
    // The order is the record format and must match write: 4 bytes of id, three colours of 16,
    // then 4, 4 and 1 make the 61 of kRecordSize. A failed read ends the chain, so later fields
    // keep their old values.
    return readUInt32(s, textureId_) && readFixedWords(s, ambient_.data(), 4) &&
           readFixedWords(s, diffuse_.data(), 4) && readFixedWords(s, specular_.data(), 4) &&
           readFixedWords(s, &shininess_, 1) && readUInt32(s, reserved_) && s.read(&flags_, 1);
}

bool Material::write(ModelStream& s) const {
    return writeUInt32(s, textureId_) && writeFixedWords(s, ambient_.data(), 4) &&
           writeFixedWords(s, diffuse_.data(), 4) && writeFixedWords(s, specular_.data(), 4) &&
           writeFixedWords(s, &shininess_, 1) && writeUInt32(s, reserved_) && s.write(&flags_, 1);
}

void Material::apply() const {
    glMaterialxv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient_.data());
    glMaterialxv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse_.data());
    glMaterialxv(GL_FRONT_AND_BACK, GL_SPECULAR, specular_.data());
    glMaterialx(GL_FRONT_AND_BACK, GL_SHININESS, shininess_);
    LandmarkRenderer& r = LandmarkRenderer::instance();
    // Without a texture kAlpha has no effect, and state left on by an earlier draw is cleared
    // here.
    if (!texture_) {
        r.disableCap(LandmarkRenderer::kAlphaTest);
        r.disableCap(LandmarkRenderer::kBlend);
        r.disableCap(LandmarkRenderer::kTexture2D);
        return;
    }
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    r.enableCap(LandmarkRenderer::kTexture2D);
    if (flags_ & kAlpha) {
        r.enableCap(LandmarkRenderer::kBlend);
        r.enableCap(LandmarkRenderer::kAlphaTest);
    } else {
        r.disableCap(LandmarkRenderer::kAlphaTest);
        r.disableCap(LandmarkRenderer::kBlend);
    }
    glBindTexture(GL_TEXTURE_2D, texture_->name());
}

void Material::unapply() const {
    if (!texture_) {
        return;
    }
    LandmarkRenderer& r = LandmarkRenderer::instance();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    r.disableCap(LandmarkRenderer::kTexture2D);
    if (flags_ & kAlpha) {
        r.disableCap(LandmarkRenderer::kAlphaTest);
        r.disableCap(LandmarkRenderer::kBlend);
    }
}

bool Material::loadTexture() {
    releaseTexture();
    LandmarkRenderer& r = LandmarkRenderer::instance();
    ModelStore* store = r.modelStore();
    std::unique_ptr<ModelStream> stream = store ? store->openModel(textureId_, true) : nullptr;
    if (!stream) {
        return false;
    }
    // The upload takes its wrap mode from shared state, so this must come before acquire.
    setTextureWrap((flags_ & kRepeatS) ? GL_REPEAT : GL_CLAMP_TO_EDGE,
                   (flags_ & kRepeatT) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    if (textureId_ != 0) {
        texture_ = r.textureCache().acquire(textureId_, stream.get());
    }
    stream->close();
    return texture_ != nullptr;
}

void Material::releaseTexture() {
    if (!texture_) {
        return;
    }
    // The renderer and its cache may be gone before the last material. The id is the cache key, so
    // it is zeroed only after this.
    if (LandmarkRenderer::exists()) {
        LandmarkRenderer::instance().textureCache().release(textureId_);
    }
    texture_ = nullptr;
    textureId_ = 0;
}

}  // namespace korvel
