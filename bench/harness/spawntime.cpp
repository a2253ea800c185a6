// Runs one command with no input or output, waits for it and appends
// "wall cpu peak_kib" to a file: wall seconds by the monotonic clock, CPU
// seconds (user and system) and the peak resident memory from the child's
// resource usage. Both times are good to the microsecond, where a shell's
// time keyword or /usr/bin/time round to 10 ms. The harness itself is
// small, so that the child's peak before its exec stays far below what
// the tools measured need.
// usage: spawntime OUT_FILE COMMAND [ARGUMENT ...]; exits 1 when the
// command could not run or did not end with 0.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

extern char** environ;

namespace {

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: spawntime OUT_FILE COMMAND [ARGUMENT ...]\n");
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[2], &actions, nullptr, argv + 2, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "spawntime: cannot run %s\n", argv[2]);
        return 1;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return 1;
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return 1;
    }
    std::FILE* out = std::fopen(argv[1], "a");
    if (out == nullptr) {
        std::fprintf(stderr, "spawntime: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out, "%.6f %.6f %ld\n", wall.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime),
                 usage.ru_maxrss);
    return std::fclose(out) == 0 ? 0 : 1;
}
