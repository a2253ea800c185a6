// The upload channel: publications, votes, validations and account
// requests. A published category is streamed piece by piece from the
// favourites store (never held whole in memory), an icon image from its file
// in Base64; a piece larger than the HTTP client's offer is carried over to
// the next offer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "community/CommunityChannel.h"
#include "core/io/File.h"

namespace korvel {

class CommunityClient;
class FavouritesDB;

class CommunityUploadChannel : public CommunityChannel {
public:
    CommunityUploadChannel(CommunityClient& client, FavouritesDB* favourites, platform::MessageSink* events);

    // Streams the category: declaration, KML root, wrapper, folder, one
    // placemark per favourite, folder and root ends.
    int startPublication(Request request, std::string wrapper, std::vector<int32_t> favouriteIds);
    // Streams the icon document around the open file.
    int startMedia(Request request, std::string item, const std::string& iconPath);

protected:
    size_t streamBody(char* out, size_t maximum) override;
    void finish(const CommunityCallbacks& callbacks, int kind, int32_t localId) override;
    void resetLocked() override;
    void prepareBody() override;

private:
    enum class Stage { None, Head, Placemarks, Tail, IconFile, IconTail, Done };

    // Fills pending_ with the next piece; false at the end of the body.
    bool nextPiece();
    bool nextPublicationPiece();
    bool nextIconPiece();

    // What the next request streams, staged before it is posted.
    struct Staged {
        bool icon = false;
        std::string head;
        std::vector<int32_t> favouriteIds;
        std::string iconPath;
    };

    CommunityClient& client_;
    FavouritesDB* favourites_;
    Staged staged_;
    Stage stage_ = Stage::None;
    bool icon_ = false;
    std::string wrapper_;
    std::vector<int32_t> favouriteIds_;
    size_t nextFavourite_ = 0;
    std::string pending_;
    size_t pendingSent_ = 0;
    File media_;
};

}  // namespace korvel
