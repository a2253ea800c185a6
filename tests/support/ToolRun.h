// Runs a program of the build (from its bin folder) the way a user would,
// without a shell, and collects what it said and how it ended.
#pragma once

#include <string>
#include <vector>

namespace korvel::test {

struct ToolResult {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

ToolResult runTool(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace korvel::test
