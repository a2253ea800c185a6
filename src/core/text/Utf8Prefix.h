// Cutting UTF-8 texts to a byte limit without splitting a character.
#pragma once

#include <cstddef>
#include <string_view>

namespace korvel {

// The longest start of the text of at most maxBytes bytes that ends on a
// character boundary.
std::string_view utf8Prefix(std::string_view text, size_t maxBytes);

}  // namespace korvel
