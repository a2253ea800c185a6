/*
 * Turns readable lines into entries and entries into the bytes of a table. The two halves meet
 * only in the entry list: parseChcSource checks ranges and text length, while chcBytes writes what
 * it is given without checking. All numbers go out low byte first, whatever the machine's own
 * order.
 */
#include "customisation/CustomisationTableWriter.h"

#include "common/WholeNumber.h"

#include <sstream>

namespace korvel::tools {

namespace {

// Low byte first: 0x0102 becomes 02 01.
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Dropping the carriage return lets sources with Windows line ends parse alike. Blanks inside the
// text stay.
std::string trim(const std::string& s) {
    const char* blanks = " \t\r";
    std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::vector<uint8_t> chcBytes(const std::vector<ChcEntry>& entries, uint16_t formatMark) {
    std::vector<uint8_t> out;
    put16(out, formatMark);
    for (const ChcEntry& e : entries) {
        put16(out, e.id);
        switch (e.type) {
            case ChcEntry::Number:
                // The length counts what follows it: 2 bytes of type and 4 of value.
                put16(out, 6);
                put16(out, e.type);
                for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(e.number >> shift));
                break;
            case ChcEntry::Text:
                // Type, text and closing zero: "abc" gives 2 + 3 + 1 = 6. A parsed text has at
                // most 63 bytes, so its length is at most 66.
                put16(out, static_cast<uint16_t>(2 + e.text.size() + 1));
                put16(out, e.type);
                for (char c : e.text) out.push_back(static_cast<uint8_t>(~static_cast<uint8_t>(c)));
                // The closing zero is written plain, not complemented like the text.
                out.push_back(0);
                break;
            // An entry without a value has only its type to count.
            default:
                put16(out, 2);
                put16(out, e.type);
                break;
        }
    }
    return out;
}

bool parseChcSource(const std::string& source, std::vector<ChcEntry>& entries, std::string& error) {
    std::istringstream in(source);
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        std::istringstream fields(line);
        std::string idText, typeText;
        fields >> idText >> typeText;
        uint32_t id = 0;
        // Read as 32 bits and then limited, so 65536 is refused here instead of wrapping to 0 in
        // the cast below.
        if (!parseWholeNumber(idText, id) || id == 0 || id > 0xFFFF) return fail("entry number must be 1 to 65535");
        std::string rest;
        // Takes the remainder whole, so a text keeps its inner blanks and any "#".
        std::getline(fields, rest);
        rest = trim(rest);
        ChcEntry e;
        e.id = static_cast<uint16_t>(id);
        if (typeText == "none") {
            e.type = ChcEntry::None;
        } else if (typeText == "number") {
            e.type = ChcEntry::Number;
            if (!parseWholeNumber(rest, e.number)) return fail("a number entry needs an unsigned 32-bit value");
        } else if (typeText == "text") {
            e.type = ChcEntry::Text;
            e.text = rest;
            if (e.text.size() > kChcMaxTextLength) return fail("text longer than 63 bytes");
            if (e.text.find('\0') != std::string::npos) return fail("text holds a zero byte");
        } else {
            return fail("type must be none, number or text");
        }
        // Entries are added to those the caller passed in, and the ones before a bad line stay
        // after a failure.
        entries.push_back(e);
    }
    return true;
}

}  // namespace korvel::tools
