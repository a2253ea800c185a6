/*
 * Passes the host given to setFavouritesHost to one shared holder, from which favouritesHost reads
 * it back.
 */
#include "screens/favourites/FavouritesHost.h"

#include "core/hosts/InstalledHost.h"

namespace korvel {

namespace {

InstalledHost<FavouritesHost> installed("favourites");

}  // namespace

FavouritesHost& favouritesHost() {
    return installed.get();
}

void setFavouritesHost(FavouritesHost* host) {
    installed.set(host);
}

}  // namespace korvel
