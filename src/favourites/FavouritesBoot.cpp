#include "favourites/FavouritesBoot.h"

#include "core/config/AppEnvironment.h"
#include "storage/SettingsStore.h"

namespace korvel {

FavouritesSetup favouritesSetup(const AppEnvironment& environment, const std::string& dataMarkerFolder) {
    FavouritesSetup setup;
    setup.dataFolder = environment.dataFolder;
    setup.favouritesFolder = environment.favouritesFolder;
    setup.itinerariesFolder = environment.itinerariesFolder;
    setup.cardFolder = environment.rootFolder;
    setup.charTableArchive = joinPath(joinPath(environment.rootFolder, "voices"), "VoxaEN.zbi");
    setup.conversionFolder = dataMarkerFolder;
    return setup;
}

std::unique_ptr<FavouritesDB> createFavouritesStore(DBManager& database, FavouritesSetup setup) {
    auto store = std::make_unique<FavouritesDB>(database, std::move(setup));
    store->deleteExpiredDynamic();
    return store;
}

bool convertFavouritesOnce(FavouritesDB& store) {
    if (getSettingString("FavouritesConverted") == "true") {
        return false;
    }
    // A first start cut short may have left the database without the
    // favourites' tables: they are made first, and the conversion counts as
    // done only when it stored what it read, so the next start tries again.
    if (!FavouritesDB::makeSchema(store.database()) || !store.importFolder(nullptr)) {
        return false;
    }
    setSetting("FavouritesConverted", "true");
    return true;
}

}  // namespace korvel
