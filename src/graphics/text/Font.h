// One FreeType face at one pixel size, with a rotation matrix, two centring
// flags and the current text as UTF-16. It measures texts, fits them into
// boxes and lays out a line for drawing into its owner canvas.
#pragma once

#include "core/text/TextShaper.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace korvel {

class File;
class RasterCanvas;

struct TextRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class Font {
public:
    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The canvas whose library opens the face, whose caches serve it and
    // into which drawText draws.
    void setOwner(RasterCanvas* owner) { owner_ = owner; }
    RasterCanvas* owner() const { return owner_; }

    // Opens face 0 of the file (a path ending in "/vera.ttf" or
    // "/verab.ttf" is served from the built-in faces); false without an
    // owner library or when FreeType refuses the file.
    bool openFace(std::string_view path);
    bool setPixelSize(int size);
    int pixelSize() const { return pixelSize_; }
    FT_Face face() const { return face_; }
    // Changes whenever another face is opened, so glyph caches never mix faces.
    uint64_t faceId() const { return faceId_; }

    void setDirection(int dx, int dy, double length);
    void setAngle(double radians);
    void resetTransform() { setAngle(0); }
    const FT_Matrix& matrix() const { return matrix_; }
    bool rotated() const { return rotationOn_ != 0; }

    // Converts the text into the UTF-16 buffer; rightToLeft (when given)
    // tells whether it holds Arabic or Hebrew.
    void prepareText(const char* text, bool bidi, bool* rightToLeft);

    int textWidth(const char* text, bool advancesOnly, bool bidi);
    int wordWidth(const char* text);
    // How many characters of the text fit into maxWidth, the width used
    // (in: already used) and the ink extent of what fits.
    void fitChars(const char* text, int& count, int maxWidth, int& top, int& bottom, int& width, bool trimStart);
    void verticalExtent(const char* text, int16_t& top, int16_t& bottom, bool bidi);
    int textHeight(const char* text);
    int charAdvance(uint16_t character);
    int fitPixelSize(const char* text, int maxWidth, int maxHeight);
    int centredBaseline(const TextRect& rect);

    // Lays the text out on one line and draws it into the owner canvas.
    void drawText(int x, int y, const char* text, int start, bool bidi, bool rightToLeft);

    uint8_t verticalCentring = 1;
    uint8_t horizontalCentring = 1;

private:
    FT_Glyph glyphOf(uint16_t unit, FT_UInt* index = nullptr);
    void closeFace();

    RasterCanvas* owner_ = nullptr;
    FT_Face face_ = nullptr;
    uint64_t faceId_ = 0;
    std::unique_ptr<FT_StreamRec> stream_;
    // One entry per unit of the line being drawn: glyph index (-1 for none)
    // and origin in 26.6; kept between calls so drawing allocates nothing.
    struct LayoutEntry {
        int32_t glyph;
        FT_Pos x;
        FT_Pos y;
    };
    std::vector<LayoutEntry> layout_;
    FT_Matrix matrix_{0x10000, 0, 0, 0x10000};
    int32_t rotationOn_ = 0;
    int32_t pixelSize_ = 0;
    ShapedLine text_;
};

// Stream callbacks of font files read through the program's file layer.
unsigned long fontStreamRead(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count);
void fontStreamClose(FT_Stream stream);

}  // namespace korvel
