// The feed service of the program's script runs (see ScriptedService.h):
// every feed (each country's traffic, the dynamic groups' points) answers
// with the one feed file given, and each request's query is written to
// stderr as "feed: PATH QUERY", so that a run can check what it asked for.
//
// Usage: korvel_scripted_feeds PROFILE FEED.xml -- PROGRAM ARGS...
#include "support/ScriptedService.h"

#include <iostream>
#include <mutex>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5 || std::string(argv[3]) != "--") {
        std::cerr << "usage: korvel_scripted_feeds PROFILE FEED.xml -- PROGRAM ARGS...\n";
        return 2;
    }
    const std::string feed = korvel::test::readWholeFile(argv[2]);
    if (feed.empty()) {
        std::cerr << "no feed in " << argv[2] << "\n";
        return 2;
    }
    std::mutex logLock;
    return korvel::test::runScriptedService(
        argv[1], std::vector<char*>(argv + 4, argv + argc), [&](const korvel::test::HttpTestRequest& request) {
            if (request.path.rfind("/feeds/", 0) != 0) {
                return std::string();
            }
            std::lock_guard<std::mutex> lock(logLock);
            std::cerr << "feed: " << request.path << " " << request.query << std::endl;
            return feed;
        });
}
