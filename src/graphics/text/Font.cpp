/*
 * Opens a FreeType face from memory or through the program's file layer and measures, fits and
 * draws single lines of text with it. Text goes through prepareText into the shared buffer text_,
 * which the next call overwrites; glyphOf then fetches each unit's glyph from the owner canvas.
 * Glyph advances are 16.16 fixed point while boxes and layout positions are 26.6, hence the
 * factors of 1024 and the shifts by 10. The owner must be set before openFace, and its FreeType
 * library must outlive the face.
 */
#include "graphics/text/Font.h"

#include "core/io/File.h"
#include "core/text/TextFold.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/BuiltinFonts.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace korvel {

namespace {

// Largest pixel size fitPixelSize tries, so that a text without ink cannot
// grow the font without end.
constexpr int kLargestFitSize = 1024;

// Starts at 1, so the 0 a Font holds before its first open never names a face.
std::atomic<uint64_t> nextFaceId{1};

FT_BBox glyphBox(FT_Glyph glyph) {
    FT_BBox box{};
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_UNSCALED, &box);
    return box;
}

size_t unitCount(const ShapedLine& line) {
    return size_t(std::find(line.begin(), line.end(), uint16_t(0)) - line.begin());
}

}  // namespace

unsigned long fontStreamRead(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    auto* file = static_cast<File*>(stream->descriptor.pointer);
    if (file == nullptr || file->seekTo(int64_t(offset)) < 0) {
        return 0;
    }
    if (count == 0) {
        return 0;
    }
    // A negative result must not reach the unsigned return type, where -1 would read as a huge
    // byte count.
    const int64_t got = file->read(buffer, count);
    return got > 0 ? (unsigned long)got : 0;
}

// Frees the File that openFace released into the stream, both when the face closes and when
// opening it fails. Clearing the pointer makes a second call delete null.
void fontStreamClose(FT_Stream stream) {
    delete static_cast<File*>(stream->descriptor.pointer);
    stream->descriptor.pointer = nullptr;
    stream->size = 0;
    stream->base = nullptr;
}

Font::~Font() {
    closeFace();
}

// FT_Done_Face still calls fontStreamClose on the stream record, so the record may be freed only
// afterwards. For a built-in face stream_ is already null.
void Font::closeFace() {
    if (face_ != nullptr) {
        FT_Done_Face(face_);
        face_ = nullptr;
    }
    stream_.reset();
}

bool Font::openFace(std::string_view path) {
    if (owner_ == nullptr || owner_->freeTypeLibrary() == nullptr) {
        return false;
    }
    // The old face goes before the new one is tried, so a failure from here on leaves the font
    // without a face.
    closeFace();
    FT_Open_Args args{};
    if (const BuiltinFont* builtin = builtinFontFor(path)) {
        args.flags = FT_OPEN_MEMORY;
        args.memory_base = builtin->bytes;
        args.memory_size = FT_Long(builtin->length);
    } else {
        auto file = std::make_unique<File>();
        if (!file->open(path)) {
            return false;
        }
        const int64_t size = file->seekEnd();
        if (size <= 0 || file->seekTo(0) < 0) {
            return false;
        }
        stream_ = std::make_unique<FT_StreamRec>();
        *stream_ = FT_StreamRec{};
        stream_->size = (unsigned long)size;
        stream_->descriptor.pointer = file.release();
        stream_->read = fontStreamRead;
        stream_->close = fontStreamClose;
        args.flags = FT_OPEN_STREAM;
        args.stream = stream_.get();
    }
    // FreeType closes the stream itself when opening fails.
    if (FT_Open_Face(owner_->freeTypeLibrary(), &args, 0, &face_) != 0) {
        face_ = nullptr;
        stream_.reset();
        return false;
    }
    faceId_ = nextFaceId++;
    FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
    // A fresh face has no size yet. pixelSize_ is zeroed first because setPixelSize returns early
    // on an unchanged size and would leave the new face unsized.
    if (pixelSize_ != 0) {
        const int size = pixelSize_;
        pixelSize_ = 0;
        setPixelSize(size);
    }
    return true;
}

bool Font::setPixelSize(int size) {
    if (face_ == nullptr || size < 1) return false;
    if (size == pixelSize_) return true;
    if (FT_Set_Pixel_Sizes(face_, FT_UInt(size), FT_UInt(size)) != 0) return false;
    pixelSize_ = size;
    return true;
}

// Turns the text along the canvas vector (dx, dy). Canvas y grows downwards and FreeType's
// upwards, so yx takes the negated sine: for (0, 10) the point (64, 0) maps to (0, -64) and the
// line runs down.
void Font::setDirection(int dx, int dy, double length) {
    // Also catches (0, 0), whose computed length would divide by zero.
    if (dy == 0 && dx >= 0) {
        resetTransform();
        return;
    }
    // A positive length is taken as given and has to match the vector, or the matrix scales the
    // text too: (3, 4) with 5 gives 0.6 and 0.8.
    if (length <= 0) length = std::sqrt(double(dx) * dx + double(dy) * dy);
    const double r = 1.0 / length;
    const double cs = dx * r;
    const double sn = dy * r;
    matrix_.xx = matrix_.yy = FT_Fixed(cs * 65536);
    matrix_.xy = FT_Fixed(sn * 65536);
    matrix_.yx = FT_Fixed(sn * -65536);
    rotationOn_ = 1;
}

// A positive angle turns counter-clockwise in FreeType's upward y, so xy and yx have the opposite
// signs to setDirection's. Exactly 0 switches drawText to its unturned path.
void Font::setAngle(double radians) {
    if (radians == 0) {
        matrix_ = FT_Matrix{0x10000, 0, 0, 0x10000};
        rotationOn_ = 0;
        return;
    }
    matrix_.xx = matrix_.yy = FT_Fixed(std::cos(radians) * 65536);
    matrix_.xy = FT_Fixed(std::sin(radians) * -65536);
    matrix_.yx = FT_Fixed(std::sin(radians) * 65536);
    rotationOn_ = 1;
}

// Leaves text_ zero-terminated, a null text as the terminator alone. Without bidi, rightToLeft is
// not written, so the caller must preset it.
void Font::prepareText(const char* text, bool bidi, bool* rightToLeft) {
    text_.clear();
    if (text == nullptr || owner_ == nullptr) {
        text_.push_back(0);
        if (rightToLeft && bidi) *rightToLeft = false;
        return;
    }
    bool hasArabic = false;
    bool hasHebrew = false;
    owner_->firstConverter().toUtf16(text, text_, hasArabic, hasHebrew);
    if (text_.empty() || text_.back() != 0) text_.push_back(0);
    if (!bidi) return;
    // Text holding both scripts takes only the Arabic path; either script reports right to left.
    if (hasArabic) {
        owner_->firstConverter().shape(text_, true, false);
    } else if (hasHebrew) {
        owner_->secondConverter().reorder(text_, true);
    }
    if (rightToLeft) *rightToLeft = hasArabic || hasHebrew;
}

// A character the face does not map (index 0, the missing-glyph box)
// counts as having no glyph: it takes no place in the line.
FT_Glyph Font::glyphOf(uint16_t unit, FT_UInt* index) {
    const FT_UInt glyphIndex = FT_Get_Char_Index(face_, unit);
    if (index) *index = glyphIndex;
    if (glyphIndex == 0) return nullptr;
    return owner_->getGlyph(glyphIndex, pixelSize_, face_, faceId_);
}

// Without advancesOnly, the first glyph's left bearing is taken off and the last unit counts up to
// its right ink edge. With a bearing of 1 pixel, an advance of 10 and a last xMax of 8, the width
// is -1 + 10 + 8 = 17.
int Font::textWidth(const char* text, bool advancesOnly, bool bidi) {
    if (face_ == nullptr || owner_ == nullptr) return 0;
    prepareText(text, bidi, nullptr);
    const size_t n = unitCount(text_);
    int64_t sum = 0;
    bool first = true;
    for (size_t i = 0; i < n; ++i) {
        FT_Glyph glyph = glyphOf(text_[i]);
        if (glyph == nullptr) continue;
        if (!advancesOnly) {
            const FT_BBox box = glyphBox(glyph);
            if (first) sum -= int64_t(box.xMin) * 1024;
            if (i + 1 == n) {
                sum += int64_t(box.xMax) * 1024;
                first = false;
                continue;
            }
        }
        first = false;
        sum += glyph->advance.x;
    }
    return int(sum >> 16);
}

int Font::wordWidth(const char* text) {
    if (face_ == nullptr || owner_ == nullptr || text == nullptr || *text == '\0') return 0;
    prepareText(text, false, nullptr);
    const size_t n = unitCount(text_);
    int64_t sum = 0;
    FT_Glyph last = nullptr;
    bool sawGlyph = false;
    for (size_t i = 0; i < n; ++i) {
        // Stops at the first space that follows a glyph; a leading space with a glyph of its own
        // already counts as one.
        if (text_[i] == ' ' && sawGlyph) break;
        FT_Glyph glyph = glyphOf(text_[i]);
        last = glyph;
        if (glyph == nullptr) continue;
        sawGlyph = true;
        sum += glyph->advance.x;
    }
    if (last == nullptr) return int(sum >> 16);
    return int((sum - last->advance.x + int64_t(glyphBox(last).xMax) * 1024) >> 16);
}

// count is in glyphs, as unmapped characters are skipped. It is -1 when a non-space overflows
// without trimStart, or when a space overflows before anything has fitted.
void Font::fitChars(const char* text, int& count, int maxWidth, int& top, int& bottom, int& width, bool trimStart) {
    int64_t used = int64_t(width) << 16;
    int64_t high = 0;
    int64_t low = 0;
    int fitted = 0;
    bool trimmed = false;
    bool firstGlyph = true;
    auto finish = [&](int result) {
        count = result;
        width = int(used >> 16);
        top = int(high >> 16);
        bottom = int(low >> 16);
    };
    if (face_ == nullptr || owner_ == nullptr) {
        top = bottom = 0;
        return finish(0);
    }
    prepareText(text, false, nullptr);
    const size_t n = unitCount(text_);
    for (size_t i = 0; i < n; ++i) {
        FT_Glyph glyph = glyphOf(text_[i]);
        if (glyph == nullptr) continue;
        const FT_BBox box = glyphBox(glyph);
        if (trimStart && firstGlyph) {
            used -= int64_t(box.xMin) * 1024;
            trimmed = true;
        }
        firstGlyph = false;
        const int64_t before = used;
        used += glyph->advance.x;
        // Compares whole pixels, so a fraction still passes: 100.9 fits into 100.
        if ((used >> 16) > maxWidth) {
            if (text_[i] != ' ') {
                if (trimmed) {
                    used = before;
                    return finish(fitted);
                }
                return finish(-1);
            }
            if (i == 0 || fitted == 0) return finish(-1);
            // An overflowing space after fitted glyphs still counts, with its right ink edge in
            // place of its advance.
            used = used - glyph->advance.x + int64_t(box.xMax) * 1024;
            return finish(fitted + 1);
        }
        ++fitted;
        low = std::min<int64_t>(low, int64_t(box.yMin) * 1024);
        high = std::max<int64_t>(high, int64_t(box.yMax) * 1024);
    }
    finish(fitted);
}

void Font::verticalExtent(const char* text, int16_t& top, int16_t& bottom, bool bidi) {
    top = bottom = 0;
    if (face_ == nullptr || owner_ == nullptr) return;
    prepareText(text, bidi, nullptr);
    FT_Pos high = 0;
    FT_Pos low = 0;
    for (size_t i = 0, n = unitCount(text_); i < n; ++i) {
        if (FT_Glyph glyph = glyphOf(text_[i])) {
            const FT_BBox box = glyphBox(glyph);
            high = std::max(high, box.yMax);
            low = std::min(low, box.yMin);
        }
    }
    top = int16_t(high >> 6);
    bottom = int16_t(low >> 6);
}

int Font::textHeight(const char* text) {
    if (face_ == nullptr || owner_ == nullptr) return 0;
    prepareText(text, true, nullptr);
    FT_Pos high = 0;
    FT_Pos low = 0;
    for (size_t i = 0, n = unitCount(text_); i < n; ++i) {
        if (FT_Glyph glyph = glyphOf(text_[i])) {
            const FT_BBox box = glyphBox(glyph);
            high = std::max(high, box.yMax);
            low = std::min(low, box.yMin);
        }
    }
    // Shifts once, on the difference: 700 and -130 give 830 >> 6 = 12, while verticalExtent rounds
    // each edge down to 10 and -3, a span of 13.
    return int((high - low) >> 6);
}

int Font::charAdvance(uint16_t character) {
    if (face_ == nullptr || owner_ == nullptr) return 0;
    FT_Glyph glyph = glyphOf(character);
    return glyph ? int(glyph->advance.x >> 16) : 0;
}

int Font::fitPixelSize(const char* text, int maxWidth, int maxHeight) {
    if (face_ == nullptr || owner_ == nullptr || text == nullptr || maxWidth < 1 || maxHeight < 1) return 0;
    const int characters = utf8CharCount(text);
    if (characters < 1) return 0;
    const int current = std::max(pixelSize_, 1);
    int w = textWidth(text, true, true);
    int h = textHeight(text);
    // Scales the current size by limit over measure: size 20 with a width of 50 and a limit of 200
    // suggests 80. A measure of zero cannot be scaled, so the limit is divided by the character
    // count.
    const int fromWidth = w >= 1 ? int(double(current) * maxWidth / w + 0.5) : maxWidth / characters;
    const int fromHeight = h >= 1 ? int(double(current) * maxHeight / h + 0.5) : maxHeight / characters;
    int size = std::clamp(std::min(fromWidth, fromHeight), 1, kLargestFitSize);
    auto measure = [&](int s) {
        setPixelSize(s);
        w = textWidth(text, true, true);
        h = textHeight(text);
    };
    measure(size);
    if (w <= maxWidth && h <= maxHeight) {
        if (w >= maxWidth || h >= maxHeight) return size;
        while (size < kLargestFitSize) {
            // Grows until one side reaches its limit, then returns the size before that one.
            measure(size + 1);
            if (w >= maxWidth || h >= maxHeight) return size;
            ++size;
        }
        return size;
    }
    while (size > 1 && (w > maxWidth || h > maxHeight)) {
        measure(--size);
    }
    return size;
}

// A fixed sample sets the extent, so the baseline does not depend on the text to be drawn. Edges
// are inclusive: rows 0 to 19 give h = 20, and top 12 with bottom -3 yields 0 - 3 + 20 - (5 >> 1)
// = 15, leaving 3 rows free above and 2 below.
int Font::centredBaseline(const TextRect& rect) {
    if (face_ == nullptr || (rect.left == 0 && rect.top == -1 && rect.right == 0 && rect.bottom == -1)) return 0;
    int16_t top = 0;
    int16_t bottom = 0;
    verticalExtent("\xC3\x89\xC3\xA7", top, bottom, false);
    const int h = rect.bottom - rect.top + 1;
    return rect.top + bottom + h - ((h - top + bottom) >> 1);
}

void Font::drawText(int x, int y, const char* text, int start, bool bidi, bool rightToLeft) {
    if (face_ == nullptr || owner_ == nullptr) return;
    RasterCanvas& canvas = *owner_;
    bool textIsRtl = false;
    prepareText(text, bidi, &textIsRtl);
    const bool rtl = bidi ? textIsRtl : rightToLeft;
    // textWidth runs prepareText again with the same text and bidi, so text_ still holds this line
    // for the loops below.
    const int width = textWidth(text, false, bidi);
    const int n = int(unitCount(text_));
    if (start > n || start < 0) start = 0;
    if (start == n) return;

    std::vector<LayoutEntry>& entries = layout_;
    entries.assign(size_t(n), LayoutEntry{-1, 0, 0});
    FT_Pos pen = rtl ? FT_Pos(width) * 64 : 0;
    FT_Pos yMin = 0;
    FT_Pos yMax = 0;
    for (int i = start; i < n && text_[size_t(i)] != 0; ++i) {
        FT_UInt index = 0;
        FT_Glyph glyph = glyphOf(text_[size_t(i)], &index);
        if (glyph == nullptr) continue;
        LayoutEntry& entry = entries[size_t(i)];
        entry.glyph = int32_t(index);
        entry.y = 0;
        const FT_Pos advance = glyph->advance.x >> 10;
        const FT_BBox box = glyphBox(glyph);
        // Puts the first unit's ink at the line's edge: its left side at 0, or from right to left
        // its right side at width.
        if (i == 0) pen -= rtl ? box.xMax : box.xMin;
        if (rtl) {
            if (i != 0) pen -= advance;
            entry.x = pen;
        } else {
            entry.x = pen;
            pen += advance;
        }
        if (verticalCentring) {
            yMin = std::min(yMin, box.yMin);
            yMax = std::max(yMax, box.yMax);
        }
    }
    // Centres in whole pixels: ink from 640 down to -128 gives 256, or 4 pixels, so unturned text
    // has its baseline at y + 4 and spans y - 6 to y + 6.
    FT_Vector offset{0, ((yMax + yMin) / 2) & ~FT_Pos(63)};
    if (horizontalCentring) {
        offset.x = (rtl ? (FT_Pos(width) * 64 - pen) / 2 : pen / 2) & ~FT_Pos(63);
    }
    // The offset turns with the text, so a centred line stays centred on (x, y) at any angle.
    if (rotationOn_) FT_Vector_Transform(&offset, &matrix_);
    const int height = canvas.height();
    const FT_Pos ox = FT_Pos(x) * 64 - offset.x;
    const FT_Pos oy = FT_Pos(height - y) * 64 - offset.y;
    for (int i = start; i < n; ++i) {
        const LayoutEntry& entry = entries[size_t(i)];
        if (entry.glyph < 0) continue;
        if (!rotationOn_) {
            FT_BitmapGlyph bitmap = canvas.getGlyphBitmap(FT_UInt(entry.glyph), pixelSize_, face_, faceId_);
            if (bitmap == nullptr) continue;
            const int px = int(bitmap->left + ((entry.x + ox) >> 6));
            const int py = int(height - ((entry.y + oy) >> 6) - bitmap->top);
            const FT_Bitmap& b = bitmap->bitmap;
            if (b.rows > 0 && px < canvas.width() && py < height && px + int(b.width) >= 0 && py + int(b.rows) >= 0) {
                canvas.drawGlyphBitmap(b, px, py);
            }
            continue;
        }
        FT_Vector position{entry.x, entry.y};
        FT_Vector_Transform(&position, &matrix_);
        position.x += ox;
        position.y += oy;
        // The turned glyph is rendered at the position's fraction of a
        // pixel; its whole pixels move the bitmap.
        FT_BitmapGlyph bitmap = canvas.getTurnedGlyphBitmap(FT_UInt(entry.glyph), pixelSize_, face_, faceId_, matrix_,
                                                            {position.x & 63, position.y & 63});
        if (bitmap == nullptr) continue;
        // The shift rounds down and the mask above is never negative, so the two parts agree: -10
        // splits into pixel -1 and fraction 54.
        const int px = int(bitmap->left + (position.x >> 6));
        const int py = int(height - (bitmap->top + (position.y >> 6)));
        const FT_Bitmap& b = bitmap->bitmap;
        if (b.rows > 0 && px < canvas.width() && py < height && px + int(b.width) >= 0 && py + int(b.rows) >= 0) {
            canvas.drawGlyphBitmap(b, px, py);
        }
    }
}

}  // namespace korvel
