/*
 * Decodes raw, BMP and TGA pictures and uploads them as mipmapped GL textures, shared by id
 * through a reference-counted cache. A cache miss leads to uploadTexture, which picks a decoder
 * from the leading bytes, loads tightly packed RGB or RGBA pixels, and resamples them to
 * power-of-two levels. Rows are stored bottom first, as GL expects. The wrap mode is shared state
 * read at upload time, so it must be set before a texture is first acquired. Streams are left open
 * or closed as they were found.
 */
#include "graphics/3d/Texture.h"

#include "graphics/model/ModelStream.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korvel {
namespace {

constexpr uint16_t kRawMagic = 0xFAFA;

// Applies to later uploads until changed; textures already uploaded keep the mode they were given.
int gWrapS = GL_REPEAT;
int gWrapT = GL_REPEAT;

uint16_t le16(const uint8_t* p) {
    // Built from single bytes, so neither host byte order nor alignment matters.
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
    // Each byte is widened before the shift, as a top byte of 0x80 or more would overflow a signed
    // int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// One TGA pixel of 2, 3 or 4 bytes as R, G, B[, A].
void convertTgaPixel(const uint8_t* in, uint32_t bytes, uint8_t* out) {
    // Two bytes hold 1 bit of alpha and 5 bits each of red, green and blue, with green split
    // across both. Each part moves to the top of its output byte: 0x7C00 gives red 248, and the
    // alpha bit gives 128 or 0.
    if (bytes == 2) {
        const uint8_t lo = in[0];
        const uint8_t hi = in[1];
        out[0] = uint8_t((hi & 0x7C) << 1);
        out[1] = uint8_t(((hi & 0x03) << 6) | ((lo >> 5) << 3));
        out[2] = uint8_t((lo & 0x1F) << 3);
        out[3] = uint8_t(hi & 0x80);
        return;
    }
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    // Three-byte pixels go to a three-byte slot, so a fourth write would spill into the next
    // pixel.
    if (bytes == 4) {
        out[3] = in[3];
    }
}

}  // namespace

void setTextureWrap(int wrapS, int wrapT) {
    gWrapS = wrapS;
    gWrapT = wrapT;
}

bool TextureDecoder::setPicture(uint64_t width, uint64_t height, Type type) {
    // Both sides are checked before they are multiplied, so the product is formed only from
    // bounded values.
    if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide ||
        width * height > kMaxTexturePixels) {
        return false;
    }
    width_ = uint32_t(width);
    height_ = uint32_t(height);
    type_ = type;
    pixels_.assign(std::size_t(width * height * bytesPerPixel()), 0);
    return true;
}

void TextureDecoder::clear() {
    pixels_ = {};
    type_ = None;
    width_ = height_ = 0;
}

bool TextureDecoder::load() {
    clear();
    if (!stream_) {
        return false;
    }
    // Recorded before opening, so that a stream the caller had open stays open afterwards.
    const bool wasOpen = stream_->isOpen();
    if (!stream_->open()) {
        return false;
    }
    if (!decode(*stream_)) {
        // A decoder can fail after the buffer has been allocated. Clearing it drops the half-read
        // picture and makes hasPixels false, which is the result returned.
        clear();
    }
    if (!wasOpen) {
        stream_->close();
    }
    return hasPixels();
}

std::vector<uint8_t> TextureDecoder::resample(uint32_t newWidth, uint32_t newHeight) const {
    if (!hasPixels() || newWidth == 0 || newHeight == 0) {
        return {};
    }
    const uint32_t bpp = bytesPerPixel();
    std::vector<uint8_t> out(std::size_t(newWidth) * newHeight * bpp);
    for (uint32_t y = 0; y < newHeight; ++y) {
        // Picks one source row without blending. The ratio ends at exactly 1, so the last row maps
        // to height_ − 1 and never beyond. The same formula for columns takes a width of 3 to 4 by
        // reading columns 0, 1, 1, 2.
        const auto sy = uint32_t((float(y + 1) / float(newHeight)) * float(height_ - 1));
        for (uint32_t x = 0; x < newWidth; ++x) {
            const auto sx = uint32_t((float(x + 1) / float(newWidth)) * float(width_ - 1));
            std::memcpy(&out[(std::size_t(y) * newWidth + x) * bpp], &pixels_[(std::size_t(sy) * width_ + sx) * bpp],
                        bpp);
        }
    }
    return out;
}

bool TextureDecoder::saveRaw(ModelStream& s) const {
    if (!hasPixels()) {
        return false;
    }
    const bool wasOpen = s.isOpen();
    if (!s.open()) {
        return false;
    }
    const uint8_t type = type_;
    // Writes the 11-byte header that RawTextureDecoder reads back: magic at 0, width at 2, height
    // at 6, type at 10, then the pixels.
    const bool ok = writeUInt16(s, kRawMagic) && writeUInt32(s, width_) && writeUInt32(s, height_) &&
                    s.write(&type, 1) && s.write(pixels_.data(), uint32_t(pixels_.size()));
    if (ok && !wasOpen) {
        // Ends the stream at the last byte written, so longer old content leaves no tail. The
        // position has to be taken before closing.
        s.setSize(s.tell());
    }
    if (!wasOpen) {
        s.close();
    }
    return ok;
}

bool RawTextureDecoder::decode(ModelStream& s) {
    uint8_t header[11];
    // The type byte is checked here because it is cast to Type below.
    if (!s.read(header, sizeof header) || le16(header) != kRawMagic || (header[10] != Rgb && header[10] != Rgba)) {
        return false;
    }
    return setPicture(le32(header + 2), le32(header + 6), Type(header[10])) &&
           s.read(pixels_.data(), uint32_t(pixels_.size()));
}

bool BmpTextureDecoder::decode(ModelStream& s) {
    uint8_t header[54];
    // Only 24-bit pictures are accepted; the fields used are the pixel offset at 10, width at 18,
    // height at 22 and bit depth at 28.
    if (!s.read(header, sizeof header) || header[0] != 'B' || header[1] != 'M' || le16(header + 28) != 24) {
        return false;
    }
    const auto width = int32_t(le32(header + 18));
    const auto height = int32_t(le32(header + 22));
    // A negative width has no meaning; a negative height marks top-down rows.
    if (width <= 0 || height == 0 || height == INT32_MIN ||
        !setPicture(uint64_t(width), uint64_t(std::abs(int64_t(height))), Rgb)) {
        return false;
    }
    // Rows are padded to a multiple of 4 bytes. As 3 · width + width is such a multiple, the
    // padding is width mod 4: width 5 gives 15 + 1 = 16.
    const uint64_t padding = width_ % 4;
    const uint64_t stride = uint64_t(width_) * 3 + padding;
    // The padding after the last row is not demanded, so a file that ends right after its final
    // pixel still loads: 5 by 2 needs 31 bytes, not 32.
    const uint64_t total = stride * height_ - padding;
    std::vector<uint8_t> rows(total);
    if (!s.seek(le32(header + 10)) || !s.read(rows.data(), uint32_t(total))) {
        return false;
    }
    for (uint32_t y = 0; y < height_; ++y) {
        // A positive height means the file already starts with the bottom row, so the order is
        // kept; a top-down file is flipped.
        const uint32_t outRow = height > 0 ? y : height_ - 1 - y;
        const uint8_t* in = rows.data() + stride * y;
        uint8_t* out = pixels_.data() + std::size_t(outRow) * width_ * 3;
        for (uint32_t x = 0; x < width_; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return true;
}

bool TgaTextureDecoder::decode(ModelStream& s) {
    uint8_t h[18];
    if (!s.read(h, sizeof h)) {
        return false;
    }
    const uint32_t width = le16(h + 12);
    const uint32_t height = le16(h + 14);
    const uint8_t bits = h[16];
    // Both sides are at most 65535, so the product fits 32 bits and is zero only when a side is.
    // Accepted are uncompressed (2) and run-length (10) true-colour pictures without a colour map.
    if (width * height == 0 || h[1] != 0 || (h[2] != 2 && h[2] != 10) || (bits != 16 && bits != 24 && bits != 32)) {
        std::printf(
            "error 5: lSize=%d   lTGAHeader.colourmaptype=%d lTGAHeader.datatypecode=%d  "
            "lTGAHeader.bitsperpixel=%d \n",
            int(width * height), h[1], h[2], bits);
        return false;
    }
    // Skips the optional id field, whose length is the first header byte.
    if (!s.seek(s.tell() + h[0])) {
        return false;
    }
    const uint32_t bytes = bits / 8u;
    // 16-bit pixels carry an alpha bit, so they are expanded to RGBA like 32-bit ones.
    if (!setPicture(width, height, bytes == 3 ? Rgb : Rgba)) {
        return false;
    }
    const uint32_t outBytes = bytesPerPixel();
    // Rows count as top-down if the descriptor bit is set or the y origin is not zero; the first
    // row in the file then goes to the last row of the buffer.
    const bool rowsDown = le16(h + 10) != 0 || (h[17] & 0x20);
    const bool colsDown = le16(h + 8) != 0;
    const int64_t rowStep = rowsDown ? -1 : 1;
    const int64_t colStep = colsDown ? -1 : 1;
    const int64_t startRow = rowsDown ? height - 1 : 0;
    const int64_t startCol = colsDown ? width - 1 : 0;
    uint8_t in[4];
    auto store = [&](int64_t index) { convertTgaPixel(in, bytes, &pixels_[std::size_t(index) * outBytes]); };
    if (h[2] == 2) {
        for (int64_t r = 0, row = startRow; r < height; ++r, row += rowStep) {
            for (int64_t c = 0, col = startCol; c < width; ++c, col += colStep) {
                if (!s.read(in, bytes)) {
                    return false;
                }
                store(row * width + col);
            }
        }
        return true;
    }
    const int64_t total = int64_t(width) * height;
    int64_t index = startRow * width + startCol;
    auto advance = [&] {
        index += colStep;
        // With columns rising and rows falling, running off the end of a row lands on the start of
        // the row above, so two rows are taken back. At width 4, index 11 steps to 12, then 12 − 8
        // = 4, the start of row 1.
        if (colStep != rowStep && uint32_t(index) % width == 0) {
            index += 2 * int64_t(width) * rowStep;
        }
    };
    // The picture is done when the index leaves the buffer at either end. Packets may run across
    // rows, and any excess in the last one is dropped.
    while (index >= 0 && index < total) {
        uint8_t packet = 0;
        if (!s.read(&packet, 1)) {
            return false;
        }
        // The low seven bits hold the count less one and the top bit marks a run: 0x83 is one
        // pixel repeated 4 times.
        const int count = (packet & 0x7F) + 1;
        const bool repeated = packet & 0x80;
        for (int i = 0; i < count && index >= 0 && index < total; ++i) {
            // A run reads its pixel once and reuses it from the buffer; a literal packet reads one
            // per step.
            if ((i == 0 || !repeated) && !s.read(in, bytes)) {
                return false;
            }
            store(index);
            advance();
        }
    }
    return true;
}

std::unique_ptr<TextureDecoder> openTextureDecoder(ModelStream* stream) {
    if (!stream) {
        return nullptr;
    }
    // Each probe returns to this position, so the chosen decoder starts at the header. The stream
    // must already be open and must outlive the decoder.
    const uint32_t start = stream->tell();
    uint8_t head[14];
    const bool raw = stream->read(head, 2) && le16(head) == kRawMagic;
    stream->seek(start);
    if (raw) {
        return std::make_unique<RawTextureDecoder>(stream);
    }
    const bool bmp = stream->read(head, 14) && head[0] == 'B' && head[1] == 'M';
    stream->seek(start);
    if (bmp) {
        return std::make_unique<BmpTextureDecoder>(stream);
    }
    // TGA has no signature at its start, so it is the fallback, and its own header check rejects
    // anything else.
    return std::make_unique<TgaTextureDecoder>(stream);
}

uint32_t nearestPowerOfTwo(uint32_t n) {
    if (n < 2) {
        return 1;
    }
    // 64 bits, because a 32-bit value would wrap to zero for n above 2^31 and never end the loop.
    uint64_t p = 1;
    while (p < n) {
        p <<= 1;
    }
    const uint64_t q = p / 2;
    // A tie goes up: 5 lies between 4 and 8 and gives 4, while 6 is equally far from both and
    // gives 8.
    return uint32_t((p - n > n - q) ? q : p);
}

std::vector<std::pair<uint32_t, uint32_t>> textureLevelSizes(uint32_t width, uint32_t height) {
    const uint32_t w = nearestPowerOfTwo(width);
    const uint32_t h = nearestPowerOfTwo(height);
    std::vector<std::pair<uint32_t, uint32_t>> sizes{{w, h}};
    // Sides halve from the base size and stop at 1 separately, until both are 1: 8 by 2 is
    // followed by 4 by 1, 2 by 1 and 1 by 1.
    for (uint32_t k = 1; sizes.back() != std::pair<uint32_t, uint32_t>{1, 1}; ++k) {
        sizes.emplace_back(std::max(1u, w >> k), std::max(1u, h >> k));
    }
    return sizes;
}

void Texture::release() {
    if (loaded_) {
        glDeleteTextures(1, &name_);
        name_ = 0;
        loaded_ = false;
    }
}

bool uploadTexture(Texture& texture, ModelStream* stream, int minFilter, int magFilter) {
    // The old picture goes first, so a failed upload leaves the texture unloaded rather than
    // showing the previous one.
    texture.release();
    if (!stream) {
        return false;
    }
    const bool wasOpen = stream->isOpen();
    if (!stream->open()) {
        return false;
    }
    auto decoder = openTextureDecoder(stream);
    if (!decoder || !decoder->load()) {
        if (!wasOpen) {
            stream->close();
        }
        return false;
    }
    glGenTextures(1, &texture.name_);
    // Rows are packed without padding. Under GL's default alignment of 4, a 2-pixel RGB row of 6
    // bytes would be read as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture.name_);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, gWrapS);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, gWrapT);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    // All levels are supplied below. A mipmap filter needs the full chain down to 1 by 1, or GL
    // treats the texture as incomplete.
    glTexParameterx(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    const GLenum format = decoder->type() == TextureDecoder::Rgba ? GL_RGBA : GL_RGB;
    const auto sizes = textureLevelSizes(decoder->width(), decoder->height());
    for (std::size_t level = 0; level < sizes.size(); ++level) {
        const auto [w, h] = sizes[level];
        const bool same = w == decoder->width() && h == decoder->height();
        // Every level is sampled from the full picture, not from the level above, so errors do not
        // add up; a level of the original size is used without a copy.
        const std::vector<uint8_t> scaled = same ? std::vector<uint8_t>() : decoder->resample(w, h);
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(format), GLsizei(w), GLsizei(h), 0, format, GL_UNSIGNED_BYTE,
                     same ? decoder->pixels().data() : scaled.data());
    }
    if (!wasOpen) {
        stream->close();
    }
    texture.loaded_ = true;
    return true;
}

Texture* TextureCache::acquire(uint32_t id, ModelStream* stream) {
    // A hit ignores the stream and the current wrap mode. Each successful acquire, hit or miss,
    // needs its own release.
    if (auto it = entries_.find(id); it != entries_.end()) {
        ++it->second.references;
        return it->second.texture.get();
    }
    if (!stream) {
        return nullptr;
    }
    auto texture = std::make_unique<Texture>();
    // A failed upload adds no entry, so a later acquire of the same id tries again.
    if (!uploadTexture(*texture, stream, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST)) {
        return nullptr;
    }
    // Taken before the move empties the local pointer; the cache stays the owner.
    Texture* result = texture.get();
    entries_.emplace(id, Entry{std::move(texture), 1});
    return result;
}

void TextureCache::release(uint32_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) {
        return;
    }
    // Dropping the last reference destroys the texture, and pointers handed out for this id become
    // invalid.
    if (--it->second.references <= 0) {
        entries_.erase(it);
    }
}

void TextureCache::clear() {
    // Drops the entries whatever their counts; a release that comes later finds no entry and does
    // nothing.
    entries_.clear();
}

}  // namespace korvel
