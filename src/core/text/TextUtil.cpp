/*
 * Offers independent text helpers for escaping, replacing, reading and writing numbers, and
 * decoding UTF-8. They keep no state and do not call one another, so each can be changed on its
 * own. The two functions that read input report malformed text through a count or length of 0
 * instead of an exception.
 */
#include "core/text/TextUtil.h"

#include <cstdint>
#include <cstdio>

namespace korvel {

// Only blanks and '#' change. An existing '%' passes through, so escaping a text twice gives the
// same result as once.
std::string urlEscape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == ' ') {
            escaped += "%20";
        } else if (c == '#') {
            escaped += "%23";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string replaceFirst(std::string_view text, std::string_view pattern, std::string_view replacement) {
    std::string result(text);
    // find would match an empty pattern at 0 and so put the replacement in front of the text.
    size_t at = pattern.empty() ? std::string::npos : result.find(pattern);
    if (at != std::string::npos) {
        result.replace(at, pattern.size(), replacement);
    }
    return result;
}

std::string replaceAll(std::string_view text, std::string_view pattern, std::string_view replacement) {
    std::string result(text);
    if (pattern.empty()) {
        return result;
    }
    // When the replacement holds the pattern, searching the result again would keep finding it, so
    // a single pass over the source is made: "a" to "aa" turns "aba" into "aabaa".
    if (replacement.find(pattern) != std::string_view::npos) {
        std::string single;
        size_t from = 0;
        for (size_t at; (at = text.find(pattern, from)) != std::string_view::npos; from = at + pattern.size()) {
            single.append(text.substr(from, at - from)).append(replacement);
        }
        return single.append(text.substr(from));
    }
    // Searching again from the start after every replacement finds the same
    // occurrence as searching from just before the replaced place: the text
    // ahead of it held no occurrence, so a new one must overlap the replacement.
    // A shorter replacement shrinks the text, so the loop ends; one that is not
    // shorter can form new occurrences forever ("ab" -> "bbaa" on "aabb"), so
    // its replacements are bounded well above what the text itself holds.
    size_t limit = replacement.size() < pattern.size() ? SIZE_MAX : 4 * text.size() + 16;
    size_t from = 0;
    for (size_t at; limit > 0 && (at = result.find(pattern, from)) != std::string::npos; --limit) {
        result.replace(at, pattern.size(), replacement);
        // Steps back far enough to catch an occurrence that the replacement completes: replacing
        // two blanks by one turns a run of four into a single blank.
        from = at >= pattern.size() - 1 ? at - (pattern.size() - 1) : 0;
    }
    return result;
}

// Reads an optional minus, digits and a fraction after '.' or ',': "12,5;7" gives 12.5 and a count
// of 4. Exponents are not read, so "1e5" fails with 0 and a count of 0. count may be null.
double stringToDouble(std::string_view text, int* count) {
    // Digits beyond what 64 bits hold no longer change a double's value.
    constexpr uint64_t kDigitLimit = 100000000000000000ULL;  // 10^17
    size_t pos = 0;
    bool negative = pos < text.size() && text[pos] == '-';
    if (negative) {
        ++pos;
    }
    auto isDigit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };

    uint64_t whole = 0;
    double wholeScale = 1.0;
    for (; isDigit(pos); ++pos) {
        // whole is below 10^17 before this step and so below 10^18 after it, which fits in 64
        // bits.
        if (whole < kDigitLimit) {
            whole = whole * 10 + uint64_t(text[pos] - '0');
        } else {
            // Further digits are not stored, but each still multiplies the size of the number by
            // ten.
            wholeScale *= 10.0;
        }
    }
    uint64_t numerator = 0;
    uint64_t denominator = 1;
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        for (++pos; isDigit(pos); ++pos) {
            if (denominator < kDigitLimit) {
                numerator = numerator * 10 + uint64_t(text[pos] - '0');
                denominator *= 10;
            }
        }
    }
    if (pos < text.size()) {
        char next = text[pos];
        if (next != ',' && next != ' ' && next != ';' && next != '\n' && next != '\0') {
            if (count) *count = 0;
            return 0.0;
        }
    }
    if (count) *count = int(pos);
    double value = double(whole) * wholeScale + double(numerator) / double(denominator);
    return negative ? -value : value;
}

std::string formatDouble(double value) {
    char buffer[400];  // the widest "%f" text of a double is 317 characters
    std::snprintf(buffer, sizeof buffer, "%f", value);
    std::string text(buffer);
    // The decimal sign follows the C locale. "%f" writes no grouping, so a comma can only be that
    // sign.
    if (size_t comma = text.find(','); comma != std::string::npos) {
        text[comma] = '.';
    }
    return text;
}

// length must not be null. It tells a failed read, 0 with length 0, from a zero byte, which gives
// 0 with length 1.
uint16_t decodeUtf8Char(std::string_view text, uint16_t* length) {
    *length = 0;
    if (text.empty()) {
        return 0;
    }
    auto byte = [&](size_t i) { return i < text.size() ? uint8_t(text[i]) : uint8_t(0); };
    uint8_t b0 = byte(0);
    if (b0 < 0x80) {
        *length = 1;
        return b0;
    }
    if (b0 < 0xE0) {
        if (byte(1) == 0) return 0;
        *length = 2;
        return uint16_t(((b0 & 31) << 6) + (byte(1) & 63));
    }
    if (b0 < 0xF0) {
        if (byte(1) == 0 || byte(2) == 0) return 0;
        *length = 3;
        // The mask removes the marker bits of the lead byte, which land above bit 15: E2 82 AC
        // adds up to 0xE20AC and leaves 0x20AC.
        return uint16_t(((b0 * 64 + (byte(1) & 63)) * 64 + (byte(2) & 63)) & 0xFFFF);
    }
    return 0;
}

std::string formatByteSize(uint64_t size, uint16_t decimals) {
    char buffer[128];
    if (size < 1024) {
        std::snprintf(buffer, sizeof buffer, "%llu bytes", (unsigned long long)size);
        return buffer;
    }
    bool kilo = size < 1048576;
    const char* unit = kilo ? " KB" : " MB";
    std::string text;
    if (decimals == 0) {
        // The shift cuts off instead of rounding: 1535 gives "1 KB" here, but "1.5 KB" with one
        // decimal.
        std::snprintf(buffer, sizeof buffer, "%llu", (unsigned long long)(size >> (kilo ? 10 : 20)));
        text = buffer;
    } else {
        double value = kilo ? double(size) * (1.0 / 1024) : double(size) / 1024 / 1024;
        // This call only measures, so the text fits whatever the number of decimals; the second
        // call writes its closing 0 onto the string's own terminator.
        int length = std::snprintf(nullptr, 0, "%.*f", int(decimals), value);
        text.resize(size_t(length));
        std::snprintf(text.data(), text.size() + 1, "%.*f", int(decimals), value);
    }
    return text + unit;
}

}  // namespace korvel
