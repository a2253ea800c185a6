// The installer's four entry points around installation and removal; the
// message box goes to the standard error output.
#include "platform/linux/RegistryStore.h"
#include "setup/InstallHook.h"

#include <cstdio>

using namespace korvel::companions;

namespace {

// Builds a registry store and a hook for a single call, so no hook state carries over from one
// export to the next. The store is declared first because the hook keeps a reference to it; run
// must not keep the hook.
int withHook(const std::function<int(InstallHook&)>& run) {
    korvel::platform::RegistryStore registry;
    InstallHook hook(
        registry, [] { return std::time(nullptr); }, callExport,
        [](const std::string& text, const std::string& caption) {
            std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        });
    return run(hook);
}

}  // namespace

extern "C" {

// The arguments play no part: the registry's "AutoInstall" alone decides between 0 (continue) and
// 1 (cancel).
__attribute__((visibility("default"))) int32_t Install_Init(void* /*parent*/, int32_t /*firstCall*/,
                                                            int32_t /*previouslyInstalled*/,
                                                            const char* /*installFolder*/) {
    return withHook([](InstallHook& hook) { return hook.installInit(); });
}

__attribute__((visibility("default"))) int32_t Install_Exit(void* /*parent*/, const char* /*installFolder*/,
                                                            uint32_t failedFolders, uint32_t failedFiles,
                                                            uint32_t failedRegistryKeys, uint32_t failedRegistryValues,
                                                            uint32_t failedShortcuts) {
    // The counts are matched by position, so their order must follow the fields of
    // InstallFailures. One failed file gives {0, 1, 0, 0, 0}; any() is then true, and no install
    // date is written.
    const InstallFailures failures{failedFolders, failedFiles, failedRegistryKeys, failedRegistryValues,
                                   failedShortcuts};
    return withHook([&](InstallHook& hook) { return hook.installExit(failures); });
}

__attribute__((visibility("default"))) int32_t Uninstall_Init(void* /*parent*/, const char* /*installFolder*/) {
    return withHook([](InstallHook& hook) { return hook.uninstallInit(); });
}

__attribute__((visibility("default"))) int32_t Uninstall_Exit(void* /*parent*/) {
    // Uninstall_Init has already unregistered the libraries and cleared the registry.
    return 0;
}

}  // extern "C"
