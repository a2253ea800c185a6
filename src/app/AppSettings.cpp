#include "app/AppSettings.h"

#include "app/Application.h"
#include "storage/SettingsStore.h"

#include <charconv>

namespace korvel {

std::string settingText(const Application& app, std::string_view key) {
    const std::optional<std::string> value = app.stores().settings ? app.stores().settings->find(key) : std::nullopt;
    return value.value_or(std::string());
}

std::optional<int32_t> settingNumber(const Application& app, std::string_view key) {
    const std::string text = settingText(app, key);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void storeSetting(Application& app, std::string_view key, std::string_view value) {
    if (app.stores().settings) app.stores().settings->setSetting(key, value);
}

}  // namespace korvel
