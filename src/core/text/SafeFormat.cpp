/*
 * Expands printf-like formats while choosing every printf specification itself. safeFormat copies
 * plain text and has parseConversion split each conversion into a Conversion, which
 * appendConverted matches against the next argument's kind. Numbers go to snprintf through a
 * specification rebuilt by printfSpec, while texts and single characters are padded by appendText.
 * Whatever cannot be converted is copied from the format as it stands.
 */
#include "core/text/SafeFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace korvel {
namespace {

// Keeps a text's width or precision from asking for huge output.
constexpr int kMaxFieldSize = 512;

// A width or precision of -1 means that none was given, which differs from an explicit 0.
struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    char letter = 0;
    size_t end = 0;  // index just past the conversion in the format
};

int readNumber(std::string_view format, size_t& pos) {
    int value = 0;
    for (; pos < format.size() && format[pos] >= '0' && format[pos] <= '9'; ++pos) {
        // Capping at every digit keeps the sum from overflowing: 512 * 10 + 9 drops back to 512.
        // Without digits the result is 0, so "%.f" has precision 0.
        value = std::min(value * 10 + (format[pos] - '0'), kMaxFieldSize);
    }
    return value;
}

// Parses the conversion starting at the "%" at pos; letter stays 0 when the
// format ends inside it.
Conversion parseConversion(std::string_view format, size_t pos) {
    Conversion conversion;
    ++pos;
    // strchr also matches the terminating zero of its list, so a zero byte in the format needs its
    // own test.
    while (pos < format.size() && std::strchr("-+ #0", format[pos]) != nullptr && format[pos] != '\0') {
        conversion.flags += format[pos++];
    }
    if (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
        conversion.width = readNumber(format, pos);
    }
    if (pos < format.size() && format[pos] == '.') {
        ++pos;
        conversion.precision = readNumber(format, pos);
    }
    // Dropped because printfSpec supplies the length that fits the value actually passed.
    while (pos < format.size() && std::strchr("hlLqjzt", format[pos]) != nullptr && format[pos] != '\0') {
        ++pos;
    }
    if (pos < format.size()) {
        // Takes any character. In "%*d" the letter is "*", which is unknown, so "%*" is copied and
        // "d" follows as plain text.
        conversion.letter = format[pos++];
    }
    conversion.end = pos;
    return conversion;
}

// The length must match the type handed to snprintf: "ll" for the 64-bit integers, empty for
// double.
std::string printfSpec(const Conversion& conversion, const char* length) {
    std::string spec = "%" + conversion.flags;
    if (conversion.width >= 0) spec += std::to_string(conversion.width);
    if (conversion.precision >= 0) spec += "." + std::to_string(conversion.precision);
    return spec + length + conversion.letter;
}

// "#" has no meaning for decimal integers, so it is not passed on.
Conversion withoutAlternateForm(Conversion conversion) {
    std::erase(conversion.flags, '#');
    return conversion;
}

template <typename Value>
void appendPrinted(std::string& out, const std::string& spec, Value value) {
    // The largest double printed with "%f" has 309 digits before the point; with 512 decimals it
    // still fits into 1088 bytes.
    char buffer[2 * kMaxFieldSize + 64];
    int length = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (length > 0) {
        // snprintf returns the length it wanted to write, so the count is held to what the buffer
        // can contain.
        out.append(buffer, std::min(size_t(length), sizeof buffer - 1));
    }
}

void appendText(std::string& out, const Conversion& conversion, std::string_view text) {
    if (conversion.precision >= 0) {
        text = text.substr(0, size_t(conversion.precision));
    }
    // The signed comparison lets an absent width of -1 give no padding; "%5s" with "abc" gets two
    // spaces.
    size_t padding = conversion.width > int(text.size()) ? size_t(conversion.width) - text.size() : 0;
    bool left = conversion.flags.find('-') != std::string::npos;
    if (!left) out.append(padding, ' ');
    out.append(text);
    if (left) out.append(padding, ' ');
}

// Appends the converted argument; false when the argument's kind does not fit.
bool appendConverted(std::string& out, const Conversion& conversion, const FormatArg& arg) {
    using Kind = FormatArg::Kind;
    bool isNumber = arg.kind() != Kind::Text;
    bool isInteger = isNumber && arg.kind() != Kind::Real;
    switch (conversion.letter) {
        case 'd':
        case 'i':
            // Refusing before anything is appended leaves the output clean for the caller to copy
            // the conversion instead.
            if (!isInteger) return false;
            appendPrinted(out, printfSpec(withoutAlternateForm(conversion), "ll"), arg.asSigned());
            return true;
        case 'u':
            if (!isInteger) return false;
            appendPrinted(out, printfSpec(withoutAlternateForm(conversion), "ll"), arg.asUnsigned());
            return true;
        case 'x':
        case 'X':
        case 'o':
            if (!isInteger) return false;
            appendPrinted(out, printfSpec(conversion, "ll"), arg.asUnsigned());
            return true;
        case 'c': {
            if (!isInteger) return false;
            char c = char(arg.asSigned());
            Conversion asText = conversion;
            // A precision of 0 would otherwise cut the single character away.
            asText.precision = -1;
            appendText(out, asText, std::string_view(&c, 1));
            return true;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            if (!isNumber) return false;
            // Integer arguments are accepted here too, converted by asReal.
            appendPrinted(out, printfSpec(conversion, ""), arg.asReal());
            return true;
        case 's':
        case 'S':
            if (isNumber) return false;
            appendText(out, conversion, arg.text());
            return true;
        default:
            return false;
    }
}

bool isKnownLetter(char letter) {
    // These letters must match the cases of appendConverted: one listed only there is never
    // reached, one listed only here uses up an argument without printing it.
    return letter != 0 && std::strchr("diuxXocfFeEgGsS", letter) != nullptr;
}

}  // namespace

double FormatArg::asReal() const {
    switch (kind_) {
        case Kind::Signed:
            return double(signed_);
        case Kind::Unsigned:
            return double(unsigned_);
        default:
            return real_;
    }
}

std::string safeFormat(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    const FormatArg* next = args.begin();
    size_t pos = 0;
    while (pos < format.size()) {
        size_t percent = format.find('%', pos);
        if (percent == std::string_view::npos) {
            out.append(format.substr(pos));
            break;
        }
        out.append(format.substr(pos, percent - pos));
        if (percent + 1 < format.size() && format[percent + 1] == '%') {
            out += '%';
            pos = percent + 2;
            continue;
        }
        Conversion conversion = parseConversion(format, percent);
        std::string_view original = format.substr(percent, conversion.end - percent);
        // An unknown letter leaves the argument for the next conversion.
        if (!isKnownLetter(conversion.letter) || next == args.end()) {
            out.append(original);
        } else if (!appendConverted(out, conversion, *next++)) {
            out.append(original);
        }
        // The end lies at least one past the percent sign, so even a lone "%" at the end of the
        // format moves the loop on.
        pos = conversion.end;
    }
    return out;
}

}  // namespace korvel
