// Writes customisation tables (".chc"): a format mark, then entries of id,
// length and type with a number or a byte-complemented text. The source form
// is a readable list with one entry per line: "ID none", "ID number VALUE" or
// "ID text VALUE" (the text runs to the end of the line); "#" starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korvel::tools {

struct ChcEntry {
    enum Type : uint16_t { None = 0, Number = 2, Text = 3 };
    uint16_t id = 0;
    uint16_t type = None;
    uint32_t number = 0;
    std::string text;

    static ChcEntry makeText(uint16_t id, std::string value) { return {id, Text, 0, std::move(value)}; }
    static ChcEntry makeNumber(uint16_t id, uint32_t value) { return {id, Number, value, {}}; }
};

constexpr uint16_t kChcFormatMark = 2;  // 1 is refused by the reader
constexpr std::size_t kChcMaxTextLength = 63;

std::vector<uint8_t> chcBytes(const std::vector<ChcEntry>& entries, uint16_t formatMark = kChcFormatMark);

// Parses the source form; false with a message naming the line on an error.
bool parseChcSource(const std::string& source, std::vector<ChcEntry>& entries, std::string& error);

}  // namespace korvel::tools
