// The service's answer to a publication, read from its text: inside "sr",
// "cs" (two status numbers, expiry time, failure time), "fs" (three
// numbers) and the ties of the local category ("bc") and favourites ("bf")
// to their server ids, as "local,server,lastUpdate;" entries.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvel {

struct CommunityPublishAnswer {
    struct Entry {
        int type = 0;  // 1 category, 2 favourite
        int32_t localId = 0;
        uint32_t serverId = 0;
        uint32_t lastUpdate = 0;
    };

    uint32_t expiry = 0;
    uint32_t failureTime = 0;
    // The first number of "cs" or of "fs" was not 0.
    bool statusGiven = false;
    // Reading stopped at a status that refused the publication or did not scan.
    bool failed = false;
    std::vector<Entry> entries;

    bool accepted() const { return !failed && !entries.empty(); }

    static CommunityPublishAnswer parse(std::string_view text);
};

}  // namespace korvel
