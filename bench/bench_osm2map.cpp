// The real Liechtenstein map: conversion from the extract, opening, and the
// nearest-road and rectangle queries on it.
#include "MapBuilder.h"
#include "RoadNetwork.h"

#include "mapdata/MapFile.h"
#include "mapdata/PageCache.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

const std::string kExtract = KORVEL_SHARED_DATA_DIR "/osm/liechtenstein-2013-08-03.osm.pbf";

std::string benchMapPath() { return (std::filesystem::temp_directory_path() / "korvel_bench_LIE_OSM.map").string(); }

void BM_Convert(benchmark::State& state)
{
    for (auto _ : state) {
        korvel::osm2map::RoadNetwork network;
        std::string error;
        if (!network.load(kExtract, error) || !korvel::osm2map::MapBuilder().write(network, benchMapPath(), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["pbf_bytes"] = static_cast<double>(std::filesystem::file_size(kExtract));
    state.counters["map_bytes"] = static_cast<double>(std::filesystem::file_size(benchMapPath()));
}
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond);

void BM_OpenMap(benchmark::State& state)
{
    korvel::ScopedPageCache pageCache;
    for (auto _ : state) {
        korvel::MapFile map;
        if (!map.open(benchMapPath())) {
            state.SkipWithError("cannot open the map");
            return;
        }
        benchmark::DoNotOptimize(map.versionMinor());
    }
}
BENCHMARK(BM_OpenMap)->Unit(benchmark::kMicrosecond);

}  // namespace
