// Runs a program of the build (from its bin folder) the way a user would,
// without a shell, and collects what it said and how it ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::test {

struct ToolResult {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// A disk that fills up under the program: no file it writes may grow past
// fileBytes. The write that would is refused as on a full disk, or, with
// killAtLimit, the program is killed there as by a kill -9 mid-write.
struct FileSizeLimit {
    uint64_t fileBytes = 0;
    bool killAtLimit = false;
};

ToolResult runTool(const std::string& program, const std::vector<std::string>& arguments);
ToolResult runTool(const std::string& program, const std::vector<std::string>& arguments, const FileSizeLimit& limit);

}  // namespace korvel::test
