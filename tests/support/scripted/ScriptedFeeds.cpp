// The feed service of the program's script runs (see ScriptedService.h):
// every feed (each country's traffic, the dynamic groups' points) answers
// with the feed file given, and each request's query is written to stderr
// as "feed: PATH QUERY", so that a run can check what it asked for. Given
// several files, the first request is answered with the first, the second
// with the second, and so on; the last file answers every later request.
// Given "--endless" in place of the files, every feed answers with a body
// that never ends (the start of a feed, then spaces), as a broken or
// hostile server might.
//
// Usage: korvel_scripted_feeds PROFILE FEED.xml...|--endless -- PROGRAM ARGS...
#include "support/ScriptedService.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace {

korvel::test::HttpTestResponse endlessFeed() {
    korvel::test::HttpTestResponse response;
    response.stream = [](uint64_t position, char* buffer, size_t max) -> long {
        static const std::string start = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed>";
        const size_t bytes = std::min<size_t>(max, 64 * 1024);
        std::memset(buffer, ' ', bytes);
        if (position < start.size()) {
            const size_t head = std::min(bytes, start.size() - size_t(position));
            std::memcpy(buffer, start.data() + position, head);
        }
        return long(bytes);
    };
    return response;
}

}  // namespace

constexpr const char* kUsage = "usage: korvel_scripted_feeds PROFILE FEED.xml...|--endless -- PROGRAM ARGS...\n";

int main(int argc, char** argv) {
    if (korvel::test::answersHelp(argc, argv, kUsage)) return 0;
    const auto dash = std::find_if(argv + 2, argv + argc, [](const char* arg) { return std::string(arg) == "--"; });
    if (argc < 5 || dash == argv + 2 || dash + 1 >= argv + argc) {
        return korvel::test::usageFault(kUsage);
    }
    const bool endless = std::string(argv[2]) == "--endless";
    std::vector<std::string> feeds;
    for (char** file = argv + 2; !endless && file != dash; ++file) {
        feeds.push_back(korvel::test::readWholeFile(*file));
        if (feeds.back().empty()) {
            std::cerr << "no feed in " << *file << "\n";
            return 2;
        }
    }
    std::mutex logLock;
    size_t answered = 0;
    return korvel::test::runScriptedService(
        argv[1], std::vector<char*>(dash + 1, argv + argc), [&](const korvel::test::HttpTestRequest& request) {
            korvel::test::HttpTestResponse response;
            response.status = 0;
            if (request.path.rfind("/feeds/", 0) != 0) {
                return response;
            }
            std::lock_guard<std::mutex> lock(logLock);
            std::cerr << "feed: " << request.path << " " << request.query << std::endl;
            if (endless) return endlessFeed();
            response.status = 200;
            response.body = feeds[std::min(answered++, feeds.size() - 1)];
            return response;
        });
}
