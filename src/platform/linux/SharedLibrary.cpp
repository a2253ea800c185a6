/*
 * Holds one dlopen handle: the first successful open wins, later names are ignored, and a failed
 * open can be retried.
 */
#include "platform/linux/SharedLibrary.h"

#include <dlfcn.h>

namespace korvel::platform {

bool SharedLibrary::open(const char* fileName) {
    if (handle_ == nullptr) handle_ = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

}  // namespace korvel::platform
