// Writes language tables in the binary table format and the additional
// texts in their numbered form, from texts given by table and text number.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel::langc {

// Text numbers to texts, per table number.
using LanguageSource = std::map<int, std::map<int, std::string>>;

// Reads a UTF-8 source of lines "TABLE NUMBER TEXT" (blank-separated; the
// text is the rest of the line, with \n, \t and \\ escapes). Empty lines and
// lines starting with "#" are skipped. False with a message naming the line
// on a malformed line, a table outside 1 to 6 or a repeated number.
bool parseLanguageSource(std::string_view source, LanguageSource& out, std::string& error);

// The table file: entry e holds text number e - base of the table; numbers
// between the lowest and the highest that have no text get an empty text.
// False when a number lies below the table's first text number.
bool writeLanguageTable(int table, const std::map<int, std::string>& texts, uint32_t version, std::string& bytes,
                        std::string& error);

// The bytes of numbered additional texts (version 4 or later), ready for Base64.
std::string writeAdditionalTexts(const std::vector<std::pair<uint32_t, std::string>>& texts, uint32_t version = 4);

}  // namespace korvel::langc
