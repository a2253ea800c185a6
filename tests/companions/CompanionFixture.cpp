#include "CompanionFixture.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

extern char** environ;

namespace korvel::test {

void DeviceFixture::SetUp() {
    setenv("KORVEL_ROOT", root().c_str(), 1);
    setenv("KORVEL_COMPANIONS", kBin.c_str(), 1);
    // The program's offscreen video keeps blocks to its end (see the script runs).
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
}

void DeviceFixture::TearDown() {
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
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
}

int DeviceFixture::finish(int pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int DeviceFixture::run(const std::vector<std::string>& command) {
    return finish(start(command));
}

}  // namespace korvel::test
