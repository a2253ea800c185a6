/*
 * Answers the toolkit's questions about language direction, keyboard, edition texts and display
 * settings. Nothing is cached here: each call reads the program's present state through the ports,
 * so a changed voice or setting counts from the next question on. Voices, profile, configuration,
 * customisation table and database may be absent, and the answer is then false, zero or an empty
 * list.
 */
#include "app/AppToolkitEnvironment.h"

#include "app/AppPlatform.h"
#include "app/AppSettings.h"
#include "app/AppStartUp.h"
#include "app/AppWings.h"
#include "core/config/AppConfig.h"
#include "core/config/AppEnvironment.h"
#include "datafile/CustomisationTable.h"
#include "platform/PlatformProfile.h"
#include "storage/DatabaseClock.h"

namespace korvel {

bool AppToolkitEnvironment::rightToLeft() {
    return ports_.platform.voices && ports_.platform.voices->rightToLeft();
}

bool AppToolkitEnvironment::screenOutputOn() {
    return ports_.startUp.screenEnabled;
}

bool AppToolkitEnvironment::softKeyboardDisabled() {
    const platform::PlatformProfile* profile = ports_.program.deviceProfile();
    // Without a profile the soft keyboard counts as enabled.
    return profile != nullptr && profile->isTrue("DisableSoftKeyboard");
}

bool AppToolkitEnvironment::softKeyboardStartsMinimized() {
    const platform::PlatformProfile* profile = ports_.program.deviceProfile();
    return profile != nullptr && profile->isTrue("SoftKeyboardStartsMinimized");
}

bool AppToolkitEnvironment::phoneKeypadOnLetterKeyboard() {
    return !ports_.platform.alphaNumericMap.empty();
}

int AppToolkitEnvironment::deviceModel() {
    const platform::PlatformProfile* profile = ports_.program.deviceProfile();
    // 0 tells the toolkit that there is no profile.
    return profile != nullptr ? profile->modelCode() : 0;
}

// The section is compared by its characters, not by its address, and must not be null. Any section
// other than "AdditionalStrings" ends in false without a lookup, and value is written only when a
// string was found.
bool AppToolkitEnvironment::oemValue(const char* section, const char* key, const char* subkey, std::string& value) {
    // The configuration answers these lookups for its additional strings only.
    const std::string* found = ports_.platform.appConfig && std::string_view(section) == "AdditionalStrings"
                                   ? ports_.platform.appConfig->additionalString(key, subkey)
                                   : nullptr;
    if (found == nullptr) {
        return false;
    }
    value = *found;
    return true;
}

bool AppToolkitEnvironment::titleOverride(std::string& title) {
    // An empty header text counts as no override. The lookup has by then stored it in title, so
    // title means something only together with true.
    return oemValue("AdditionalStrings", "Dialog", "HeaderText", title) && !title.empty();
}

std::vector<std::pair<std::string, std::string>> AppToolkitEnvironment::hiddenMenuItems() {
    std::vector<std::pair<std::string, std::string>> items;
    if (ports_.platform.appConfig) {
        for (const KeyValuePair& button : ports_.platform.appConfig->disabledButtons()) {
            // The pairs are copies, so the caller's list does not depend on the configuration's.
            items.emplace_back(button.key, button.value);
        }
    }
    return items;
}

bool AppToolkitEnvironment::namedConfigValue(const std::string& name, std::string& value) {
    if (!ports_.platform.appConfig) {
        return false;
    }
    for (const ConfigEntry& entry : ports_.platform.appConfig->listFilters()) {
        // The first entry with this subkey and a value wins. One with an empty value is passed
        // over and the search goes on: "a" with "" followed by "a" with "5" yields "5".
        if (entry.subkey == name && !entry.value.empty()) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

bool AppToolkitEnvironment::customisationText(int entry, std::string& text) {
    // The cast wraps a negative entry to a large number, -1 to 4294967295, and the table is asked
    // for that.
    return ports_.platform.customisation != nullptr &&
           ports_.platform.customisation->getCustomString(uint32_t(entry), text);
}

std::string AppToolkitEnvironment::applicationName() {
    return ports_.environment.identity().applicationName;
}

bool AppToolkitEnvironment::clockText(bool twelveHour, std::string& text) {
    // The clock reports success as 0, which becomes true here. The database is tested first
    // because the clock is built on a reference to it.
    return ports_.stores.db() != nullptr && DatabaseClock(*ports_.stores.db()).clockText(text, twelveHour) == 0;
}

std::string AppToolkitEnvironment::distanceUnits() {
    return settingText(ports_.stores, "DistanceUnits");
}

std::string AppToolkitEnvironment::coordinateFormat() {
    return settingText(ports_.stores, "CoordFormat");
}

bool AppToolkitEnvironment::twelveHourClock() {
    // Any other text, an empty one included, means no twelve-hour clock.
    return settingText(ports_.stores, "TimeFormat") == "12h";
}

int32_t AppToolkitEnvironment::language() {
    // A setting without a number gives language 0.
    return settingNumber(ports_.stores, "Lang").value_or(0);
}

KeyboardLayout AppToolkitEnvironment::keyboardLayout() {
    return keyboardLayoutOf(settingText(ports_.stores, "Keyboard"));
}

bool AppToolkitEnvironment::asksBeforeGoingOnline() {
    // Only the exact text "true" asks; "True" or "1" does not.
    return settingText(ports_.stores, "RequestInternetAuth") == "true";
}

}  // namespace korvel
