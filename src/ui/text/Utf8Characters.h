// Characters of UTF-8 texts as the text widgets count them: every byte that
// is not a continuation byte starts one, so four-byte characters count once.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace korvel {

int characterCount(std::string_view text);
// Byte offsets of the character starts.
std::vector<size_t> characterStarts(std::string_view text);
// The start of the last character; 0 for an empty text.
size_t lastCharacterStart(std::string_view text);
// The longest start of at most maxCharacters characters and maxBytes bytes.
std::string_view characterPrefix(std::string_view text, size_t maxCharacters, size_t maxBytes);

}  // namespace korvel
