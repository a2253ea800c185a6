// What the program, the launcher and the install hook leave in the registry
// and the system folder, and how they read the product key's texts.
#pragma once

#include "platform/linux/RegistryStore.h"

#include <optional>
#include <string>
#include <string_view>

namespace korvel::companions {

// Texts of the product key are stored as their 8-bit characters without a
// terminator; a value of another type, or longer than `maxBytes`, is none.
std::optional<std::string> readProductText(const platform::RegistryStore& registry, std::string_view name,
                                           size_t maxBytes = 259);
bool writeProductText(platform::RegistryStore& registry, std::string_view name, std::string_view text);

// Removes the rule client key and the four files of older versions.
void removeOldPluginFiles(platform::RegistryStore& registry);
// Deletes "AppVersion" and "InstallDate" and clears the tile's key.
void clearInstallTraces(platform::RegistryStore& registry);

}  // namespace korvel::companions
