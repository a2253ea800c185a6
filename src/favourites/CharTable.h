// Maps the single-byte codes of an 8-bit character set (ISO-8859-1, -2, ...)
// to UTF-8 texts. The tables are entries of the default voice archive, named
// after the character set: records of 35 characters, each seven hexadecimal
// numbers (code, unused, byte count of at most 4, up to four bytes).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class CharTable {
public:
    static constexpr std::size_t kRecordLength = 35;

    // Reads the records of an entry; false (and empty) when no record reads.
    bool parse(std::string_view text);
    // Reads the entry named after the character set from the archive.
    bool load(const std::string& archivePath, std::string_view charset);
    void clear();

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    const std::string& charset() const { return charset_; }

    // Every byte below the number of entries becomes its entry's text, any
    // other byte stays; with quoteMode an apostrophe or double quote that
    // results is doubled.
    std::string convert(std::string_view text, bool quoteMode = false) const;

private:
    std::vector<std::string> entries_;
    std::string charset_;
};

}  // namespace korvel
