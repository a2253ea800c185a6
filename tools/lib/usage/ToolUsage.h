// How every tool explains itself: "--help" (or "-h") anywhere prints the
// usage on standard output and exits 0; a wrong argument is named on
// standard error, followed by the usage, and exits 2.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace korvel::tools {

constexpr int kExitUsage = 2;

// True when an argument asks for the usage.
bool asksForHelp(int argc, char** argv);

// An option a tool knows, and whether the next argument is its value.
struct ToolOption {
    std::string_view name;
    bool takesValue = false;
};

// The first argument that looks like an option ("-x" or "--x"; "-" alone is
// standard input) and is none of `known`, or one that lacks its value, as
// the message for usageError; empty when every option is known.
std::string unknownOption(int argc, char** argv, std::initializer_list<ToolOption> known);

// Prints the usage on standard output; answers the exit status 0.
int printUsage(const char* usage);

// Prints "TOOL: MESSAGE" and the usage on standard error; answers the exit
// status 2.
int usageError(const char* tool, const std::string& message, const char* usage);

}  // namespace korvel::tools
