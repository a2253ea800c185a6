/*
 * Maps a font path to one of the fonts built into the program, going by its file name.
 */
#include "graphics/text/BuiltinFonts.h"

namespace korvel {

// Generated at build time from the Debian package's font files.
extern const uint8_t kVeraRegular[];
extern const size_t kVeraRegularLength;
extern const uint8_t kVeraBold[];
extern const size_t kVeraBoldLength;

const BuiltinFont kBuiltinFonts[2] = {
    {"vera.ttf", kVeraRegular, kVeraRegularLength},
    {"verab.ttf", kVeraBold, kVeraBoldLength},
};

const BuiltinFont* builtinFontFor(std::string_view path) {
    for (const BuiltinFont& font : kBuiltinFonts) {
        const std::string_view name = font.fileName;
        // The name must follow a slash: fonts/vera.ttf matches, while vera.ttf alone and
        // fonts/myvera.ttf do not.
        if (path.size() > name.size() && path.ends_with(name) && path[path.size() - name.size() - 1] == '/') {
            return &font;
        }
    }
    return nullptr;
}

}  // namespace korvel
