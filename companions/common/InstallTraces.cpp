/*
 * Reads, writes and removes the installation's marks in the registry, and deletes the files older
 * versions left in the companions' folder.
 */
#include "common/InstallTraces.h"

#include "common/ShellPlaces.h"
#include "common/ShellRegistry.h"

#include <unistd.h>

namespace korvel::companions {

namespace {

constexpr const char* kOldPluginKey = "HKEY_LOCAL_MACHINE\\Software\\Apps\\Korvel Korvel Plugin";
constexpr const char* kOldPluginFiles[] = {"Korvel Korvel Plugin.unload", "KVrule.dll", "KorvelPlugin.dll",
                                           "KORVELMAINWND.lit"};

}  // namespace

std::optional<std::string> readProductText(const platform::RegistryStore& registry, std::string_view name,
                                           size_t maxBytes) {
    std::optional<std::string> text = registry.readString(kProductKey, name);
    // A text over the limit is refused whole, not shortened: with the default, 259 bytes are
    // returned and 260 give none.
    if (!text || text->size() > maxBytes) return std::nullopt;
    return text;
}

bool writeProductText(platform::RegistryStore& registry, std::string_view name, std::string_view text) {
    return registry.write(kProductKey, name, {platform::RegistryStore::kString, std::string(text)});
}

// Results are ignored, so files already gone don't matter. A library that still has to unregister
// itself must do so before this call.
void removeOldPluginFiles(platform::RegistryStore& registry) {
    registry.removeKey(kOldPluginKey);
    for (const char* file : kOldPluginFiles) unlink(companionLibrary(file).c_str());
}

// Only these two product values go; others under the product key stay.
void clearInstallTraces(platform::RegistryStore& registry) {
    registry.removeValue(kProductKey, "AppVersion");
    registry.removeValue(kProductKey, "InstallDate");
    clearKey(registry, kTodayItemKey);
}

}  // namespace korvel::companions
