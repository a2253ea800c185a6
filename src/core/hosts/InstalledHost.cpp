/*
 * Prints the missing host's name to stderr, then aborts, so it never returns.
 */
#include "core/hosts/InstalledHost.h"

#include <cstdio>
#include <cstdlib>

namespace korvel {

void missingHost(const char* name) {
    std::fprintf(stderr, "korvel: the %s host is asked for while none is installed\n", name);
    std::abort();
}

}  // namespace korvel
