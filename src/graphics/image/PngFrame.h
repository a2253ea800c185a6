// Writes an RGB565 frame as an 8-bit RGB PNG file (the map tool's pictures
// and the program's screen shots).
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

bool writeFramePng(const std::string& path, const uint16_t* pixels, int width, int height);

}  // namespace korvel
