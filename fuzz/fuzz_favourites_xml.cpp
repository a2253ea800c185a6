// Reads arbitrary bytes as a favourites exchange file, as the user's file
// and as a feed's answer.
#include <string_view>

#include "FavouritesFuzzStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::FavouritesDB& store = korvel::fuzz::fuzzStore();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    store.importXmlText(text, nullptr, korvel::FavouritesDB::ImportMode::User, nullptr);
    store.importXmlText(text, nullptr, korvel::FavouritesDB::ImportMode::Feed, nullptr);
    korvel::fuzz::emptyStore(store);
    return 0;
}
