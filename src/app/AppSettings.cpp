#include "app/AppSettings.h"

#include "app/Application.h"
#include "storage/SettingRanges.h"
#include "storage/SettingsStore.h"

namespace korvel {

std::string settingText(const Application& app, std::string_view key) {
    const std::optional<std::string> value = app.stores().settings ? app.stores().settings->find(key) : std::nullopt;
    return value.value_or(std::string());
}

std::optional<int32_t> settingNumber(const Application& app, std::string_view key) {
    const std::optional<std::string> value = app.stores().settings ? app.stores().settings->find(key) : std::nullopt;
    return checkedSettingNumber(key, value);
}

void storeSetting(Application& app, std::string_view key, std::string_view value) {
    if (app.stores().settings) app.stores().settings->setSetting(key, value);
}

}  // namespace korvel
