/*
 * Compares, maps and counts UTF-8 text one character at a time, without building a wide copy
 * first. nextChar decodes and answers 0 at the end, and that 0 stops the comparison and mapping
 * loops alike. The comparisons, except the one with ignorable characters, share compareMapped and
 * differ in table, limit and whether a prefix counts as equal. The mapping functions for whole
 * texts share mapText, which decodes, maps and encodes again.
 */
#include "core/text/TextFold.h"

#include "core/text/TextUtil.h"

namespace korvel {
namespace {

uint16_t mapChar(const uint16_t* table, uint32_t codePoint) {
    return codePoint < kFoldTableSize ? table[codePoint] : uint16_t(codePoint);
}

// Reads the character at pos and advances past it; 0 at the end of the text,
// at a zero byte or at a sequence cut short.
uint16_t nextChar(std::string_view text, size_t& pos) {
    // Positions past the end read as 0, so a sequence cut short by the end looks the same as one
    // cut by a zero byte.
    auto byte = [&](size_t i) { return i < text.size() ? uint8_t(text[i]) : uint8_t(0); };
    uint8_t lead = byte(pos);
    if (lead < 0x80) {
        // pos stays put at the end, so further calls keep answering 0.
        if (lead != 0) ++pos;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        if (byte(pos + 1) == 0) return 0;
        uint16_t value = uint16_t((lead & 0x1F) * 64 + (byte(pos + 1) & 0x3F));
        pos += 2;
        return value;
    }
    if (byte(pos + 1) == 0 || byte(pos + 2) == 0) return 0;
    uint16_t value = uint16_t(((lead & 0x0F) * 64 + (byte(pos + 1) & 0x3F)) * 64 + (byte(pos + 2) & 0x3F));
    pos += 3;
    return value;
}

// Appends nothing for 0xFFFF and above. U+02BC gives 0xC0 | 0x0A and 0x80 | 0x3C, the bytes CA BC.
void appendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0xFFFF) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

// Compares character by character under the table. With prefixEqual the
// comparison ends with 0 when a ends; otherwise the end of a counts as the
// character 0, so a shorter a compares below b. At most n characters (n < 0:
// no limit) are compared.
int compareMapped(std::string_view a, std::string_view b, const uint16_t* table, int n, bool prefixEqual) {
    size_t posA = 0, posB = 0;
    for (int compared = 0; n < 0 || compared < n; ++compared) {
        uint16_t x = nextChar(a, posA);
        if (x == 0 && prefixEqual) {
            return 0;
        }
        int mappedX = mapChar(table, x);
        int mappedY = mapChar(table, nextChar(b, posB));
        // Two equal zeros mean that both texts ended together. Without the second test an
        // unlimited comparison of equal texts would never end, since nextChar goes on answering 0.
        if (mappedX != mappedY || mappedY == 0) {
            return mappedX - mappedY;
        }
    }
    return 0;
}

// map is called once per character in text order, which utf8Normalize needs because its lambda
// remembers whether a space came before.
template <typename CharMap>
std::string mapText(std::string_view text, CharMap map) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (uint16_t c; (c = nextChar(text, pos)) != 0;) {
        appendUtf8(out, map(c));
    }
    return out;
}

}  // namespace

uint16_t toLowerChar(uint32_t codePoint) {
    return mapChar(caseLowerTable, codePoint);
}

uint16_t toUpperChar(uint32_t codePoint) {
    return mapChar(caseUpperTable, codePoint);
}

int utf8CharCount(std::string_view text) {
    uint16_t length = 0;
    // Checks the first character only: length stays 0 when the text is empty or that character is
    // cut short or has a four-byte lead, and the count is then 0.
    decodeUtf8Char(text, &length);
    if (length == 0) {
        return 0;
    }
    int count = 0;
    for (size_t pos = 0; pos < text.size() && text[pos] != '\0';) {
        uint8_t lead = uint8_t(text[pos]);
        if (lead >= 0xF0) {
            break;
        }
        ++count;
        pos += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    }
    return count;
}

std::optional<std::string> utf8FromCodePoint(uint32_t codePoint) {
    if (codePoint >= 0xFFFF) {
        return std::nullopt;
    }
    std::string out;
    appendUtf8(out, codePoint);
    return out;
}

// Not symmetric: "new" against "new york" gives 0 because a ends first, while the swapped call
// goes on to compare the blank with the end of b.
int foldedCompare(std::string_view a, std::string_view b) {
    return compareMapped(a, b, caseLowerTable, -1, true);
}

int foldedCompareN(std::string_view a, std::string_view b, int n) {
    return compareMapped(a, b, accentFoldTable, n, true);
}

int foldedPrefixCompare(std::string_view query, std::string_view entry, std::string_view ignorable) {
    size_t posQ = 0, posE = 0;
    for (;;) {
        const uint16_t q = nextChar(query, posQ);
        if (q == 0) return 0;
        const int foldedQ = mapChar(accentFoldTable, q);
        for (;;) {
            const uint16_t e = nextChar(entry, posE);
            const int foldedE = mapChar(accentFoldTable, e);
            // Tested before the ignorable bytes, so an apostrophe typed in the query still matches
            // the one in the entry.
            if (foldedE == foldedQ) break;
            // The test for 0 stops the skipping at the end of the entry. For "oneil" against
            // "O'Neil" the apostrophe differs from n and is skipped, then N is compared with the
            // same n.
            if (e != 0 && ignorable.find(char(e & 0xFF)) != std::string_view::npos) continue;
            return foldedQ - foldedE;
        }
    }
}

bool isWordDelimiter(unsigned char c, std::string_view delimiters) {
    return c != 0 && c < 0x80 && delimiters.find(char(c)) != std::string_view::npos;
}

// The words are views into text and stay valid only as long as its bytes do. With the default
// delimiters, "St. Luzi (Bad)" gives "St.", "Luzi" and "Bad".
std::vector<std::string_view> splitWords(std::string_view text, std::string_view delimiters, size_t maxWords) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (words.size() < maxWords) {
        while (i < text.size() && isWordDelimiter(uint8_t(text[i]), delimiters)) ++i;
        // A zero byte is never a delimiter, so the loop above stops at it and the text ends here.
        if (i >= text.size() || text[i] == 0) break;
        const size_t start = i;
        while (i < text.size() && text[i] != 0 && !isWordDelimiter(uint8_t(text[i]), delimiters)) ++i;
        words.push_back(text.substr(start, i - start));
    }
    return words;
}

bool foldedEquals(std::string_view a, std::string_view b) {
    return compareMapped(a, b, caseLowerTable, -1, false) == 0;
}

bool accentFoldedEquals(std::string_view a, std::string_view b) {
    return compareMapped(a, b, accentFoldTable, -1, false) == 0;
}

std::string foldText(std::string_view text) {
    return mapText(text, [](uint16_t c) { return mapChar(accentFoldTable, c); });
}

std::string utf8Transcode(std::string_view text) {
    return mapText(text, [](uint16_t c) { return mapChar(caseUpperTable, c); });
}

std::string utf8Normalize(std::string_view text) {
    bool wordStart = true;
    return mapText(text, [&](uint16_t c) {
        uint16_t mapped = mapChar(wordStart ? caseUpperTable : caseLowerTable, c);
        // Looks at the unmapped character, and only a blank starts a word: "bad-ragaz" becomes
        // "Bad-ragaz".
        wordStart = c == ' ';
        return mapped;
    });
}

std::string capitaliseFirst(std::string_view text) {
    // Only a first character of the folding tables' range changes; the rest
    // of the bytes stay as they are.
    size_t pos = 0;
    const uint16_t first = nextChar(text, pos);
    if (first == 0 || first >= kFoldTableSize) return std::string(text);
    std::string out;
    appendUtf8(out, mapChar(caseUpperTable, first));
    // nextChar moved pos past the first character, so the rest is appended correctly even if the
    // mapped character takes a different number of bytes.
    out.append(text.substr(pos));
    return out;
}

std::string escapeSqlQuotes(std::string_view text) {
    return replaceAll(text, "'", "\xCA\xBC");
}

// A match, if there is one, always lies in [lower, upper). The answer points into the caller's
// array; among duplicates it may be any of them.
const uint32_t* binarySearchU32(uint32_t key, std::span<const uint32_t> sorted) {
    size_t lower = 0, upper = sorted.size();
    while (lower < upper) {
        size_t middle = (lower + upper) / 2;
        // The unsigned subtraction wraps and is then read as signed: key 5 against element 7 gives
        // 0xFFFFFFFE, that is -2, so the search goes left.
        int32_t difference = int32_t(key - sorted[middle]);
        if (difference == 0) {
            return &sorted[middle];
        }
        if (difference < 0) {
            upper = middle;
        } else {
            lower = middle + 1;
        }
    }
    return nullptr;
}

}  // namespace korvel
