// Walks a small XML text and hands the text of each element, and the
// character data of each CDATA section, to a visitor with the element's name.
// Used by readers of short settings and information blocks.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korvel {

// visit(element, text, characterData). False when the text is malformed;
// the elements before the error have been visited.
bool walkXmlElements(std::string_view text,
                     const std::function<void(const std::string&, const std::string&, bool)>& visit);

}  // namespace korvel
