// The address search screens on an 800x480 memory surface over the demo
// card's map: one keystroke of the town search and of the street search in
// Schaan, from the typed text to the repainted rows (the engine's search,
// the screen's rows, the paint; aim: under the 16 ms of a frame), and the
// recent destinations screen filled with 20 rows and painted (aim: under
// 5 ms).
#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "fakes/FakeHosts.h"
#include "fakes/FakeSearchHost.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "screens/search/RecentDialog.h"
#include "screens/search/SearchHost.h"
#include "screens/search/StreetSearchDialog.h"
#include "screens/search/TownSearchDialog.h"
#include "search/MapSearchEngine.h"
#include "search/RecentsDB.h"
#include "storage/DBManager.h"
#include "ui/MemoryDialogStack.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvel;

// The screens run without the program: the hosts' fakes answer for it.
test::FakeHosts fakeHosts;

// The two literals are joined by the compiler, so KORVEL_BINARY_DIR has to be defined as a string
// literal for this to build.
const std::string kDemoMap = KORVEL_BINARY_DIR "/demo-card/Korvel/maps/LIE_OSM.map";
// Each entry is the whole text of the field after a key press, not the letter added. A round of
// the ten mixes short prefixes with many possible matches and longer, narrower ones.
const std::vector<std::string> kTownTyping = {"s", "sc", "sch", "v", "va", "t", "tr", "b", "ba", "e"};
const std::vector<std::string> kStreetTyping = {"l", "la", "lan", "i", "im", "im p", "g", "ga", "f", "fe"};

// Owns the results of the latest search. begin() frees those of the search before, so a pointer
// got from view() must not be used once another search has begun.
class Records : public SearchResultSink {
public:
    void begin(int32_t, int32_t) override { kept.clear(); }
    void finish(int32_t) override {}
    // Takes ownership of the record and turns none down, so the engine's own limits decide how
    // many are kept.
    bool add(std::unique_ptr<SearchRecord> record) override {
        kept.push_back(std::move(record));
        return true;
    }
    // Lends the records in the order they arrived; kept stays their owner.
    std::vector<const SearchRecord*> view() const {
        std::vector<const SearchRecord*> list;
        for (const auto& record : kept) list.push_back(record.get());
        return list;
    }
    std::vector<std::unique_ptr<SearchRecord>> kept;
};

// The demo map opened through a registry, as the program has it, with the
// search engine attached; the registry and the recents answer the screens.
struct DemoCard : test::FakeSearchHost {
    // The order of these members matters. They are built from the top and destroyed from the
    // bottom, so the engine goes before the registry it points to, the store before its database,
    // and the page cache outlives them all.
    ScopedPageCache pageCache;
    AppEnvironment environment;
    MapRegistry maps{environment};
    MapSearchEngine engine{&maps, nullptr};
    Records records;
    DBManager database;
    std::unique_ptr<RecentsDB> store;

    // Opens the map, then the database, then attaches the engine; false at the first step that
    // fails, and the benchmarks then skip with an error. The entry is looked at only once
    // openMapFile() has returned at least 1, and the sink is set before the engine is attached or
    // runs a query.
    bool open(const std::string& folder) {
        if (maps.openMapFile(kDemoMap) < 1 || maps.entry(0)->mapFile == nullptr) return false;
        maps.currentCountry = maps.entry(0)->mapFile->getFirstCountry();
        engine.setSink(&records);
        bool created = false;
        // Zero is the success value here, unlike the bool that this method returns.
        if (database.open(folder + "/KorvelDB", created) != 0) return false;
        store = std::make_unique<RecentsDB>(&database);
        return engine.attach(*maps.entry(0));
    }
    // Sets the kind and the text before running the query. Callers read the records as soon as
    // this returns, so the search has to run to its end on the calling thread.
    void search(uint32_t kind, const std::string& text) {
        engine.setKind(kind);
        engine.setQueryText(text);
        engine.runQuery();
    }

    MapRegistry* registry() override { return &maps; }
    RecentsDB* recents() override { return store.get(); }
    uint16_t currentCountry() override { return maps.currentCountry; }
};

// A screen of the address search whose rows come from the engine run here
// rather than from the map screen's search worker.
template <class Screen>
class Typed : public Screen {
public:
    using Screen::Screen;
    // The search comes first because it replaces the card's records: the pointers left in records_
    // from the last keystroke are then stale and must be renewed before the rows are filled. The
    // painting is left to the caller's flush().
    void keystroke(DemoCard& card, const std::function<void()>& search) {
        search();
        records_ = card.records.view();
        // The base class is a template parameter, so its members are found only through this->.
        this->fillResults(false);
        this->invalidate();
    }

protected:
    // Drops the list handed in and gives the screen's own collect() the records of the last
    // keystroke, so the code that builds the rows is the real one.
    void collect(const std::vector<const SearchRecord*>& /*none*/, bool queryEmpty) override {
        Screen::collect(records_, queryEmpty);
    }

private:
    std::vector<const SearchRecord*> records_;
};

// The name is fixed and the folder is emptied on each call, so every run starts with a new
// database and no recents from the run before.
std::string tempFolder() {
    const auto folder = std::filesystem::temp_directory_path() / "korvel-bench-address";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

void BM_TownKeystroke(benchmark::State& state) {
    DemoCard card;
    if (!card.open(tempFolder())) return state.SkipWithError("cannot open the demo card's map");
    MemoryDialogStack surface{fakeHosts.stack};
    surface.onScreenResized(800, 480);
    // Not deleted here: show() hands the screen to the stack. It refers to both card and surface,
    // so destroyAll() runs at the end while both still exist.
    auto* screen = new Typed<TownSearchDialog>({card, surface}, AddressSearchDialog::kShowMode, nullptr, nullptr);
    surface.show(screen);
    size_t typed = 0, rows = 0;
    for (auto _ : state) {
        // The texts are used in turn: typed 0 gives "s", 9 gives "e", and 10 starts again at "s".
        const std::string& text = kTownTyping[typed++ % kTownTyping.size()];
        screen->keystroke(card, [&] { card.search(kSearchTowns, text); });
        surface.flush();
        rows += screen->entries().size();
    }
    // kAvgIterations divides the sum by the iterations, so the counter shows the average number of
    // rows listed per keystroke.
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
    surface.destroyAll();
}
BENCHMARK(BM_TownKeystroke)->Unit(benchmark::kMillisecond);

void BM_StreetKeystroke(benchmark::State& state) {
    DemoCard card;
    if (!card.open(tempFolder())) return state.SkipWithError("cannot open the demo card's map");
    card.search(kSearchTowns, "schaan");
    // Filled by entryOf() from the first hit for "schaan". The emptiness test stands before it in
    // the condition, since kept[0] exists only when something was found.
    AddressSearchDialog::Entry town;
    if (card.records.kept.empty() ||
        !AddressSearchDialog::entryOf(card.records.kept[0].get(), kResultPlace, card.maps.currentCountry, town)) {
        return state.SkipWithError("no Schaan on the demo card's map");
    }
    MemoryDialogStack surface{fakeHosts.stack};
    surface.onScreenResized(800, 480);
    auto* screen =
        new Typed<StreetSearchDialog>({card, surface}, AddressSearchDialog::kShowMode, town, nullptr, nullptr);
    surface.show(screen);
    size_t typed = 0, rows = 0;
    for (auto _ : state) {
        const std::string& text = kStreetTyping[typed++ % kStreetTyping.size()];
        // The engine last searched for towns, so it is reset and pointed at the streets of the
        // town's area before the text is set. This is repeated for every text and is part of the
        // measured time.
        screen->keystroke(card, [&] {
            card.engine.reset();
            card.engine.requestTownStreets(&card.records, town.areaIndex);
            card.engine.setQueryText(text);
            card.engine.runQuery();
        });
        surface.flush();
        rows += screen->entries().size();
    }
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
    surface.destroyAll();
}
BENCHMARK(BM_StreetKeystroke)->Unit(benchmark::kMillisecond);

void BM_RecentsFilled(benchmark::State& state) {
    DemoCard card;
    if (!card.open(tempFolder())) return state.SkipWithError("cannot open the demo card's map");
    const MapFile& map = *card.maps.entry(0)->mapFile;
    for (int i = 0; i < RecentsDB::kMaxRows; ++i) {
        RecentDestination destination;
        // Even rows are streets and odd rows coordinates, so both kinds are laid out and painted
        // in equal numbers.
        destination.type = i % 2 == 0 ? kRecentStreet : kRecentCoordinates;
        destination.id = uint32_t(1000 + i);
        destination.countryCode = map.getFirstCountry();
        // At 600000 units a degree the first place lies near 9.5167 east and 47.1667 north; each
        // further one is 100 units on along both axes, so no two share a position.
        destination.x = 5710000 + i * 100;
        destination.y = 28300000 + i * 100;
        destination.houseNumber = i;
        destination.text = "Street " + std::to_string(i);
        // Comes before add(), so that the destination is stored with its map's details.
        setRecentMap(card, destination, map);
        card.store->add(destination);
    }
    MemoryDialogStack surface{fakeHosts.stack};
    surface.onScreenResized(800, 480);
    size_t rows = 0;
    for (auto _ : state) {
        // The dialog is made anew in each round, so building it and reading the recents count
        // towards the time along with the paint.
        auto* recents = new RecentDialog({card, surface}, AddressSearchDialog::kShowMode, nullptr, nullptr);
        surface.show(recents);
        surface.flush();
        rows += recents->items().size();
        // Taking the dialog down is not measured. The rows are counted before this, because the
        // dialog must not be touched once it is closed and purged.
        state.PauseTiming();
        surface.close(recents, false);
        surface.purgePending();
        state.ResumeTiming();
    }
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
    surface.destroyAll();
}
BENCHMARK(BM_RecentsFilled)->Unit(benchmark::kMillisecond);

}  // namespace
