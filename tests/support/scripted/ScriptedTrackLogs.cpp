// The track-log service of the program's script runs (see
// ScriptedService.h): a POST to "/gps/" gets the answer text given, and the
// service writes "tracklogs: BYTES bytes, version V" for each upload, V
// being the first word of the body's header.
//
// Usage: korvel_scripted_tracklogs PROFILE ANSWER -- PROGRAM ARGS...
#include "support/ScriptedService.h"

#include <cstdint>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

constexpr const char* kUsage = "usage: korvel_scripted_tracklogs PROFILE ANSWER -- PROGRAM ARGS...\n";

int main(int argc, char** argv) {
    if (korvel::test::answersHelp(argc, argv, kUsage)) return 0;
    if (argc < 5 || std::string(argv[3]) != "--") {
        return korvel::test::usageFault(kUsage);
    }
    const std::string answer = argv[2];
    std::mutex logLock;
    return korvel::test::runScriptedService(
        argv[1], std::vector<char*>(argv + 4, argv + argc), [&](const korvel::test::HttpTestRequest& request) {
            if (request.path != "/gps/") {
                return std::string();
            }
            uint32_t version = 0;
            for (size_t i = 0; i < 4 && i < request.body.size(); ++i) {
                version |= uint32_t(uint8_t(request.body[i])) << (8 * i);
            }
            std::lock_guard<std::mutex> lock(logLock);
            std::cerr << "tracklogs: " << request.body.size() << " bytes, version " << version << std::endl;
            return answer;
        });
}
