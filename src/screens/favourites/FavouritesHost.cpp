#include "screens/favourites/FavouritesHost.h"

namespace korvel {

namespace {
FavouritesHost defaultHost;
FavouritesHost* installed = &defaultHost;
}  // namespace

FavouritesHost& favouritesHost() {
    return *installed;
}

void setFavouritesHost(FavouritesHost* host) {
    installed = host != nullptr ? host : &defaultHost;
}

}  // namespace korvel
