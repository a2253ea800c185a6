// Text shapers: they turn UTF-8 lines into 16-bit code units for the canvas,
// classify characters for line breaking, and reorder lines that mix
// right-to-left and left-to-right runs. The right-to-left shaper also gives
// Arabic letters their contextual forms and localises digits and commas.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// A line of 16-bit code units; its last unit is 0 and counts in its size.
using ShapedLine = std::vector<uint16_t>;

struct ArabicForms {
    uint16_t code, isolated, final, medial, initial;
};
inline constexpr size_t kArabicFormRows = 0x702 - 0x600;
extern const std::array<ArabicForms, kArabicFormRows> kArabicFormTable;

class TextShaper {
public:
    virtual ~TextShaper() = default;

    virtual bool isArabic(uint16_t ch) const;
    virtual bool isArabicPresentationForm(uint16_t ch) const;
    virtual bool isHebrew(uint16_t ch) const;
    // Replaces the line by the units of the text and a 0 unit, raising
    // hasArabic for U+05FE..U+06FD and hasHebrew for U+0590..U+05FD.
    virtual void toUtf16(std::string_view text, ShapedLine& line, bool& hasArabic, bool& hasHebrew) const;
    // The units up to the first 0 as UTF-8; none when a unit cannot be encoded.
    virtual std::optional<std::string> toUtf8(const ShapedLine& line) const;
    virtual bool isDigit(uint16_t ch) const;
    virtual bool isBreakChar(uint16_t ch) const;
    virtual bool isWordDelimiter(uint16_t ch) const;
    // Mirrors parentheses outside marked runs and reverses the left-to-right
    // and marked runs so that the canvas can lay the line out right to left;
    // with removeMarkup, drops the "<mrac>" tags once an end tag was seen.
    virtual void reorder(ShapedLine& line, bool removeMarkup) const;
    // Removes the second of every two adjacent spaces.
    virtual void collapseSpaces(ShapedLine& line) const;
    // The UTF-8 bytes of one unit; none for 0xFFFF and above.
    virtual std::optional<std::string> encodeUtf8Char(uint16_t ch) const;
};

class LatinTextShaper : public TextShaper {
public:
    bool isWordDelimiter(uint16_t ch) const override;
};

class RightToLeftTextShaper : public TextShaper {
public:
    bool isDigit(uint16_t ch) const override;
    bool isBreakChar(uint16_t ch) const override;
    bool isWordDelimiter(uint16_t ch) const override;

    // Gives Arabic letters their contextual forms (lam-alef as one ligature),
    // reorders the line, then localises digits (and commas) when
    // localDigits is set, else commas only.
    void shape(ShapedLine& line, bool removeMarkup, bool localDigits) const;
    // False for 0, space, commas, digits and the letters that never join the
    // letter after them; true for everything else.
    bool joinsNext(uint16_t ch) const;
    void localizeDigits(ShapedLine& line, bool commas) const;
    void localizeCommas(ShapedLine& line) const;
};

}  // namespace korvel
