/*
 * Answers settings lookups from one map that is filled in either of two ways. readDevice takes the
 * Settings section of a text, learns from it which device section applies and merges the two, with
 * the device's entries winning. load reads a file from disk and flattens its sections into dotted
 * keys. Both build their result aside and swap it in near the end, and the lookups (text, has,
 * number and those built on text) only read that map.
 */
#include "platform/PlatformProfile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>

namespace korvel::platform {
namespace {

// The result is a view into the caller's text, so it lasts only as long as that text; a blank
// input gives an empty view.
std::string_view trim(std::string_view s) {
    size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Folds only the first text, so the second must be given in lower case: "TRUE" equals "true", but
// not the other way round.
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

// tolower is undefined for negative arguments, which bytes above 127 are where char is signed;
// hence the cast.
char foldedChar(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The entries of a section of the device's file, or false when the file
// has no such section.
template <typename Add>
bool readSection(std::string_view file, std::string_view name, Add add) {
    // Tries each '[' as a header; the name and ']' must follow it directly. The first match is the
    // only one read.
    for (size_t open = file.find('['); open != std::string_view::npos; open = file.find('[', open + 1)) {
        const std::string_view header = file.substr(open + 1, name.size() + 1);
        if (header.size() != name.size() + 1 || header.back() != ']' ||
            !std::equal(name.begin(), name.end(), header.begin(),
                        [](char a, char b) { return foldedChar(a) == foldedChar(b); })) {
            continue;
        }
        size_t at = file.find('\n', open);
        // `at` rests on the line break before the next line. A blank line, one without '=' or one
        // with '[' before its '=' ends the section; "a=[b]" stays an entry, as its bracket comes
        // later.
        while (at != std::string_view::npos && at + 1 < file.size()) {
            const size_t end = std::min(file.find('\n', at + 1), file.size());
            const std::string_view line = file.substr(at + 1, end - at - 1);
            const size_t equals = line.find('=');
            const size_t bracket = line.find('[');
            if (trim(line).empty() || equals == std::string_view::npos || bracket < equals) {
                break;
            }
            add(trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
            at = end;
        }
        return true;
    }
    return false;
}

// Whether the text starts with the prefix, letter case ignored.
bool startsFolded(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                      [](char a, char b) { return foldedChar(a) == foldedChar(b); });
}

std::string machineProductName() {
    std::ifstream in("/sys/class/dmi/id/product_name");
    std::string name;
    std::getline(in, name);
    return std::string(trim(name));
}

}  // namespace

bool PlatformProfile::FoldedLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return foldedChar(x) < foldedChar(y); });
}

bool PlatformProfile::readDevice(std::string_view file) {
    Values settings;
    Values device;
    KeyBindings bindings;
    const auto addTo = [](Values& values, KeyBindings* keys) {
        return [&values, keys](std::string_view key, std::string_view value) {
            if (key.empty() || value.empty()) {
                return;
            }
            // "Key.F1" is bound as "F1". A bare "Key." fails the length test and becomes a plain
            // value, as do such names in Settings, which is read without bindings.
            if (keys != nullptr && key.size() > 4 && startsFolded(key, "Key.")) {
                keys->add(key.substr(4), value);
                return;
            }
            // emplace keeps the first of several equal keys, whereas load keeps the last.
            values.emplace(std::string(key), std::string(value));
        };
    };
    loaded_ = false;
    if (file.empty() || !readSection(file, "Settings", addTo(settings, nullptr))) {
        return false;
    }
    oemInfo_ = settings.count("OemInfo") != 0 ? settings.at("OemInfo") : machineProductName();
    // The test for an empty name matters, since it would match a "[]" header.
    const bool deviceRead = !oemInfo_.empty() && readSection(file, oemInfo_, addTo(device, &bindings));
    values_ = std::move(device);
    // insert skips keys already present, so Settings only fills what the device section left out.
    // Without a device section the Settings values still apply, though the result is false.
    values_.insert(settings.begin(), settings.end());
    keyBindings_ = std::move(bindings);
    loaded_ = deviceRead;
    return loaded_;
}

std::string PlatformProfile::platformName() const {
    const std::string name = text("Platform");
    return name.empty() ? "Linux" : name;
}

bool PlatformProfile::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    Values values;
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
        // "Rate=5" under "[Audio]" is stored as "Audio.Rate"; entries before any header keep their
        // bare name.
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

// Leading digits are enough: "12ms" gives 12. Text that starts otherwise ("+5", "x") or exceeds 32
// bits gives the fallback.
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
