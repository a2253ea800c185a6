/*
 * Turns both a null result and the missing-text marker into the fallback, which must not be null
 * because it becomes a std::string.
 */
#include "screens/info/LanguageText.h"

#include "core/text/LanguageTable.h"

#include <cstring>

namespace korvel {

std::string languageText(int number, const char* fallback) {
    const char* text = LanguageTable::global().getString(number, 6);
    if (text == nullptr || std::strcmp(text, LanguageTable::kMissingText) == 0) return fallback;
    return text;
}

}  // namespace korvel
