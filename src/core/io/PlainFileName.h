// Whether a name taken from outside data (a scheme, a card, a menu) can be
// joined to a folder without leaving it.
#pragma once

#include <string_view>

namespace korvel {

// A plain file name: not empty, no separator, no control character, not "."
// or "..".
bool isPlainFileName(std::string_view name);

}  // namespace korvel
