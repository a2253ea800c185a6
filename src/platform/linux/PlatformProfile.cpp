#include "platform/PlatformProfile.h"

#include <charconv>
#include <fstream>
#include <map>

namespace korvel::platform {
namespace {

std::string_view trim(std::string_view s) {
    size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool equalsFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        if (x != b[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool PlatformProfile::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::map<std::string, std::string, std::less<>> values;
    std::string section;
    std::string line;
    while (std::getline(in, line)) {
        std::string_view text = trim(line);
        if (text.empty() || text[0] == ';' || text[0] == '#') {
            continue;
        }
        if (text.front() == '[' && text.back() == ']') {
            section = std::string(trim(text.substr(1, text.size() - 2)));
            continue;
        }
        size_t equals = text.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        std::string_view name = trim(text.substr(0, equals));
        std::string key = section.empty() ? std::string(name) : section + "." + std::string(name);
        values[key] = std::string(trim(text.substr(equals + 1)));
    }
    values_ = std::move(values);
    return true;
}

std::string PlatformProfile::text(std::string_view key) const {
    auto found = values_.find(key);
    return found != values_.end() ? found->second : std::string{};
}

bool PlatformProfile::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

int32_t PlatformProfile::number(std::string_view key, int32_t fallback) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        return fallback;
    }
    int32_t value = 0;
    const std::string& text = found->second;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end != text.data() ? value : fallback;
}

bool PlatformProfile::isTrue(std::string_view key) const {
    return equalsFolded(text(key), "true");
}

}  // namespace korvel::platform
