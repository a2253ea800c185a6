// Texts from data written into XML: the five characters that XML gives a
// meaning become their entities, so that any reader reads the text back.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

// The entity of "&", "<", ">", '"' or "'"; null for any other character.
const char* xmlEntity(char c);

// The text with each of those characters replaced by its entity.
std::string xmlEscape(std::string_view text);

}  // namespace korvel
