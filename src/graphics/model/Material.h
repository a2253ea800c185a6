// The surface of a mesh: colours, shininess and the id of an optional
// texture in the model store. The 3D renderer loads the texture and hands
// the material its share of it, which the material gives back when it goes.
#pragma once

#include "graphics/model/FixedMath.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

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
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    bool read(ModelStream& stream);
    bool write(ModelStream& stream) const;

    const Colour& ambient() const { return ambient_; }
    const Colour& diffuse() const { return diffuse_; }
    const Colour& specular() const { return specular_; }
    Fixed shininess() const { return shininess_; }
    uint32_t reserved() const { return reserved_; }
    uint32_t textureId() const { return textureId_; }
    uint8_t flags() const { return flags_; }
    const Texture* texture() const { return texture_.get(); }
    // The loaded texture of the texture id; its release goes with the last
    // share, so a material need not know who loaded it.
    void setTexture(std::shared_ptr<const Texture> texture) { texture_ = std::move(texture); }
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
    std::shared_ptr<const Texture> texture_;
};

}  // namespace korvel
