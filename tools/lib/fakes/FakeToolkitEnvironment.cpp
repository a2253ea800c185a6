/*
 * Answers the toolkit from public fields that a test fills in, and from constants for the rest.
 * The display settings go through one string lookup and are converted on each call, so a change to
 * the settings map takes effect at once.
 */
#include "fakes/FakeToolkitEnvironment.h"

#include <cstdlib>

namespace korvel::test {

// A missing key and an empty value look the same to callers. Using find leaves the map unchanged,
// so asking never adds a key.
std::string FakeToolkitEnvironment::setting(const std::string& name) const {
    const auto found = settings.find(name);
    return found == settings.end() ? std::string() : found->second;
}

bool FakeToolkitEnvironment::rightToLeft() {
    return rtl;
}

bool FakeToolkitEnvironment::screenOutputOn() {
    return true;
}

bool FakeToolkitEnvironment::softKeyboardDisabled() {
    return keyboardDisabled;
}

bool FakeToolkitEnvironment::softKeyboardStartsMinimized() {
    return false;
}

bool FakeToolkitEnvironment::phoneKeypadOnLetterKeyboard() {
    return keypad;
}

int FakeToolkitEnvironment::deviceModel() {
    return model;
}

// Joins the three parts with slashes, so "a", "b", "c" looks up "a/b/c"; none may be null. On a
// miss, value keeps what the caller had in it.
bool FakeToolkitEnvironment::oemValue(const char* section, const char* key, const char* subkey, std::string& value) {
    const auto found = oem.find(std::string(section) + "/" + key + "/" + subkey);
    if (found == oem.end()) return false;
    value = found->second;
    return true;
}

// An empty title means no override, unlike customisationText, where an entry with empty text still
// counts as found.
bool FakeToolkitEnvironment::titleOverride(std::string& text) {
    if (title.empty()) return false;
    text = title;
    return true;
}

bool FakeToolkitEnvironment::customisationText(int entry, std::string& text) {
    const auto found = customisation.find(entry);
    if (found == customisation.end()) return false;
    text = found->second;
    return true;
}

std::string FakeToolkitEnvironment::applicationName() {
    return {};
}

std::vector<std::pair<std::string, std::string>> FakeToolkitEnvironment::hiddenMenuItems() {
    return {};
}

bool FakeToolkitEnvironment::namedConfigValue(const std::string& /*name*/, std::string& /*value*/) {
    return false;
}

bool FakeToolkitEnvironment::clockText(bool twelveHour, std::string& text) {
    text = twelveHour ? "1:05 PM" : "13:05";
    return true;
}

std::string FakeToolkitEnvironment::distanceUnits() {
    return setting("DistanceUnits");
}

std::string FakeToolkitEnvironment::coordinateFormat() {
    return setting("CoordFormat");
}

// Only the exact text "12h" selects twelve hours; an unset key gives the 24-hour clock.
bool FakeToolkitEnvironment::twelveHourClock() {
    return setting("TimeFormat") == "12h";
}

// An unset or non-numeric setting gives 0.
int32_t FakeToolkitEnvironment::language() {
    return int32_t(std::atoi(setting("Lang").c_str()));
}

KeyboardLayout FakeToolkitEnvironment::keyboardLayout() {
    return keyboardLayoutOf(setting("Keyboard"));
}

bool FakeToolkitEnvironment::asksBeforeGoingOnline() {
    return setting("RequestInternetAuth") == "true";
}

}  // namespace korvel::test
