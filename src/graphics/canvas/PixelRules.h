// Colour and pixel rules of every drawing routine: ARGB words 0xAARRGGBB,
// RGB565 pixels, the packed form (alpha in bits 31-24, RGB565 in bits 15-0)
// and the per-field blend with floor rounding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel {

inline constexpr uint16_t argbTo565(uint32_t c) {
    return uint16_t(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}

inline constexpr uint32_t packColor(uint32_t argb) {
    return (argb & 0xFF000000u) | argbTo565(argb);
}

inline constexpr uint8_t alphaOf(uint32_t c) {
    return uint8_t(c >> 24);
}

// dst + ((src - dst) x a >> 8) per field, arithmetic shift (toward minus
// infinity), so a = 255 stops one step short of a brighter src. Weights are
// 0 .. 255. Each field is blended at its own scale, where the difference
// times the weight fits 16 bits: said so by the casts, loops over runs of
// pixels vectorise with eight pixels to a register.
inline constexpr uint16_t blend565(uint16_t dst, uint16_t src, int a) {
    const int r = (dst >> 11) + (int16_t(((src >> 11) - (dst >> 11)) * a) >> 8);
    const int g = ((dst >> 5) & 63) + (int16_t((((src >> 5) & 63) - ((dst >> 5) & 63)) * a) >> 8);
    const int b = (dst & 31) + (int16_t(((src & 31) - (dst & 31)) * a) >> 8);
    return uint16_t((r << 11) | (g << 5) | b);
}

// blend565 over count pixels with one colour and weight, written as
// (dst x (256 - a) + src x a) >> 8 per field, which floors alike, with the
// colour's share worked out once. Red is kept three bits up, so that one
// mask both floors and places it. At weight 128 the blend is the floored
// average of the two pixels, field by field.
inline void blendRun565(uint16_t* pixels, size_t count, uint16_t colour, int weight) {
    if (weight == 128) {
        for (size_t i = 0; i < count; ++i) {
            const uint16_t d = pixels[i];
            pixels[i] = uint16_t((d & colour) + (((d ^ colour) & 0xF7DE) >> 1));
        }
        return;
    }
    const uint16_t keep = uint16_t(256 - weight);
    const uint16_t keepRed = uint16_t(keep * 8);
    const uint16_t addRed = uint16_t((colour >> 11) * weight * 8);
    const uint16_t addGreen = uint16_t(((colour >> 5) & 63) * weight);
    const uint16_t addBlue = uint16_t((colour & 31) * weight);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t d = pixels[i];
        const uint16_t r = uint16_t(uint16_t((d >> 11) * keepRed + addRed) & 0xF800);
        const uint16_t g = uint16_t((uint16_t(((d >> 5) & 63) * keep + addGreen) >> 3) & 0x07E0);
        const uint16_t b = uint16_t(uint16_t((d & 31) * keep + addBlue) >> 8);
        pixels[i] = uint16_t(r | g | b);
    }
}

// Each of count pixels toward the colour by its own coverage: 255 stores
// the colour, 0 leaves the pixel, others blend.
inline void coverRun565(uint16_t* pixels, const uint8_t* coverage, int count, uint16_t colour) {
    for (int i = 0; i < count; ++i) {
        const uint8_t c = coverage[i];
        const uint16_t blended = blend565(pixels[i], colour, c);
        pixels[i] = c == 255 ? colour : blended;
    }
}

// A pixel's fields spread into 16-bit lanes of a 64-bit word (red, green,
// blue from the top), where a sequence of blends of one pixel runs without
// unpacking and packing at each step: dst x (256 - a) + src x a stays
// below 2^15 in every lane, so one multiply serves the three fields, and
// the shift and mask floor them as blend565 does.
inline constexpr uint64_t spread565(uint16_t p) {
    return (uint64_t(p >> 11) << 32) | (uint64_t((p >> 5) & 63) << 16) | uint64_t(p & 31);
}

inline constexpr uint16_t pack565(uint64_t v) {
    return uint16_t(((v >> 32) << 11) | (((v >> 16) & 63) << 5) | (v & 31));
}

inline constexpr uint64_t blendSpread565(uint64_t dst, uint64_t src, int a) {
    return ((dst * uint64_t(256 - a) + src * uint64_t(a)) >> 8) & 0x000000FF00FF00FFull;
}

// Stores the colour when opaque, blends it at its alpha otherwise.
inline constexpr uint16_t putPacked(uint16_t dst, uint32_t packed) {
    const int a = int(packed >> 24);
    return a == 255 ? uint16_t(packed) : blend565(dst, uint16_t(packed), a);
}

// ARGB over ARGB for drawing into 32-bit buffers.
inline constexpr uint32_t blendArgb(uint32_t s, uint32_t d) {
    const int32_t sa = int32_t(s >> 24);
    const int32_t da = int32_t(d >> 24);
    const int32_t f = (da * sa) >> 8;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t sc = int32_t((s >> shift) & 0xFF);
        const int32_t dc = int32_t((d >> shift) & 0xFF);
        out |= uint32_t((dc + (((sc - dc) * f) >> 8)) & 0xFF) << shift;
    }
    int32_t alpha = 255;
    if (da != 255 && sa != 255) {
        alpha = f + (da > sa ? da : sa);
        if (alpha > 255) alpha = 255;
    }
    return out | (uint32_t(alpha) << 24);
}

inline constexpr uint32_t withAlpha(uint32_t argb, int alpha) {
    return (argb & 0x00FFFFFFu) | (uint32_t(alpha) << 24);
}

}  // namespace korvel
