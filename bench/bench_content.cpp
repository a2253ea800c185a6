// The update engine's costs: the full verification of the demo card's map
// and voice archives (bytes per second), and reading an update list of
// 10,000 files.
#include "content/EntryCheck.h"
#include "content/UpdateListParser.h"
#include "core/io/XmlTokenizer.h"
#include "datafile/ZbiArchive.h"
#include "mapdata/MapFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";

// Eight upper-case digits with leading zeros, the form the entries' checksums take here: 0x1A2B
// becomes "00001A2B".
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// Checks the same file in full once per iteration and reports bytes per second from entry.size,
// which the caller must therefore set to the file's real size.
void verifyFile(benchmark::State& state, korvel::UpdateEntry entry) {
    korvel::EntryCheckOptions options;
    options.fullVerification = true;
    for (auto _ : state) {
        // A result that tests true means the check found something wrong.
        if (korvel::checkEntry(entry, entry.localPath, options)) {
            state.SkipWithError("the demo card's file did not verify");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * entry.size));
}

// The expected size, checksum and version are taken from the map itself, so the entry matches the
// file whatever map was built. Reading them is not timed.
void BM_VerifyDemoMap(benchmark::State& state) {
    korvel::UpdateEntry entry;
    entry.kind = korvel::UpdateKind::Map;
    entry.localPath = kCard + "/maps/LIE_OSM.map";
    korvel::MapInfoHeader header;
    if (!korvel::MapFile::readInfoHeader(entry.localPath, header)) {
        state.SkipWithError("no demo map");
        return;
    }
    entry.size = std::filesystem::file_size(entry.localPath);
    entry.checksum = hex(header.checksum);
    entry.version = std::to_string(header.versionMajor) + "." + std::to_string(header.versionMinor);
    verifyFile(state, entry);
}
BENCHMARK(BM_VerifyDemoMap)->Unit(benchmark::kMillisecond);

// Does for a voice archive what BM_VerifyDemoMap does for the map; name is the file's name in the
// voices folder.
void BM_VerifyDemoVoice(benchmark::State& state, const char* name) {
    korvel::UpdateEntry entry;
    entry.kind = korvel::UpdateKind::Voice;
    entry.localPath = kCard + "/voices/" + name;
    korvel::ZbiArchive archive;
    std::unique_ptr<korvel::ArchiveInfo> info;
    // The comma operator runs readInfo() only after a successful open, drops its result and tests
    // whether info was filled in.
    if (!archive.open(entry.localPath) || (archive.readInfo(info, false), !info)) {
        state.SkipWithError("no demo voice");
        return;
    }
    entry.size = std::filesystem::file_size(entry.localPath);
    entry.checksum = hex(info->storedChecksum);
    entry.version = std::to_string(info->versionMajor) + "." + std::to_string(info->versionMinor);
    verifyFile(state, entry);
}
// The second argument only labels the run in the report; the third is passed as name.
BENCHMARK_CAPTURE(BM_VerifyDemoVoice, VoxaEN, "VoxaEN.zbi")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VerifyDemoVoice, VoxaDE, "VoxaDE.zbi")->Unit(benchmark::kMillisecond);

// Counts the files and lets each entry be freed on return, so the benchmark measures the parser
// and not the storing of its results.
class CountingSink : public korvel::UpdateListSink {
public:
    void onListedFile(std::unique_ptr<korvel::UpdateEntry>) override { ++files; }
    void onListedFolder(std::unique_ptr<korvel::UpdateEntry>) override {}
    void onRefusedPath(const std::string&) override {}
    size_t files = 0;
};

// The list is built once, before the timing starts, and every iteration parses the same text.
void BM_ParseUpdateList(benchmark::State& state) {
    std::string list = "<updates baseurl='aHR0cDovLzEyNy4wLjAuMS9maWxlcw=='>";
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "file" + std::to_string(i) + ".dat";
        // Entry 0 has the server path /file0.dat and size 1000, the last one /file9999.dat and
        // size 10999, so no two entries are alike.
        list += "<file srvpath='/" + name + "' version='1.2' size='" + std::to_string(1000 + i) +
                "' crc32='1A2B3C4D' essential='true'>%r/data/" + name + "</file>\n";
    }
    list += "</updates>";
    for (auto _ : state) {
        // The source is read to its end and the sink counts up from zero, so both are made anew
        // for each pass.
        korvel::XmlStringSource source(list.data(), list.size());
        CountingSink sink;
        korvel::parseUpdateList(source, "/card/Korvel", sink, nullptr);
        // Guards the figure: a parser that lost entries would otherwise just look faster.
        if (sink.files != 10000) {
            state.SkipWithError("entries lost");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * list.size()));
    // kIsRate divides the total by the elapsed time: 10,000 entries for each iteration.
    state.counters["entries/s"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseUpdateList)->Unit(benchmark::kMillisecond);

}  // namespace
