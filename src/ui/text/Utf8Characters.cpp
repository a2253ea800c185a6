/*
 * Counts, locates and cuts at character starts, which startsCharacter tells from the top two bits
 * of a byte; the bytes are not otherwise validated.
 */
#include "ui/text/Utf8Characters.h"

namespace korvel {
namespace {

bool startsCharacter(char c) {
    return (uint8_t(c) & 0xC0) != 0x80;
}

}  // namespace

int characterCount(std::string_view text) {
    int count = 0;
    for (const char c : text) count += startsCharacter(c) ? 1 : 0;
    return count;
}

std::vector<size_t> characterStarts(std::string_view text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        if (startsCharacter(text[i])) starts.push_back(i);
    }
    return starts;
}

size_t lastCharacterStart(std::string_view text) {
    size_t at = text.size();
    while (at > 0) {
        --at;
        if (startsCharacter(text[at])) break;
    }
    return at;
}

// end moves only to character starts or the end of the text, so no character is split: "aé" is 3
// bytes, and a limit of 2 bytes gives "a".
std::string_view characterPrefix(std::string_view text, size_t maxCharacters, size_t maxBytes) {
    size_t characters = 0;
    size_t end = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || startsCharacter(text[i])) {
            if (i > maxBytes) break;
            end = i;
            if (i == text.size() || characters == maxCharacters) break;
            ++characters;
        }
    }
    return text.substr(0, end);
}

}  // namespace korvel
