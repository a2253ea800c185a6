// Reads arbitrary bytes as the community service's list answer, as its
// answer to an account request and as its answer to a publication (whose
// rows go into a favourites store).
#include <string_view>

#include "FavouritesFuzzStore.h"
#include "community/CommunityAccountAnswer.h"
#include "community/CommunityClient.h"
#include "community/CommunityListAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    korvel::CommunityListAnswer::parse(text);
    korvel::CommunityAccountAnswer::parse(text);
    korvel::FavouritesDB& store = korvel::fuzz::fuzzStore();
    static korvel::CommunityClient* client = [&store] {
        korvel::CommunityClient::prepareDatabase(store.database());
        korvel::CommunitySetup setup;
        setup.dataFolder = KORVEL_FUZZ_SCRATCH_DIR;
        return new korvel::CommunityClient(&store.database(), &store, std::move(setup));
    }();
    client->applyPublishAnswer(1, text.data(), text.size());
    store.database().directQuery("DELETE FROM communities_items_info;");
    korvel::fuzz::emptyStore(store);
    return 0;
}
