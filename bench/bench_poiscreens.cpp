// The POI screens on an 800x480 memory surface: the detail screen of a
// place with every line shown, from showing it to its row painted (aim:
// under 5 ms), and a dense search's 400 POI records run through the list's
// 40-result cap into its rows (aim: well under the 16 ms of a frame).
#include "fakes/FakeHosts.h"
#include "favourites/FavouriteRecord.h"
#include "screens/poi/PoiDetailDialog.h"
#include "screens/poi/PoiResultCap.h"
#include "screens/poi/PoiRows.h"
#include "ui/MemoryDialogStack.h"
#include "ui/lists/ListItem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace korvel;

// The screens run without the program: the hosts' fakes answer for it.
test::FakeHosts fakeHosts;

std::unique_ptr<FavouriteRecord> museum() {
    auto record = std::make_unique<FavouriteRecord>(kFavouriteMapPoi);
    record->name = "Kunstmuseum Liechtenstein";
    record->address = "Städtle 32, 9490 Vaduz";
    record->phone = "+423 235 03 00";
    record->fax = "+423 235 03 29";
    record->webpage = "https://www.kunstmuseum.li/";
    record->email = "mail@kunstmuseum.li";
    record->description = "Modern and contemporary art in a black cube in the centre of Vaduz.";
    record->x = 5712000;
    record->y = 28284000;
    return record;
}

void BM_PoiDetailShown(benchmark::State& state) {
    MemoryDialogStack surface{fakeHosts.stack};
    surface.onScreenResized(800, 480);
    for (auto _ : state) {
        auto* details =
            new PoiDetailDialog({fakeHosts.poi, fakeHosts.favourites, surface}, 7, museum(), 65535, nullptr);
        surface.show(details);
        surface.flush();
        state.PauseTiming();
        surface.close(details, false);
        surface.purgePending();
        state.ResumeTiming();
    }
    surface.destroyAll();
}
BENCHMARK(BM_PoiDetailShown)->Unit(benchmark::kMillisecond);

void BM_PoiListCapAndRows(benchmark::State& state) {
    std::vector<PoiRecord> records(400);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].type = kResultPoi;
        records[i].name = "Place " + std::to_string(i);
        records[i].distance = uint32_t((i * 7919) % 10000);
        records[i].address = "Street " + std::to_string(i);
    }
    for (auto _ : state) {
        PoiResultCap cap;
        for (const PoiRecord& record : records) cap.offer(record);
        for (const PoiRecord& poi : cap.sorted()) delete poiResultRow(poi, 7, PoiRowStyle{});
    }
}
BENCHMARK(BM_PoiListCapAndRows)->Unit(benchmark::kMicrosecond);

}  // namespace
