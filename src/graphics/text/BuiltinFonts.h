// The faces built into the program, served from memory to font paths that
// end in "/" and their file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvel {

struct BuiltinFont {
    const char* fileName;
    const uint8_t* bytes;
    size_t length;
};

// "vera.ttf" (Bitstream Vera Sans 1.10) and "verab.ttf" (its bold face).
extern const BuiltinFont kBuiltinFonts[2];

// The built-in face a path names: the path ends with "/" and the face's
// file name; null otherwise (a bare "vera.ttf" is an ordinary file).
const BuiltinFont* builtinFontFor(std::string_view path);

}  // namespace korvel
