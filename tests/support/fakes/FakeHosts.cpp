#include "support/fakes/FakeHosts.h"

namespace korvel::test {

FakeHosts::FakeHosts() {
    setUiHost(&ui);
    setPoiHost(&poi);
    setFavouritesHost(&favourites);
    setCommunityHost(&community);
}

FakeHosts::~FakeHosts() {
    setCommunityHost(nullptr);
    setFavouritesHost(nullptr);
    setPoiHost(nullptr);
    setUiHost(nullptr);
}

}  // namespace korvel::test
