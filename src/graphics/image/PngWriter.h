// Writes an RGB565 frame as an 8-bit RGB PNG file: how the tools hand a
// drawn map frame or dialog to the user.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// False when the file cannot be written in full; an older file of that name
// then stays as it was.
bool writeRgb565Png(const std::string& path, const uint16_t* pixels, int width, int height);

}  // namespace korvel
