/*
 * Tests a name byte by byte, without asking the file system.
 */
#include "core/io/PlainFileName.h"

#include <algorithm>

namespace korvel {

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would count as control characters where char is
        // signed.
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

}  // namespace korvel
