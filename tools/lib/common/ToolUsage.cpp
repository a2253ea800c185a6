/*
 * Finds a request for help and prints the usage, with the stream and the exit status depending on
 * whether it was asked for.
 */
#include "common/ToolUsage.h"

#include <cstdio>
#include <cstring>

namespace korvel::tools {

bool asksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

int printUsage(const char* usage) {
    std::fputs(usage, stdout);
    // The text may still sit in the buffer, so the flush is what reveals a failed write, answered
    // with 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int usageError(const char* tool, const std::string& message, const char* usage) {
    std::fprintf(stderr, "%s: %s\n%s", tool, message.c_str(), usage);
    return kExitUsage;
}

}  // namespace korvel::tools
