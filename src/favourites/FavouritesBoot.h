// How the program creates the favourites store at start-up: the setup from
// the application's folders, the store with its expired feed items removed,
// and the one-time conversion of the favourites files of earlier versions.
#pragma once

#include <memory>

#include "favourites/FavouritesDB.h"

namespace korvel {

class AppEnvironment;

// The folders of the running program: the base folder, the export folders,
// the default voice archive "voices/VoxaEN.zbi" and, for the conversion, the
// data folder that holds the data marker (empty when none was found).
FavouritesSetup favouritesSetup(const AppEnvironment& environment, const std::string& dataMarkerFolder);

// The boot's step "Init. Favourites ...": the store on the user database
// (its tables are created when the database is new) without the feed items
// whose time has run out.
std::unique_ptr<FavouritesDB> createFavouritesStore(DBManager& database, FavouritesSetup setup);

// The boot's step "Converting favourites...": imports the exchange files of
// the data folder once, then sets "FavouritesConverted" to "true". False when
// the conversion had already run, or when it could not store what it read
// (it runs again at the next start then).
bool convertFavouritesOnce(FavouritesDB& store);

}  // namespace korvel
