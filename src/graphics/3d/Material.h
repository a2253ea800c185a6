// The surface of a mesh: colours, shininess and an optional texture from the
// model store, shared through the renderer's texture cache.
#pragma once

#include "graphics/3d/FixedMath.h"

#include <array>
#include <cstdint>

namespace korvel {

class ModelStream;
class Texture;

class Material {
public:
    static constexpr uint8_t kRepeatS = 1;
    static constexpr uint8_t kRepeatT = 2;
    static constexpr uint8_t kAlpha = 4;
    static constexpr uint32_t kRecordSize = 61;

    using Colour = std::array<Fixed, 4>;

    Material() = default;
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    bool read(ModelStream& stream);
    bool write(ModelStream& stream) const;

    void apply() const;
    void unapply() const;
    // Loads the texture of the texture id through the renderer's store and
    // cache; false when there is none to load or it cannot be read.
    bool loadTexture();
    void releaseTexture();

    const Colour& ambient() const { return ambient_; }
    const Colour& diffuse() const { return diffuse_; }
    const Colour& specular() const { return specular_; }
    Fixed shininess() const { return shininess_; }
    uint32_t reserved() const { return reserved_; }
    uint32_t textureId() const { return textureId_; }
    uint8_t flags() const { return flags_; }
    const Texture* texture() const { return texture_; }
    void setAmbient(const Colour& c) { ambient_ = c; }
    void setDiffuse(const Colour& c) { diffuse_ = c; }
    void setSpecular(const Colour& c) { specular_ = c; }
    void setReserved(uint32_t r) { reserved_ = r; }
    void setTextureId(uint32_t id) { textureId_ = id; }
    void setFlags(uint8_t flags) { flags_ = flags; }
    void setFlag(uint8_t mask, bool on) { flags_ = on ? uint8_t(flags_ | mask) : uint8_t(flags_ & ~mask); }
    void setAlpha(bool on) { setFlag(kAlpha, on); }

private:
    Colour ambient_{0x3333, 0x3333, 0x3333, kFixedOne};
    Colour diffuse_{0xCCCC, 0xCCCC, 0xCCCC, kFixedOne};
    Colour specular_{0, 0, 0, kFixedOne};
    Fixed shininess_ = 1677721;
    uint32_t reserved_ = 0;
    uint32_t textureId_ = 0;
    uint8_t flags_ = kRepeatS | kRepeatT;
    Texture* texture_ = nullptr;
};

}  // namespace korvel
