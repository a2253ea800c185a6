// The tile library's exports: the item for the host and the registration
// of the item in the registry store.
#include "common/ShellPlaces.h"
#include "common/ShellRegistry.h"
#include "today/TodayItem.h"

using namespace korvel::companions;
using korvel::platform::RegistryStore;

extern "C" {

// The item the host draws and feeds, or null when the record says it is
// disabled.
__attribute__((visibility("default"))) TodayState* InitializeCustomItem(TodayListItem* item, void* /*parent*/) {
    if (item == nullptr || !item->enabled) return nullptr;
    item->flags = 0;
    return &todayState();
}

__attribute__((visibility("default"))) int32_t RegisterItem() {
    RegistryStore registry;
    const struct {
        const char* name;
        RegistryStore::Value value;
    } values[] = {
        {"Type", shellNumber(4)},          {"Enabled", shellNumber(1)},
        {"LastState", shellNumber(1)},     {"Options", shellNumber(0)},
        {"Order", shellNumber(32)},        {"Flags", shellNumber(0)},
        {"Selectability", shellNumber(2)}, {"DLL", shellText(companionLibrary(kTodayLibrary))},
    };
    for (const auto& entry : values) {
        if (!registry.write(kTodayItemKey, entry.name, entry.value)) return kErrorWriteFault;
    }
    return kErrorSuccess;
}

__attribute__((visibility("default"))) int32_t UnregisterItem() {
    RegistryStore registry;
    return clearKey(registry, kTodayItemKey);
}

}  // extern "C"
