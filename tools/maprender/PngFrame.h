// Writes an RGB565 frame as an 8-bit RGB PNG file.
#pragma once

#include <cstdint>
#include <string>

namespace korvel::tools {

bool writeFramePng(const std::string& path, const uint16_t* pixels, int width, int height);

}  // namespace korvel::tools
