#include "app/AppToolkitEnvironment.h"

#include "app/AppSettings.h"
#include "app/AppStartUp.h"
#include "app/Application.h"
#include "core/config/AppConfig.h"
#include "datafile/CustomisationTable.h"
#include "storage/DatabaseClock.h"

namespace korvel {

bool AppToolkitEnvironment::rightToLeft() {
    return app_.platform().voices && app_.platform().voices->rightToLeft();
}

bool AppToolkitEnvironment::screenOutputOn() {
    return app_.startUp().screenEnabled;
}

bool AppToolkitEnvironment::softKeyboardDisabled() {
    const platform::PlatformProfile* profile = app_.deviceProfile();
    return profile != nullptr && profile->isTrue("DisableSoftKeyboard");
}

bool AppToolkitEnvironment::softKeyboardStartsMinimized() {
    const platform::PlatformProfile* profile = app_.deviceProfile();
    return profile != nullptr && profile->isTrue("SoftKeyboardStartsMinimized");
}

bool AppToolkitEnvironment::phoneKeypadOnLetterKeyboard() {
    return !app_.platform().alphaNumericMap.empty();
}

int AppToolkitEnvironment::deviceModel() {
    const platform::PlatformProfile* profile = app_.deviceProfile();
    return profile != nullptr ? profile->modelCode() : 0;
}

bool AppToolkitEnvironment::oemValue(const char* section, const char* key, const char* subkey, std::string& value) {
    // The configuration answers these lookups for its additional strings only.
    const std::string* found = app_.platform().appConfig && std::string_view(section) == "AdditionalStrings"
                                   ? app_.platform().appConfig->additionalString(key, subkey)
                                   : nullptr;
    if (found == nullptr) {
        return false;
    }
    value = *found;
    return true;
}

bool AppToolkitEnvironment::titleOverride(std::string& title) {
    return oemValue("AdditionalStrings", "Dialog", "HeaderText", title) && !title.empty();
}

std::vector<std::pair<std::string, std::string>> AppToolkitEnvironment::hiddenMenuItems() {
    std::vector<std::pair<std::string, std::string>> items;
    if (app_.platform().appConfig) {
        for (const KeyValuePair& button : app_.platform().appConfig->disabledButtons()) {
            items.emplace_back(button.key, button.value);
        }
    }
    return items;
}

bool AppToolkitEnvironment::namedConfigValue(const std::string& name, std::string& value) {
    if (!app_.platform().appConfig) {
        return false;
    }
    for (const ConfigEntry& entry : app_.platform().appConfig->listFilters()) {
        if (entry.subkey == name && !entry.value.empty()) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

bool AppToolkitEnvironment::customisationText(int entry, std::string& text) {
    return app_.platform().customisation != nullptr &&
           app_.platform().customisation->getCustomString(uint32_t(entry), text);
}

std::string AppToolkitEnvironment::applicationName() {
    return app_.environment().identity().applicationName;
}

bool AppToolkitEnvironment::clockText(bool twelveHour, std::string& text) {
    return app_.stores().db() != nullptr && DatabaseClock(*app_.stores().db()).clockText(text, twelveHour) == 0;
}

std::string AppToolkitEnvironment::distanceUnits() {
    return settingText(app_, "DistanceUnits");
}

std::string AppToolkitEnvironment::coordinateFormat() {
    return settingText(app_, "CoordFormat");
}

bool AppToolkitEnvironment::twelveHourClock() {
    return settingText(app_, "TimeFormat") == "12h";
}

int32_t AppToolkitEnvironment::language() {
    return settingNumber(app_, "Lang").value_or(0);
}

KeyboardLayout AppToolkitEnvironment::keyboardLayout() {
    return keyboardLayoutOf(settingText(app_, "Keyboard"));
}

bool AppToolkitEnvironment::asksBeforeGoingOnline() {
    return settingText(app_, "RequestInternetAuth") == "true";
}

}  // namespace korvel
