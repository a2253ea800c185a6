// A text of the interface language for the screens that fall back to a
// text of their own when the language has none.
#pragma once

#include <string>

namespace korvel {

// Text `number` of language table 6; `fallback` when the language lacks it.
std::string languageText(int number, const char* fallback = "");

}  // namespace korvel
