#pragma once
// UTF-8 texts compared without case or accents, folded, case-mapped and
// counted, over three tables covering code points 0 to 0x6FF (Latin, Greek,
// Cyrillic, Armenian, Hebrew, Arabic); higher code points map to themselves.
//
// Characters are read as the program's data holds them: a lead byte below
// 0x80 is one byte, 110xxxxx starts two bytes, any other lead byte three
// (so code points stay below 0x10000). A sequence cut short by the end of the
// text or by a zero byte ends the text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

constexpr size_t kFoldTableSize = 0x700;
extern const uint16_t caseLowerTable[kFoldTableSize];
extern const uint16_t caseUpperTable[kFoldTableSize];   // basic letters upper, accented ones lower
extern const uint16_t accentFoldTable[kFoldTableSize];  // lower case without diacritics

uint16_t toLowerChar(uint32_t codePoint);
uint16_t toUpperChar(uint32_t codePoint);

// Characters before the end; stops at a four-byte lead byte (0xF0 and above).
int utf8CharCount(std::string_view text);

// The encoding of one code point; none for 0xFFFF and above.
std::optional<std::string> utf8FromCodePoint(uint32_t codePoint);

// Case-insensitive comparison (lower-case table): the difference a - b of the
// first differing characters, 0 when equal. Answers 0 as soon as a ends, so a
// text that is a prefix of b compares EQUAL to b; callers that search by
// prefix rely on this. Use foldedEquals to test equality.
int foldedCompare(std::string_view a, std::string_view b);

// The same without accents (accent-fold table), comparing at most n
// characters (n < 0: no limit). Also answers 0 when a is a prefix of b.
int foldedCompareN(std::string_view a, std::string_view b, int n);

// foldedCompareN without limit, skipping every character of the entry whose
// low byte is one of the ignorable bytes where it differs from the query's
// character: "oneil" is a prefix of "O'Neil" when the apostrophe is
// ignorable.
int foldedPrefixCompare(std::string_view query, std::string_view entry, std::string_view ignorable);

// The words of a text: maximal runs of bytes that are not delimiters. Only
// bytes below 128 delimit, so multi-byte characters never split a word.
// At most maxWords are answered.
inline constexpr std::string_view kDefaultWordDelimiters = " -()'[]\t";
bool isWordDelimiter(unsigned char c, std::string_view delimiters);
std::vector<std::string_view> splitWords(std::string_view text, std::string_view delimiters,
                                         size_t maxWords = SIZE_MAX);

// True equality without case: both texts end together and every character
// matches under the lower-case table. For deduplication and path checks.
bool foldedEquals(std::string_view a, std::string_view b);

// True equality without case and accents (accent-fold table).
bool accentFoldedEquals(std::string_view a, std::string_view b);

// Every character through the accent-fold table; never longer than the text.
std::string foldText(std::string_view text);

// Every character through the upper-case table.
std::string utf8Transcode(std::string_view text);

// First character and every character after a space through the upper-case
// table, all others through the lower-case table ("new york" -> "New York").
std::string utf8Normalize(std::string_view text);

// A name as the user typed it or a file gave it, only its first character
// through the upper-case table ("three stops" -> "Three stops",
// "St. Luzi-Strasse" unchanged): names keep their own capitals.
std::string capitaliseFirst(std::string_view text);

// Replaces every apostrophe by U+02BC (modifier letter apostrophe). This is a
// change of text, not SQL protection: statements bind their values.
std::string escapeSqlQuotes(std::string_view text);

// The element equal to the key in an array sorted so that the signed 32-bit
// differences key - element are consistent (ascending below 2^31), or null.
const uint32_t* binarySearchU32(uint32_t key, std::span<const uint32_t> sorted);

}  // namespace korvel
