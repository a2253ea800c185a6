/*
 * Loads a library for the length of one call; the answer stays empty without library or export,
 * which keeps a returned 0 distinct from no call.
 */
#include "common/ExportCall.h"

#include "common/ShellPlaces.h"

#include <dlfcn.h>

namespace korvel::companions {

std::optional<int32_t> callExport(const std::string& library, const char* name) {
    void* handle = dlopen(companionLibrary(library).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return std::nullopt;
    auto function = reinterpret_cast<int32_t (*)()>(dlsym(handle, name));
    std::optional<int32_t> answer;
    if (function != nullptr) answer = function();
    dlclose(handle);
    return answer;
}

}  // namespace korvel::companions
