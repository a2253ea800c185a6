// Speed of the page cache's hit path (a reader moving between cached pages,
// and a bare lookup) and of variable-length integer decoding from memory and
// from cached file pages.
#include "core/io/File.h"
#include "datafile/MapFormat.h"
#include "datafile/MapReader.h"
#include "datafile/PageCache.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

// Values of every encoded length, mostly short as in map data.
std::vector<uint8_t> encodedVarints(size_t count) {
    std::mt19937 random(7);
    std::vector<uint8_t> bytes;
    uint8_t encoded[korvel::kMbMaxBytes];
    for (size_t i = 0; i < count; ++i) {
        const uint32_t bits = 1 + random() % 32;
        const uint32_t value = static_cast<uint32_t>(random()) >> (32 - bits);
        const size_t length = korvel::encodeMbUint32(value, encoded);
        bytes.insert(bytes.end(), encoded, encoded + length);
    }
    return bytes;
}

// A temporary file opened for reading through a page cache of its own; the
// file is removed when the object goes away.
class ScratchFile {
public:
    explicit ScratchFile(const std::vector<uint8_t>& bytes) {
        char pattern[] = "/tmp/korvel-bench-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0) {
            return;
        }
        path_ = pattern;
        const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        close(fd);
        if (written) {
            file_.openRandom(path_);
        }
    }
    ~ScratchFile() {
        if (!path_.empty()) {
            std::remove(path_.c_str());
        }
    }
    // Null (and the benchmark skipped) when the file could not be made.
    korvel::File* open(benchmark::State& state) {
        if (!file_.isOpen()) {
            state.SkipWithError("cannot write the scratch file");
            return nullptr;
        }
        return &file_;
    }

private:
    std::string path_;
    korvel::ScopedPageCache cache_;
    korvel::File file_;
};

constexpr size_t kVarintCount = 1 << 16;

// Decodes every value once per iteration; rewind places the reader at the
// first one.
template <typename Rewind>
void decodeAll(benchmark::State& state, korvel::MapReader& reader, size_t byteCount, Rewind rewind) {
    for (auto _ : state) {
        rewind();
        uint32_t sum = 0;
        for (size_t i = 0; i < kVarintCount; ++i) {
            sum += reader.readMbUint32();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kVarintCount));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * byteCount));
}

void BM_ReadMbUint32Memory(benchmark::State& state) {
    const std::vector<uint8_t> bytes = encodedVarints(kVarintCount);
    korvel::MapReader reader;
    decodeAll(state, reader, bytes.size(), [&] { reader.initOnMemory(bytes.data(), bytes.size()); });
}
BENCHMARK(BM_ReadMbUint32Memory);

void BM_ReadMbUint32CachedFile(benchmark::State& state) {
    const std::vector<uint8_t> bytes = encodedVarints(kVarintCount);
    ScratchFile scratch(bytes);
    korvel::File* file = scratch.open(state);
    if (file == nullptr) {
        return;
    }
    korvel::MapReader reader(file, 1, 0);
    decodeAll(state, reader, bytes.size(), [&] { reader.seek(0); });
}
BENCHMARK(BM_ReadMbUint32CachedFile);

// A reader jumping between two cached pages: every seek is a refill that
// hits the cache (lock, lookup, release and reference).
void BM_PageCacheHitRefill(benchmark::State& state) {
    ScratchFile scratch(std::vector<uint8_t>(4 * korvel::kPageSize, 1));
    korvel::File* file = scratch.open(state);
    if (file == nullptr) {
        return;
    }
    korvel::MapReader reader(file, 1, 0);
    uint32_t position = 0;
    for (auto _ : state) {
        position ^= korvel::kPageSize * 2;
        reader.seek(position);
        benchmark::DoNotOptimize(reader.readByte());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_PageCacheHitRefill);

void BM_PageCacheFind(benchmark::State& state) {
    korvel::PageCache cache;
    for (uint32_t i = 0; i < static_cast<uint32_t>(korvel::PageCache::kDefaultCapacity); ++i) {
        uint8_t* page = nullptr;
        cache.allocate(i * korvel::kPageSize | 3u, &page);
    }
    uint32_t i = 0;
    for (auto _ : state) {
        std::lock_guard<std::mutex> guard(korvel::PageCache::lock());
        uint8_t* page = nullptr;
        benchmark::DoNotOptimize(cache.find(
            (i++ % static_cast<uint32_t>(korvel::PageCache::kDefaultCapacity)) * korvel::kPageSize | 3u, &page));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_PageCacheFind);

}  // namespace
