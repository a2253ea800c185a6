// Writes an RGB565 frame as an 8-bit RGB PNG file: how the tools hand a
// drawn map frame or dialog to the user; and encodes pictures with
// transparency for the tools' sample archives.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// False when the file cannot be written in full; an older file of that name
// then stays as it was.
bool writeRgb565Png(const std::string& path, const uint16_t* pixels, int width, int height);

// Appends a PNG of 8-bit RGBA pixels, given as 0xAARRGGBB words row by row,
// to out: how the tools make pictures with transparency. False when the
// encoder fails.
bool encodeArgbPng(const uint32_t* pixels, int width, int height, std::string& out);

}  // namespace korvel
