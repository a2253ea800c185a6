#pragma once
// Base64 with the standard alphabet, "=" padding and no line breaks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// Four characters per started group of three bytes; empty input gives "".
std::string base64Encode(const void* data, size_t length);

// Decodes every complete group of four characters; empty when there is none.
// Inside a group an unknown character is skipped and "=" stands for six zero
// bits; characters after the last complete group are ignored.
std::vector<uint8_t> base64Decode(std::string_view text);

}  // namespace korvel
