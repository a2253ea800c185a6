#pragma once
// Small text routines shared across the program: URL escaping, replacement,
// locale-independent number texts, one UTF-8 character and download size texts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// Copies the text with a space written as %20 and "#" as %23.
std::string urlEscape(std::string_view text);

// The text with the first occurrence of the pattern replaced; an empty
// pattern or one that does not occur gives an unchanged copy.
std::string replaceFirst(std::string_view text, std::string_view pattern, std::string_view replacement);

// Replaces occurrences until none is left, so an occurrence formed by a
// replacement together with the text around it is replaced too. When the
// pattern is empty or the replacement contains it, that repetition could
// never end: every occurrence of the original text is replaced once instead.
// A replacement that is not shorter than the pattern is applied at most
// 4 x (text length) + 16 times, which also ends every other endless case.
std::string replaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);

// Reads an optional "-", digits, and an optional "." or "," with digits.
// The number must be followed by ",", " ", ";", a line feed or the end;
// otherwise the result is 0 and the count 0. The count of characters read
// (sign included, terminator not) is stored when asked for.
double stringToDouble(std::string_view text, int* count = nullptr);

// Six decimals with "." as separator whatever the locale.
std::string formatDouble(double value);

// Decodes the character at the start of the text (code points up to 0xFFFF).
// Sets length to 1, 2 or 3; a four-byte lead or a sequence cut short by the
// end of the text or a zero byte gives 0 and length 0.
uint16_t decodeUtf8Char(std::string_view text, uint16_t* length);

// "N bytes" below 1024, else kilobytes " KB" below 1048576, else " MB",
// with the given number of decimals (0 shifts the size down instead).
std::string formatByteSize(uint64_t size, uint16_t decimals);

}  // namespace korvel
