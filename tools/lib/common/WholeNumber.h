// Reads a number given on a tool's command line or in a source: the whole
// text must be the decimal number, and it must fit the type.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace korvel::tools {

// False for an empty text, a sign, any other character or a value too large.
template <typename T>
bool parseWholeNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && stop == end;
}

// Two whole numbers joined by `separator`, as in "800x480" or "12,40".
template <typename T>
bool parseWholeNumberPair(std::string_view text, char separator, T& first, T& second) {
    const size_t at = text.find(separator);
    return at != std::string_view::npos && parseWholeNumber(text.substr(0, at), first) &&
           parseWholeNumber(text.substr(at + 1), second);
}

}  // namespace korvel::tools
