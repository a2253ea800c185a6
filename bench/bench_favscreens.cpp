// The favourites screens on an 800x480 memory surface over a store of 500
// categories and a category of 10,000 favourites: from showing the
// categories dialog, and the favourites list of the big category, to their
// first rows painted (aim: under 100 ms each).
#include "core/threading/ProgressJob.h"
#include "fakes/FakeFavouritesHost.h"
#include "fakes/FakeHosts.h"
#include "favourites/FavouritesDB.h"
#include "geometry/MapPoint.h"
#include "screens/favourites/FavouritesCategoriesDialog.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/FavouritesListDialog.h"
#include "screens/favourites/FavouritesSearch.h"
#include "search/MapSearchEngine.h"
#include "storage/DBManager.h"
#include "storage/UserSchema.h"
#include "ui/MemoryDialogStack.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace korvel;

// The screens run without the program: the hosts' fakes answer for it.
test::FakeHosts fakeHosts;
namespace fs = std::filesystem;

constexpr int kCategories = 500;
constexpr int kPlaces = 10000;

class StoreHost : public test::FakeFavouritesHost {
public:
    FavouritesDB* store() override { return db; }
    FavouritesSearch* search() override { return searcher; }
    FavouritesDB* db = nullptr;
    FavouritesSearch* searcher = nullptr;
};

struct Screens {
    Screens() {
        folder = fs::temp_directory_path() / ("korvel-bench-favscreens-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        bool created = false;
        UserSchema(db).open((folder / "KorvelDB").string(), created);
        FavouritesSetup setup;
        setup.dataFolder = folder.string();
        store = std::make_unique<FavouritesDB>(db, std::move(setup));
        // The big category comes from a CSV file, in one transaction.
        std::ofstream csv(folder / "Places.csv");
        csv << "name;latitude;longitude;description;\n";
        for (int i = 0; i < kPlaces; ++i) {
            char row[120];
            std::snprintf(row, sizeof row, "Place %d;%.6f;%.6f;;\n", i, 47.05 + 0.22 * (i / 100) / 100.0,
                          9.47 + 0.17 * (i % 100) / 100.0);
            csv << row;
        }
        csv.close();
        ProgressJob job((folder / "Places.csv").string());
        store->importFileJob(job);
        const int32_t user = store->groupIdByName("user");
        for (int i = int(store->listCategories({user}).size()); i < kCategories; ++i) {
            CategoryRecord category;
            category.name = "Category " + std::to_string(i);
            category.groupId = user;
            store->saveCategory(category, true, false);
        }
        store->findCategoryByName("Places", user, places);
        // The favourites runners of an engine attached to no map, as the program has them.
        engine.setDatabase(&db);
        search = std::make_unique<EngineFavouritesSearch>(engine, [] { return MapPoint{5712000, 28284000}; });
        host.db = store.get();
        host.searcher = search.get();
        surface.onScreenResized(800, 480);
    }
    ~Screens() {
        surface.destroyAll();
        store.reset();
        db.close();
        fs::remove_all(folder);
    }

    // Shows the dialog, paints the screen, then takes it off again.
    template <typename Make>
    void showAndPaint(benchmark::State& state, Make make, size_t expectedRows) {
        for (auto _ : state) {
            auto* dialog = make();
            surface.show(dialog);
            surface.flush();
            if (dialog->listRows() < expectedRows) state.SkipWithError("too few rows");
            state.PauseTiming();
            surface.close(dialog, false);
            surface.purgePending();
            state.ResumeTiming();
        }
    }

    fs::path folder;
    DBManager db;
    std::unique_ptr<FavouritesDB> store;
    MapSearchEngine engine{nullptr, nullptr};
    std::unique_ptr<EngineFavouritesSearch> search;
    StoreHost host;
    MemoryDialogStack surface{fakeHosts.stack};
    int32_t places = 0;
};

Screens& screens() {
    static Screens instance;
    return instance;
}

// The number of rows a dialog lists, for the check after the paint.
struct Categories : FavouritesCategoriesDialog {
    explicit Categories(const FavouritesContext& context)
        : FavouritesCategoriesDialog(context, kModeManage, kUserKind, nullptr, 0, nullptr, nullptr) {}
    size_t listRows() const { return rowCount(); }
};

struct Favourites : FavouritesListDialog {
    Favourites(const FavouritesContext& context, int32_t category)
        : FavouritesListDialog(context, category, kModeManage, nullptr, nullptr) {}
    size_t listRows() const { return resultCount(); }
};

void BM_CategoriesDialog500(benchmark::State& state) {
    Screens& s = screens();
    s.showAndPaint(
        state,
        [&s] {
            return new Categories({s.host, s.surface});
        },
        kCategories);
}
BENCHMARK(BM_CategoriesDialog500)->Unit(benchmark::kMillisecond);

void BM_FavouritesList10000(benchmark::State& state) {
    Screens& s = screens();
    s.showAndPaint(
        state,
        [&s] {
            return new Favourites({s.host, s.surface}, s.places);
        },
        FavouritesListDialog::kMaxResults);
}
BENCHMARK(BM_FavouritesList10000)->Unit(benchmark::kMillisecond);

}  // namespace
