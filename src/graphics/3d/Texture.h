// Textures of 3D models: decoders of the three texture file formats (the
// program's raw 0xFAFA format, 24-bit BMP, TGA) into 8-bit RGB or RGBA rows
// bottom to top, the upload with program-made reduced levels, and the
// reference-counted cache that shares uploads between materials.
#pragma once

#include "graphics/util/IdMap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korvel {

class ModelStream;

// Largest picture the decoders accept, per side and in pixels: bounds the
// memory a hostile header can ask for.
constexpr uint32_t kMaxTextureSide = 4096;
constexpr uint64_t kMaxTexturePixels = uint64_t(4096) * 4096;

class TextureDecoder {
public:
    enum Type : uint8_t { None = 0, Rgb = 1, Rgba = 2 };

    explicit TextureDecoder(ModelStream* stream) : stream_(stream) {}
    virtual ~TextureDecoder() = default;

    bool load();
    // Nearest-sample scaling of the decoded picture; empty when none.
    std::vector<uint8_t> resample(uint32_t newWidth, uint32_t newHeight) const;
    void clear();
    bool hasPixels() const { return !pixels_.empty() && type_ != None; }
    bool saveRaw(ModelStream& stream) const;

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    Type type() const { return type_; }
    ModelStream* stream() const { return stream_; }
    uint32_t bytesPerPixel() const { return type_ == Rgba ? 4 : 3; }

protected:
    // Decodes the open stream; on success sets the size, pixels and type.
    virtual bool decode(ModelStream& stream) = 0;
    // Sizes checked against the caps, in 64 bits.
    bool setPicture(uint64_t width, uint64_t height, Type type);

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::vector<uint8_t> pixels_;
    Type type_ = None;

private:
    ModelStream* stream_;
};

class RawTextureDecoder : public TextureDecoder {
public:
    using TextureDecoder::TextureDecoder;

protected:
    bool decode(ModelStream& stream) override;
};

class BmpTextureDecoder : public TextureDecoder {
public:
    using TextureDecoder::TextureDecoder;

protected:
    bool decode(ModelStream& stream) override;
};

class TgaTextureDecoder : public TextureDecoder {
public:
    using TextureDecoder::TextureDecoder;

protected:
    bool decode(ModelStream& stream) override;
};

// Chooses the decoder by sniffing the stream (raw magic, "BM", else TGA).
std::unique_ptr<TextureDecoder> openTextureDecoder(ModelStream* stream);
uint32_t nearestPowerOfTwo(uint32_t n);
// The wrap modes the next upload uses (GL enums).
void setTextureWrap(int wrapS, int wrapT);

class Texture {
public:
    Texture() = default;
    ~Texture() { release(); }
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    void release();
    uint32_t name() const { return name_; }
    bool isLoaded() const { return loaded_; }

private:
    friend bool uploadTexture(Texture& texture, ModelStream* stream, int minFilter, int magFilter);
    uint32_t name_ = 0;
    bool loaded_ = false;
};

// Decodes the stream and uploads it with every reduced level down to 1 × 1.
bool uploadTexture(Texture& texture, ModelStream* stream, int minFilter, int magFilter);

// The size of each level an upload of a w × h picture makes.
std::vector<std::pair<uint32_t, uint32_t>> textureLevelSizes(uint32_t width, uint32_t height);

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache() { clear(); }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    Texture* acquire(uint32_t id, ModelStream* stream);
    void release(uint32_t id);
    void clear();
    std::size_t count() const { return entries_.size(); }

private:
    struct Entry {
        std::unique_ptr<Texture> texture;
        int32_t references = 0;
    };
    IdMap<uint32_t, Entry> entries_;
};

}  // namespace korvel
