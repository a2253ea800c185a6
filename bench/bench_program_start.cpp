// A whole `korvel --headless` process on the demo card: from its start
// through the boot to the end of the start (the script's first line runs
// then and ends it) and its shutdown. The first start runs on an empty
// device (it creates the user database), the second on the device the
// first left. The peak memory of the process is reported as a counter.
// Then what the program costs once started: the time from its start to the
// map screen's first frame, the share of a core the map screen takes left
// alone with no fix, and for a drive played at the recording's speed its
// share, its peak memory and the memory it keeps once its landmarks went;
// given another build, the drive's share beside that build's.
#include <benchmark/benchmark.h>

#include "harness/BelowGoal.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A build of the program: its directory holds the binary, the
// customisation table and the demo card.
struct Build {
    std::string dir;
    std::string korvel() const { return dir + "/bin/korvel"; }
    std::string card() const { return dir + "/demo-card"; }
};
const Build kThisBuild{KORVEL_BINARY_DIR};
const std::string kNotices = KORVEL_SOURCE_DIR "/tests/main/scripts/notices.txt";
const std::string kDrive = KORVEL_SOURCE_DIR "/tests/fixtures/drives/vaduz-schaan.nmea";
// The script's print-dialog after the map's first frame: its line marks the moment.
constexpr const char* kAtFirstFrame = "wait-frame 20000\nprint-dialog\n";
// The drive's script: its line marks the first fix; the drive goes on for
// the seconds measured and ten more, after which the landmarks' GL context
// of the start has been released.
constexpr const char* kDriveScript = "wait-frame 20000\nwait-fix 30000\nprint-dialog\nwait 42000\nquit\n";
// No vendor library for EGL: the GL context cannot be made.
const std::vector<std::string> kNoEgl{"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent"};

// A device with the program's customisation table and a script that ends
// the program as soon as its start has completed.
fs::path makeDevice(const std::string& name, const Build& build) {
    const fs::path root = fs::temp_directory_path() / ("korvel-bench-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(root);
    for (const char* folder : {"program", "cards", "run"}) {
        fs::create_directories(root / folder);
    }
    fs::copy_file(build.dir + "/bin/navigation.chc", root / "program" / "navigation.chc");
    std::ofstream(root / "quit.txt") << "quit\n";
    return root;
}

// Called with the process, the number of the printout (0 for the first; a
// script's print-dialog flushes its lines at once) and the milliseconds
// since the start when it arrives.
using Printed = std::function<void(pid_t pid, int printout, double ms)>;

// Runs korvel of the build once on the device with the script, more
// options and more environment; false when it did not end with 0.
bool runOnce(const fs::path& root, long& peakKib, const std::string& script = "quit.txt",
             const std::vector<std::string>& more = {}, const Printed& printed = nullptr,
             const std::vector<std::string>& moreEnvironment = {}, const Build& build = kThisBuild) {
    const std::string rootVariable = "KORVEL_ROOT=" + root.string();
    std::vector<std::string> environment{rootVariable, "ASAN_OPTIONS=detect_leaks=0"};
    environment.insert(environment.end(), moreEnvironment.begin(), moreEnvironment.end());
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::string(*variable).rfind("KORVEL_ROOT=", 0) != 0) {
            environment.emplace_back(*variable);
        }
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string scriptPath = script.front() == '/' ? script : (root / script).string();
    const std::string korvel = build.korvel();
    std::vector<std::string> args{korvel, "--headless", "--card", build.card(), "--script", scriptPath};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, korvel.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }
    int printouts = 0;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        if (std::find(buffer, buffer + n, '\n') != buffer + n) {
            const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - started;
            if (printed) printed(pid, printouts, ms.count());
            ++printouts;
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return false;
    }
    peakKib = std::max(peakKib, usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && (!printed || printouts > 0);
}

// A device whose first start's notices the build answered, with the script.
fs::path startedDevice(const std::string& name, const std::string& script, const Build& build = kThisBuild) {
    const fs::path root = makeDevice(name, build);
    std::ofstream(root / "measure.txt") << script;
    long peakKib = 0;
    return runOnce(root, peakKib, kNotices, {}, nullptr, {}, build) ? root : fs::path();
}

// The clock ticks the process has run on the processors.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; fields >> field && i <= 15; ++i) {
        if (i >= 14) ticks += std::stol(field);
    }
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// The memory the process holds resident now (VmRSS), in MiB; 0 once it has ended.
double residentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// The share of a core (percent) the process takes for the seconds after it
// printed its first line and settled for settleSeconds.
Printed measureShare(double& percent, int settleSeconds, int seconds) {
    return [&percent, settleSeconds, seconds](pid_t pid, int printout, double) {
        if (printout > 0) return;
        std::this_thread::sleep_for(std::chrono::seconds(settleSeconds));
        const double before = cpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        percent = (cpuSeconds(pid) - before) * 100.0 / seconds;
    };
}

void BM_FirstStart(benchmark::State& state) {
    long peakKib = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path root = makeDevice("first", kThisBuild);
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
    const fs::path root = makeDevice("second", kThisBuild);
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

// From the start to the map screen's first frame, on a device whose first
// start is over, beside the same start with no EGL (no vendor library: the
// GL context cannot be made), the two run in turn so that a drift of the
// machine's speed hits both alike. The default start's view holds a
// landmark: its first frame must not wait for the GL context, and the frame
// with the landmark follows once the context is made.
void BM_FirstMapFrame(benchmark::State& state) {
    constexpr double kGoalMs = 90;
    constexpr double kGoalRatio = 1.25;
    constexpr double kGoalLandmarksMs = 1000;
    const fs::path root =
        startedDevice("frame", std::string(kAtFirstFrame) + "wait-landmarks 20000\nprint-dialog\nquit\n");
    const fs::path plainRoot = startedDevice("frame-no-egl", std::string(kAtFirstFrame) + "quit\n");
    long peakKib = 0;
    double totalMs = 0, plainMs = 0, landmarksMs = 0;
    for (auto _ : state) {
        double at[2] = {0, 0};
        double plainAt = 0;
        const Printed timeOf = [&at](pid_t, int printout, double ms) {
            if (printout < 2) at[printout] = ms;
        };
        const Printed plainTime = [&plainAt](pid_t, int printout, double ms) {
            if (printout == 0) plainAt = ms;
        };
        if (root.empty() || plainRoot.empty() || !runOnce(root, peakKib, "measure.txt", {}, timeOf) ||
            !runOnce(plainRoot, peakKib, "measure.txt", {}, plainTime, kNoEgl) || at[1] == 0) {
            state.SkipWithError("korvel did not show the map and its landmarks: build korvel and the demo card");
            break;
        }
        state.SetIterationTime(at[0] / 1000.0);
        totalMs += at[0];
        plainMs += plainAt;
        landmarksMs += at[1] - at[0];
    }
    if (state.iterations() > 0) {
        const double runs = double(state.iterations());
        state.counters["no_egl_ms"] = plainMs / runs;
        state.counters["landmarks_after_ms"] = landmarksMs / runs;
        state.SetLabel(korvel::bench::belowGoal("first frame", totalMs / runs, kGoalMs, "ms") + "; " +
                       korvel::bench::belowGoal("against no EGL", totalMs / plainMs, kGoalRatio, "x") + "; " +
                       korvel::bench::belowGoal("landmarks after it", landmarksMs / runs, kGoalLandmarksMs, "ms"));
    }
    fs::remove_all(root);
    fs::remove_all(plainRoot);
}

// The map screen left alone with no fix, for ten seconds once its marker
// has stopped pulsing: the share of a core it takes (idle, near 0).
void BM_IdleMapScreen(benchmark::State& state) {
    const fs::path root = startedDevice("idle", std::string(kAtFirstFrame) + "wait 15000\nquit\n");
    long peakKib = 0;
    double percent = 0;
    for (auto _ : state) {
        if (root.empty() || !runOnce(root, peakKib, "measure.txt", {}, measureShare(percent, 4, 10))) {
            state.SkipWithError("korvel did not show the map: build korvel and the demo card");
            break;
        }
    }
    state.counters["cpu_percent"] = percent;
    fs::remove_all(root);
}

// Thirty seconds of a drive played at the recording's speed once the first
// fix is in: the share of a core and the peak memory, each beside its goal.
// The landmarks in view at the start are left behind within that half
// minute and their GL context goes ten seconds after the last frame that
// drew one: the memory the drive keeps after them is read ten seconds later,
// beside the same goal.
void BM_DriveAtRecordedSpeed(benchmark::State& state) {
    constexpr double kGoalPercent = 5;
    constexpr double kGoalMiB = 45;
    const fs::path root = startedDevice("drive", kDriveScript);
    long peakKib = 0;
    double percent = 0, afterLandmarksMiB = 0;
    const Printed share = measureShare(percent, 0, 30);
    const Printed measure = [&share, &afterLandmarksMiB](pid_t pid, int printout, double ms) {
        share(pid, printout, ms);
        if (printout > 0) return;
        std::this_thread::sleep_for(std::chrono::seconds(10));
        afterLandmarksMiB = residentMiB(pid);
    };
    for (auto _ : state) {
        if (root.empty() || !runOnce(root, peakKib, "measure.txt", {"--gps", kDrive}, measure)) {
            state.SkipWithError("korvel did not drive: build korvel and the demo card");
            break;
        }
    }
    state.counters["cpu_percent"] = percent;
    state.counters["peak_MiB"] = double(peakKib) / 1024.0;
    state.counters["after_landmarks_MiB"] = afterLandmarksMiB;
    state.SetLabel(korvel::bench::belowGoal("cpu", percent, kGoalPercent, "%") + "; " +
                   korvel::bench::belowGoal("peak", double(peakKib) / 1024.0, kGoalMiB, "MiB") + "; " +
                   korvel::bench::belowGoal("after the landmarks", afterLandmarksMiB, kGoalMiB, "MiB"));
    fs::remove_all(root);
}

// The drive of BM_DriveAtRecordedSpeed beside the same drive by another
// build, whose directory KORVEL_BENCH_BASELINE names (a Release build of an
// earlier commit with korvel and its demo card), both with no EGL and run in
// turn so that a drift of the machine's speed hits both alike: the share of
// a core each takes and their ratio beside its goal.
void BM_DriveAgainstBaseline(benchmark::State& state) {
    constexpr double kGoalRatio = 1.0;
    const char* baselineDir = std::getenv("KORVEL_BENCH_BASELINE");
    if (baselineDir == nullptr || *baselineDir == '\0') {
        state.SkipWithError("KORVEL_BENCH_BASELINE names no build to compare the drive with");
        return;
    }
    const Build baseline{baselineDir};
    const fs::path root = startedDevice("drive-no-egl", kDriveScript);
    const fs::path baselineRoot = startedDevice("drive-baseline", kDriveScript, baseline);
    const std::vector<std::string> drive{"--gps", kDrive};
    long peakKib = 0;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        double percent = 0, baselinePercent = 0;
        if (root.empty() || baselineRoot.empty() ||
            !runOnce(root, peakKib, "measure.txt", drive, measureShare(percent, 0, 30), kNoEgl) ||
            !runOnce(baselineRoot, peakKib, "measure.txt", drive, measureShare(baselinePercent, 0, 30), kNoEgl,
                     baseline)) {
            state.SkipWithError("a build did not drive: build korvel and the demo card in both");
            break;
        }
        ours += percent;
        theirs += baselinePercent;
    }
    if (state.iterations() > 0 && theirs > 0) {
        const double runs = double(state.iterations());
        state.counters["cpu_percent"] = ours / runs;
        state.counters["baseline_cpu_percent"] = theirs / runs;
        state.SetLabel(korvel::bench::belowGoal("cpu against the baseline", ours / theirs, kGoalRatio, "x"));
    }
    fs::remove_all(root);
    fs::remove_all(baselineRoot);
}

BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SecondStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FirstMapFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_IdleMapScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DriveAtRecordedSpeed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DriveAgainstBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
