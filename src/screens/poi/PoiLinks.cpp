/*
 * Decides by pure text checks whether a web or mail address may be offered for opening. Both tests
 * refuse on the first broken rule and change nothing, so a caller passes on the text it had
 * checked.
 */
#include "screens/poi/PoiLinks.h"

namespace korvel {
namespace {

constexpr size_t kLongestLink = 2048;

// Folds ASCII capitals of the text alone, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool plainMailCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_' || c == '+';
}

}  // namespace

bool isOpenableWebPage(std::string_view url) {
    if (url.empty() || url.size() > kLongestLink) return false;
    size_t hostStart = 0;
    if (startsWithNoCase(url, "https://")) {
        hostStart = 8;
    } else if (startsWithNoCase(url, "http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return hostStart < url.size() && url[hostStart] != '/';
}

bool isPlainMailAddress(std::string_view address) {
    if (address.empty() || address.size() > 254) return false;
    const size_t at = address.find('@');
    // Refuses an empty local part or domain, so domain[0] below exists.
    if (at == 0 || at == std::string_view::npos || at + 1 >= address.size()) return false;
    if (address.find('@', at + 1) != std::string_view::npos) return false;
    for (char c : address) {
        if (c != '@' && !plainMailCharacter(c)) return false;
    }
    // The domain has a dot inside it and does not start with a dash.
    const std::string_view domain = address.substr(at + 1);
    const size_t dot = domain.find('.');
    // The first dot may not end the domain: in "a@b." dot is 1 and the size 2, which fails.
    return domain[0] != '-' && domain[0] != '.' && dot != std::string_view::npos && dot + 1 < domain.size();
}

}  // namespace korvel
