// A whole `korvel --headless` process on the demo card: from its start
// through the boot to the end of the start (the script's first line runs
// then and ends it) and its shutdown. The first start runs on an empty
// device (it creates the user database), the second on the device the
// first left. The peak memory of the process is reported as a counter.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kKorvel = KORVEL_BINARY_DIR "/bin/korvel";
const std::string kCard = KORVEL_BINARY_DIR "/demo-card";

// A device with the program's customisation table and a script that ends
// the program as soon as its start has completed.
fs::path makeDevice(const std::string& name) {
    const fs::path root = fs::temp_directory_path() / ("korvel-bench-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(root);
    for (const char* folder : {"program", "cards", "run"}) {
        fs::create_directories(root / folder);
    }
    fs::copy_file(KORVEL_BINARY_DIR "/bin/navigation.chc", root / "program" / "navigation.chc");
    std::ofstream(root / "quit.txt") << "quit\n";
    return root;
}

// Runs korvel once on the device; false when it did not end with 0.
bool runOnce(const fs::path& root, long& peakKib) {
    const std::string rootVariable = "KORVEL_ROOT=" + root.string();
    std::vector<std::string> environment{rootVariable, "ASAN_OPTIONS=detect_leaks=0"};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::string(*variable).rfind("KORVEL_ROOT=", 0) != 0) {
            environment.emplace_back(*variable);
        }
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string script = (root / "quit.txt").string();
    std::vector<std::string> args{kKorvel, "--headless", "--card", kCard, "--script", script};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kKorvel.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return false;
    }
    peakKib = std::max(peakKib, usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_FirstStart(benchmark::State& state) {
    long peakKib = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path root = makeDevice("first");
        state.ResumeTiming();
        if (!runOnce(root, peakKib)) {
            state.SkipWithError("korvel did not start and end cleanly: build korvel and the demo card");
            break;
        }
        state.PauseTiming();
        fs::remove_all(root);
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = double(peakKib) / 1024.0;
}

void BM_SecondStart(benchmark::State& state) {
    const fs::path root = makeDevice("second");
    long peakKib = 0;
    if (!runOnce(root, peakKib)) {
        state.SkipWithError("korvel did not start and end cleanly: build korvel and the demo card");
        return;
    }
    for (auto _ : state) {
        if (!runOnce(root, peakKib)) {
            state.SkipWithError("korvel did not start and end cleanly");
            break;
        }
    }
    state.counters["peak_MiB"] = double(peakKib) / 1024.0;
    fs::remove_all(root);
}

BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SecondStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
