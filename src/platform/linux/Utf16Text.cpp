/*
 * Converts text between little-endian UTF-16 bytes and UTF-8, one code point at a time.
 * utf16ToUtf8 joins surrogate pairs and writes each result through appendUtf8; utf8ToUtf16 lets
 * nextCodePoint move its index and splits code points above U+FFFF into two units. Units are put
 * together by shifts, so neither the host's byte order nor the alignment of the input matters.
 */
#include "platform/linux/Utf16Text.h"

namespace korvel::platform {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

uint16_t unitAt(const uint8_t* units, size_t i) {
    return uint16_t(units[2 * i] | (units[2 * i + 1] << 8));
}

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void appendUnit(std::string& out, uint32_t unit) {
    out += char(unit & 0xFF);
    out += char(unit >> 8);
}

// The next code point of UTF-8 text at i (advanced past it).
uint32_t nextCodePoint(std::string_view text, size_t& i) {
    const auto lead = uint8_t(text[i++]);
    int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : lead < 0x80 ? 0 : -1;
    if (extra < 0) {
        return kReplacement;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F with one byte to follow, 0x0F with
    // two, 0x07 with three.
    uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks a sequence is not consumed, so the next call reads it as a lead
        // byte: 0xC3 0x41 gives U+FFFD and then 'A'.
        if (i >= text.size() || (uint8_t(text[i]) & 0xC0) != 0x80) {
            return kReplacement;
        }
        c = (c << 6) | (uint8_t(text[i++]) & 0x3F);
    }
    return c > 0x10FFFF || (c >= 0xD800 && c < 0xE000) ? kReplacement : c;
}

}  // namespace

std::string utf16ToUtf8(const uint8_t* units, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t unit = unitAt(units, i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count) {
            const uint32_t low = unitAt(units, i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                // The high unit carries the upper ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 +
                // 0x200 = U+1F600.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? kReplacement : unit);
    }
    return out;
}

std::string utf8ToUtf16(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const uint32_t c = nextCodePoint(text, i);
        if (c >= 0x10000) {
            appendUnit(out, 0xD800 + ((c - 0x10000) >> 10));
            appendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            appendUnit(out, c);
        }
    }
    return out;
}

}  // namespace korvel::platform
