/*
 * Scans a command line for a help request or for an option the tool does not list, and prints the
 * usage with the exit status for each outcome.
 */
#include "usage/ToolUsage.h"

#include <cstdio>
#include <cstring>

namespace korvel::tools {

bool asksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

std::string unknownOption(int argc, char** argv, std::initializer_list<ToolOption> known) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() < 2 || arg[0] != '-') continue;
        const ToolOption* option = nullptr;
        for (const ToolOption& k : known) {
            if (k.name == arg) option = &k;
        }
        if (option == nullptr) return "unknown option " + std::string(arg);
        // The index moves on only for an option that takes a value, so the value itself is not
        // tested as an option: after "--near", "-33.9,151.2" passes despite its dash.
        if (option->takesValue && ++i >= argc) return std::string(arg) + " needs a value";
    }
    return {};
}

int printUsage(const char* usage) {
    std::fputs(usage, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int usageError(const char* tool, const std::string& message, const char* usage) {
    std::fprintf(stderr, "%s: %s\n%s", tool, message.c_str(), usage);
    return kExitUsage;
}

}  // namespace korvel::tools
