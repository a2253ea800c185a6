// Reads arbitrary bytes as a favourites exchange file, as the user's file
// and as a feed's answer.
#include "FavouritesFuzzStore.h"
#include "FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = korvel::fuzz::scratchPath("fuzz_favourites_xml", ".xml");
    if (!korvel::fuzz::writeScratch(path, data, size)) return 0;
    korvel::FavouritesDB& store = korvel::fuzz::fuzzStore();
    store.importXml(path, nullptr, korvel::FavouritesDB::ImportMode::User, nullptr);
    store.importXml(path, nullptr, korvel::FavouritesDB::ImportMode::Feed, nullptr);
    korvel::fuzz::emptyStore(store);
    return 0;
}
