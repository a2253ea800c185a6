/*
 * Provides the fake device that companion tests run on: environment variables point libraries and
 * child processes at a temporary folder, and helpers build packages, load exports and run
 * programs. A child is started with start() and collected with finish(); run() does both.
 */
#include "CompanionFixture.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace korvel::test {

std::string makeTar(const std::vector<TarEntry>& entries) {
    std::string tar;
    for (const TarEntry& entry : entries) {
        std::string header(512, '\0');
        header.replace(0, std::min<size_t>(entry.name.size(), 100), entry.name.substr(0, 100));
        // Numbers are octal text closed by a zero byte: mode 0644 becomes "0000644" in its 8
        // bytes.
        std::snprintf(&header[100], 8, "%07o", 0644u);
        std::snprintf(&header[124], 12, "%011o", unsigned(entry.data.size()));
        header[156] = entry.kind;
        header.replace(257, 6, std::string("ustar\0", 6));
        tar += header;
        tar += entry.data;
        // Data is filled up to whole 512-byte blocks: 3 bytes get 509 zeros. The outer remainder
        // keeps empty or exactly fitting data from gaining an extra block.
        tar.append((512 - entry.data.size() % 512) % 512, '\0');
    }
    // Two zero blocks mark the end of a tar archive.
    return tar + std::string(1024, '\0');
}

DeviceFixture::DeviceFixture() {
    setenv("KORVEL_ROOT", root().c_str(), 1);
    setenv("KORVEL_COMPANIONS", kBin.c_str(), 1);
    // The program's offscreen video keeps blocks to its end (see the script runs).
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
}

DeviceFixture::~DeviceFixture() {
    for (void* library : libraries_) dlclose(library);
    unsetenv("KORVEL_ROOT");
    unsetenv("KORVEL_COMPANIONS");
}

void* DeviceFixture::symbol(const std::string& library, const char* name) {
    void* handle = dlopen((kBin + "/" + library).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        ADD_FAILURE() << dlerror();
        return nullptr;
    }
    // Repeated loads of one library return the same counted handle, so one dlclose per entry
    // balances them.
    libraries_.push_back(handle);
    return dlsym(handle, name);
}

int DeviceFixture::start(const std::vector<std::string>& command, const std::string& output) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first word must be the program's path.
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
}

int DeviceFixture::finish(int pid) {
    int status = 0;
    // A failed start is answered here, because waitpid with -1 would wait for any child.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int DeviceFixture::run(const std::vector<std::string>& command) {
    return finish(start(command));
}

}  // namespace korvel::test
