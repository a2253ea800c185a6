/*
 * Starts other programs and returns their process id, or -1 when the start failed; a caller of
 * spawnProgram must wait for the child itself, while openWithDesktop leaves that to a background
 * thread.
 */
#include "platform/ProcessSpawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace korvel::platform {

namespace {

constexpr const char* kDesktopOpener = "xdg-open";

}  // namespace

pid_t spawnProgram(const std::string& program, const std::vector<std::string>& arguments, bool searchPath) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers are taken once `words` is complete, as adding to it could move the strings.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    const int failed = searchPath ? posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ)
                                  : posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    return failed == 0 ? child : -1;
}

// An exited child stays a zombie until waited for; the detached thread does this without blocking
// the caller.
void reapInBackground(pid_t child) {
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

pid_t openWithDesktop(const std::string& target) {
    const pid_t child = spawnProgram(kDesktopOpener, {target}, true);
    if (child >= 0) {
        reapInBackground(child);
    }
    return child;
}

}  // namespace korvel::platform
