/*
 * Turns a text source into numbered texts and packs them into two binary layouts. Both start with
 * a 16-byte header and a list of offsets that ends with an end mark, followed by null-terminated
 * texts. The offsets leave out the size of the offset list itself, so a reader adds 4 bytes for
 * each listed offset.
 */
#include "language/LanguageTableWriter.h"

#include <cctype>
#include <cstdlib>

#include "core/text/LanguageTable.h"

namespace korvel::langc {

namespace {

// Writes the lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
void putWord(std::string& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void putHeader(std::string& bytes, uint32_t version, size_t count) {
    putWord(bytes, 0);
    putWord(bytes, version);
    putWord(bytes, LanguageTable::kFormatTag);
    putWord(bytes, static_cast<uint32_t>(count));
}

// An unknown escape yields the character after the backslash, which also covers a doubled
// backslash. A backslash at the very end is kept as it is.
std::string unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Reads a decimal field and the blanks after it.
bool field(std::string_view& line, int& value) {
    size_t end = 0;
    while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) || (end == 0 && line[0] == '-'))) {
        ++end;
    }
    // The field must end at a blank or the line's end, so "12x" fails. The limit of nine
    // characters, sign included, keeps the value within int for atoi.
    if (end == 0 || end > 9 || (end < line.size() && line[end] != ' ' && line[end] != '\t')) {
        return false;
    }
    value = std::atoi(std::string(line.substr(0, end)).c_str());
    line.remove_prefix(end);
    while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
        line.remove_prefix(1);
    }
    return true;
}

}  // namespace

// Adds to out without clearing it, so a number already there from an earlier source counts as a
// repeat. On failure, the lines read before the bad one stay in out.
bool parseLanguageSource(std::string_view source, LanguageSource& out, std::string& error) {
    int lineNumber = 0;
    while (!source.empty()) {
        size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        int table = 0;
        int number = 0;
        if (!field(line, table) || !field(line, number)) {
            error = "line " + std::to_string(lineNumber) + ": expected TABLE NUMBER TEXT";
            return false;
        }
        if (table < 1 || table > 6) {
            error = "line " + std::to_string(lineNumber) + ": table " + std::to_string(table) + " is not 1 to 6";
            return false;
        }
        // emplace leaves an existing text alone and reports false, which is how a repeat is
        // noticed. A line with no text after the number stores an empty one.
        if (!out[table].emplace(number, unescape(line)).second) {
            error = "line " + std::to_string(lineNumber) + ": text " + std::to_string(number) + " of table " +
                    std::to_string(table) + " given twice";
            return false;
        }
    }
    return true;
}

bool writeLanguageTable(int table, const std::map<int, std::string>& texts, uint32_t version, std::string& bytes,
                        std::string& error) {
    const int base = LanguageTable::numberBase(table);
    std::vector<std::string> entries;
    for (const auto& [number, text] : texts) {
        // Must come before the resize, because a negative index would turn into a huge size. As
        // bytes is not yet touched, it keeps its old content on failure.
        if (number + base < 0) {
            error = "text number " + std::to_string(number) + " lies below the first text of table " +
                    std::to_string(table);
            return false;
        }
        // Slots skipped by the numbering become empty texts. With a base of 5, numbers 0 and 2
        // fill entries 5 and 7 of eight.
        entries.resize(std::max<size_t>(entries.size(), number + base + 1));
        entries[number + base] = text;
    }
    // n offsets: one per text and the end mark.
    const size_t count = entries.size() + 1;
    bytes.clear();
    putHeader(bytes, version, count);
    // Starts after the header alone. Texts "ab" and "c" give offsets 16, 19 and 21; with three
    // offsets taking 12 bytes, the first text begins at byte 28 and the file ends at 33.
    uint32_t offset = 16;
    for (const std::string& text : entries) {
        putWord(bytes, offset);
        offset += static_cast<uint32_t>(text.size() + 1);
    }
    putWord(bytes, offset);
    for (const std::string& text : entries) {
        bytes.append(text);
        bytes.push_back('\0');
    }
    return true;
}

// Keeps the order of the list and stores each number in front of its text, so gaps need no empty
// entries.
std::string writeAdditionalTexts(const std::vector<std::pair<uint32_t, std::string>>& texts, uint32_t version) {
    std::string bytes;
    const size_t count = texts.size() + 1;
    putHeader(bytes, version, count);
    // Text i starts at 4 x n + offset[i - 1] + 4 x (i - 1), after its number.
    uint32_t offset = 20;
    putWord(bytes, offset);
    for (const auto& entry : texts) {
        offset += static_cast<uint32_t>(entry.second.size() + 1);
        putWord(bytes, offset);
    }
    for (const auto& [number, text] : texts) {
        putWord(bytes, number);
        bytes.append(text);
        bytes.push_back('\0');
    }
    return bytes;
}

}  // namespace korvel::langc
