// Throughput of the NMEA framing and parsing in sentences per second, over
// the concatenation of every recorded receiver log.
#include "navigation/positioning/GpsFix.h"
#include "navigation/positioning/NmeaReceiver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Joins the recorded logs into one byte string and feeds it whole to a single receiver in each
// iteration, so the timed loop reads no files. The paths are sorted because directory iteration
// has no defined order, and the receiver would otherwise meet the logs in a varying sequence.
std::string allLogs() {
    std::vector<std::filesystem::path> logs;
    for (const auto& entry : std::filesystem::directory_iterator(KORVEL_SOURCE_DIR "/tests/fixtures/nmea")) {
        if (entry.path().extension() == ".log") {
            logs.push_back(entry.path());
        }
    }
    std::sort(logs.begin(), logs.end());
    std::string bytes;
    for (const auto& path : logs) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        bytes += content.str();
    }
    return bytes;
}

void BM_NmeaSentences(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count.
    static const std::string bytes = allLogs();
    // Counts every '$', whether or not a sentence is accepted: 3 of them over 100 iterations
    // report 300 items.
    const auto sentences = static_cast<int64_t>(std::count(bytes.begin(), bytes.end(), '$'));
    korvel::GpsFix fix;
    korvel::NmeaReceiver receiver(&fix);
    for (auto _ : state) {
        receiver.feed(bytes);
        benchmark::DoNotOptimize(fix.rawLatitude);
    }
    state.SetItemsProcessed(state.iterations() * sentences);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_NmeaSentences)->Unit(benchmark::kMillisecond);

}  // namespace
