// Right-to-left runs in UTF-8 texts: finding Hebrew or Arabic text, marking a
// run written in the other direction with "<mrac>" ... "</mrac>", and joining
// a localised label format with a value of either direction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

inline constexpr std::string_view kRunOpenTag = "<mrac>";
inline constexpr std::string_view kRunCloseTag = "</mrac>";

inline constexpr uint16_t kReplacementChar = 0xFFFD;

// Decodes the character at offset and advances offset past it: 110xxxxx starts
// two bytes, 1110xxxx three; a four-byte character or a stray continuation
// byte gives kReplacementChar. A sequence cut short by the end of the text
// ends it (offset moves to the end, answer 0).
uint16_t decodeShaperChar(std::string_view text, size_t& offset);

// True when the text holds a character from U+0590 to U+06FD.
bool hasRightToLeftText(std::string_view text);

// The whole text enclosed in "<mrac>" and "</mrac>".
std::string markRightToLeftRuns(std::string_view text);

// Joins a label format (a language text with one "%s") with a value, marking
// whichever part runs in the other direction. The format goes through the safe
// formatter, never printf.
std::string formatLabelledText(std::string_view format, std::string_view value);
// The question whether to resume an itinerary, language text 366 of table 6,
// joined with the itinerary's name as above.
std::string formatLabelledText(std::string_view value);

}  // namespace korvel
