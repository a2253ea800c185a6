#include "main/ProgramStores.h"

#include "app/AppPoiFavourites.h"
#include "app/Application.h"
#include "core/io/FolderOperations.h"
#include "favourites/FavouritesBoot.h"

#include <cstdio>

namespace korvel {

std::string dataMarkerFolder(const std::string& rootFolder) {
    const std::string folder = joinPath(rootFolder, "data");
    return pathExists(joinPath(folder, "korv.kvr")) ? folder : std::string();
}

void fillStoreCreators(BootServices& services) {
    services.recents = [](Application& app) -> std::unique_ptr<RecentsDB> {
        RecentsDB::Options options;
        // The favourites store comes later in the boot; it is asked when a
        // destination is recorded.
        options.groupIdByName = [&app](std::string_view name) -> std::optional<uint32_t> {
            const int32_t id = app.stores.favourites ? app.stores.favourites->groupIdByName(name) : 0;
            return id > 0 ? std::optional<uint32_t>(uint32_t(id)) : std::nullopt;
        };
        return std::make_unique<RecentsDB>(app.stores.mainDb.get(), std::move(options));
    };
    services.favourites = [](Application& app) -> std::unique_ptr<FavouritesDB> {
        if (!app.stores.mainDb) {
            return nullptr;
        }
        const AppEnvironment& environment = app.environment;
        return createFavouritesStore(*app.stores.mainDb,
                                     favouritesSetup(environment, dataMarkerFolder(environment.rootFolder)));
    };
    // A new country in view brings its speed cameras.
    services.countryJob = [](Application& app, uint16_t country, const std::atomic<bool>& /*stop*/) {
        if (app.stores.alerts) {
            app.stores.alerts->loadCountry(country);
            std::fprintf(stderr, "alerts: %zu speed-camera alerts of country %u loaded\n",
                         app.stores.alerts->loadedCount(), unsigned(country));
        }
    };
    services.poiVisibility = [](Application& app) {
        // The favourites store comes earlier in the boot.
        if (app.stores.favourites) {
            app.stores.poiFavourites = std::make_unique<AppPoiFavourites>(*app.stores.favourites);
        }
        PoiVisibilityStore::Services tables{&app.maps.poiTables, app.stores.poiFavourites.get(), &app.maps.poiIcons};
        return std::make_unique<PoiVisibilityStore>(app.stores.mainDb.get(), PoiVisibility::kGroups - 1,
                                                    PoiVisibility::kCategories - 1, tables);
    };
}

}  // namespace korvel
