// How every tool explains itself: "--help" (or "-h") anywhere prints the
// usage on standard output and exits 0; a wrong argument is named on
// standard error, followed by the usage, and exits 2.
#pragma once

#include <string>

namespace korvel::tools {

constexpr int kExitUsage = 2;

// True when an argument asks for the usage.
bool asksForHelp(int argc, char** argv);

// Prints the usage on standard output; answers the exit status 0.
int printUsage(const char* usage);

// Prints "TOOL: MESSAGE" and the usage on standard error; answers the exit
// status 2.
int usageError(const char* tool, const std::string& message, const char* usage);

}  // namespace korvel::tools
