/*
 * Stores an owned text whose assignment keeps the old value when memory runs out.
 */
#include "core/text/SimpleString.h"

#include <new>

namespace korvel {

void SimpleString::assign(std::string_view text) {
    if (text.empty()) {
        return;
    }
    try {
        text_.assign(text);
    } catch (const std::bad_alloc&) {
        // The string stays as it was.
    }
}

bool SimpleString::equals(std::string_view text) const {
    return !text_.empty() && !text.empty() && text_ == text;
}

void SimpleString::clear() {
    // Swapping with a temporary releases the buffer, which std::string::clear usually keeps.
    std::string().swap(text_);
}

}  // namespace korvel
