// Colour and pixel rules of every drawing routine: ARGB words 0xAARRGGBB,
// RGB565 pixels, the packed form (alpha in bits 31-24, RGB565 in bits 15-0)
// and the per-field blend with floor rounding.
#pragma once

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
// infinity), so a = 255 stops one step short of a brighter src.
inline constexpr uint16_t blend565(uint16_t dst, uint16_t src, int a) {
    const int32_t d = dst;
    const int32_t s = src;
    const int32_t r = (d & 0xF800) + ((((s & 0xF800) - (d & 0xF800)) * a) >> 8);
    const int32_t g = (d & 0x07E0) + ((((s & 0x07E0) - (d & 0x07E0)) * a) >> 8);
    const int32_t b = (d & 0x001F) + ((((s & 0x001F) - (d & 0x001F)) * a) >> 8);
    return uint16_t((r & 0xF800) | (g & 0x07E0) | (b & 0x001F));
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
