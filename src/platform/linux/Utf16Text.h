// UTF-16 texts as the companions and the registry store them (little-endian
// 16-bit units), turned into and out of UTF-8. Unpaired surrogates become
// U+FFFD, so any bytes give a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel::platform {

// The UTF-8 text of `count` units at `units` (little-endian byte pairs).
std::string utf16ToUtf8(const uint8_t* units, size_t count);
// The little-endian UTF-16 bytes of a UTF-8 text, without terminator;
// invalid UTF-8 bytes become U+FFFD.
std::string utf8ToUtf16(std::string_view text);

}  // namespace korvel::platform
