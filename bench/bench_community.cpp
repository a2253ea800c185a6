// Publishing a category of 1,000 favourites to a community service on this
// machine: the body is streamed from the favourites store piece by piece,
// so the process's peak memory stays near what it was before the first
// publication. Reported: time per publication, body bytes and peak memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "community/CommunityClient.h"
#include "favourites/FavouritesDB.h"
#include "storage/DBManager.h"
#include "storage/UserSchema.h"
#include "support/HttpTestServer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPlaces = 1000;

// The highest resident size the process has reached so far, in KiB on Linux. It never falls, so a
// difference of two readings shows only growth beyond the earlier peak.
long peakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The store is filled once, outside the timed loop, and each iteration publishes the same category
// again. The process id in the folder's name keeps runs at the same time apart.
void BM_PublishThousandFavourites(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("korvel-bench-comm-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    korvel::DBManager db;
    bool created = false;
    korvel::UserSchema(db).open((folder / "KorvelDB").string(), created);
    korvel::FavouritesSetup setup;
    setup.dataFolder = folder.string() + "/";
    korvel::FavouritesDB store(db, std::move(setup));
    korvel::CommunityClient::prepareDatabase(db);
    korvel::CategoryRecord category;
    category.name = "Liechtenstein";
    category.groupId = korvel::FavouritesDB::kUserGroup;
    // Saved before the places are made, since they and the publication refer to it by
    // category.categoryId.
    store.saveCategory(category, false, false);
    for (int i = 0; i < kPlaces; ++i) {
        korvel::FavouriteRecord place;
        place.name = "Place " + std::to_string(i);
        place.description = "A place in the grid over the country";
        // Places stand 32 to a row, in units of 1/100000 degree. Place 33 is in row 1, column 1: y
        // is 47.056875 degrees, stored as 4705687, and x is 9.4753125 degrees, stored as 947531.
        place.y = int32_t((47.05 + 0.22 * (i / 32) / 32.0) * 100000);
        place.x = int32_t((9.47 + 0.17 * (i % 32) / 32.0) * 100000);
        place.categoryId = category.categoryId;
        store.addFavourite(place, 0, false);
    }
    // Written by the server's handler and read by the benchmark, hence atomic. It is declared
    // before the server so that it outlives it.
    std::atomic<size_t> bodyBytes{0};
    korvel::test::HttpTestServer server([&bodyBytes](const korvel::test::HttpTestRequest& request) {
        bodyBytes = request.body.size();
        korvel::test::HttpTestResponse response;
        response.body = "ok";
        return response;
    });
    korvel::CommunitySetup communitySetup;
    communitySetup.serviceAddress = server.url("/");
    communitySetup.dataFolder = folder.string();
    korvel::CommunityClient client(&db, &store, std::move(communitySetup));
    std::atomic<bool> done{false};
    korvel::CommunityCallbacks callbacks;
    callbacks.context = &done;
    // The lambdas capture nothing and reach the flag through context. An error sets it too,
    // otherwise the wait below would never end after a failed publication.
    callbacks.completion = [](void* flag, int32_t) { static_cast<std::atomic<bool>*>(flag)->store(true); };
    callbacks.error = [](void* flag, int) { static_cast<std::atomic<bool>*>(flag)->store(true); };
    // Read after the store is filled, so the growth leaves out the memory used for the setup.
    const long before = peakKib();
    for (auto _ : state) {
        // Cleared before the call, because the callback may come before publishCategory() returns.
        done = false;
        if (client.publishCategory(category.categoryId, callbacks, true) != 1) {
            state.SkipWithError("publication refused");
            break;
        }
        // The sleep between looks at the flag can add some 200 microseconds or more to a
        // publication's time.
        while (!done) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    state.counters["body_bytes"] = double(bodyBytes.load());
    state.counters["peak_kib"] = double(peakKib());
    state.counters["peak_growth_kib"] = double(peakKib() - before);
    fs::remove_all(folder);
}
// Real time is used because this thread mostly sleeps while it waits; its CPU time would miss the
// work.
BENCHMARK(BM_PublishThousandFavourites)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
