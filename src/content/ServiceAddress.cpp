/*
 * Checks the configured base address and derives the address of each online service from it.
 * readServiceBase tests the scheme, then blanks and the host, then the loopback rule for plain
 * http, and the first test that fails sets the refusal. The address then stays empty, which makes
 * online() false and addresses() return empty strings.
 */
#include "content/ServiceAddress.h"

#include <cctype>

namespace korvel {

namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kHttp = "http://";

bool startsWithFolded(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The host of "scheme://[user@]host[:port][/...]" in lower case.
std::string hostOf(std::string_view rest) {
    // The path is cut off first, so an "@" or ":" in it cannot be mistaken for part of the host.
    // From "me@Host:80/a@b" this leaves "me@Host:80", and the result is "host".
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        // The colons of a bracketed address are not a port mark: "[::1]:80" gives "[::1]".
        host = host.substr(0, host.find(']') == std::string_view::npos ? host.size() : host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    std::string lower(host);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") {
        return true;
    }
    // The prefix alone is not enough, since a name such as "127.example" also has it; only digits
    // and exactly three dots pass.
    constexpr std::string_view kLoopbackNet = "127.";
    if (host.compare(0, kLoopbackNet.size(), kLoopbackNet) != 0) {
        return false;
    }
    int dots = 0;
    for (const char c : host) {
        if (c == '.') {
            ++dots;
        } else if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return dots == 3;
}

bool hasBlank(std::string_view text) {
    for (const char c : text) {
        // Control characters count as blanks too. Without the cast, bytes above 127 could be
        // negative and would count as well.
        if (static_cast<unsigned char>(c) <= ' ') {
            return true;
        }
    }
    return false;
}

}  // namespace

ServiceAddresses ServiceBase::addresses() const {
    if (!online()) {
        return {};
    }
    // The values fill ServiceAddresses by position, so their order must follow its fields.
    return {address + "/updates/",
            address + "/updates/voices/",
            address + "/updates",
            address + "/otastore",
            address,
            address + "/feeds/poi/PRT",
            address + "/feeds/poi/BRA",
            address + "/feeds/traffic/%s"};
}

ServiceBase readServiceBase(std::string_view configured) {
    ServiceBase base;
    if (configured.empty()) {
        return base;
    }
    const bool secure = startsWithFolded(configured, kHttps);
    const bool plain = startsWithFolded(configured, kHttp);
    const std::string_view rest = configured.substr(secure ? kHttps.size() : plain ? kHttp.size() : 0);
    const std::string host = hostOf(rest);
    if (!secure && !plain) {
        base.refusal = "not an http or https address";
    } else if (hasBlank(configured) || host.empty()) {
        base.refusal = "no host";
    } else if (plain && !isLoopbackHost(host)) {
        base.refusal = "plain http is only used on this machine; use https";
    } else {
        std::string address(configured);
        while (!address.empty() && address.back() == '/') {
            address.pop_back();
        }
        base.address = std::move(address);
    }
    return base;
}

}  // namespace korvel
