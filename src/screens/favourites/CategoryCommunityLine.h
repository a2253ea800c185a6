// The second line of a category row: its favourite count, followed by what
// the community bookkeeping knows of it (shared for a limited time and
// until when, or published, by whom and since when).
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

class CommunityClient;
class FavouritesDB;

struct CategoryCommunityState {
    // The category has a community record (and the program a client).
    bool known = false;
    // Shared for a limited time: the record has an expiry.
    bool temporary = false;
    bool expired = false;
    // Published by the user's own account.
    bool own = false;
    // The expiry in local time, "YYYY-MM-DD @ HH:MM"; empty when it cannot
    // be written.
    std::string expiry;
    std::string publisherName;
    // "YYYY-MM-DD"; empty when the publication has no date.
    std::string publicationDate;
};

// What the bookkeeping holds of the category; nothing is known without a
// store or a client.
CategoryCommunityState readCategoryCommunityState(FavouritesDB* store, CommunityClient* client, int32_t categoryId);

// The row's second line after the count of its favourites ("3 favourites",
// "3 waypoints"), at most 259 bytes.
std::string categorySecondLine(const std::string& counted, const CategoryCommunityState& state);

}  // namespace korvel
