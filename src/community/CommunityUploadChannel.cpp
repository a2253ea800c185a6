/*
 * Streams the body of an upload in pieces made on demand, either a category document or an icon
 * document. The start methods stage the content under the lock and then start the request.
 * prepareBody moves that content into the active fields, and streamBody fills the offered buffers,
 * asking nextPiece for more whenever the pending piece is used up. The stage steps from Head to
 * Done, after which the body gives no more bytes.
 */
#include "community/CommunityUploadChannel.h"

#include <cstring>
#include <utility>

#include "community/CommunityClient.h"
#include "community/CommunityDocuments.h"
#include "core/text/Base64.h"
#include "favourites/FavouritesDB.h"

namespace korvel {
namespace {

// Raw bytes of the icon per Base64 piece: a multiple of 3, so the pieces
// join into one valid encoding.
constexpr size_t kIconChunk = 768;

}  // namespace

CommunityUploadChannel::CommunityUploadChannel(CommunityClient& client, FavouritesDB* favourites,
                                               platform::MessageSink* events)
    : CommunityChannel(kUpload, events), client_(client), favourites_(favourites) {}

int CommunityUploadChannel::startPublication(Request request, std::string wrapper, std::vector<int32_t> favouriteIds) {
    {
        std::lock_guard guard(mutex_);
        if (busy()) {
            return refuse(kCommunityBusy);
        }
        // Staged under the same lock as the busy test, so no other caller can stage content
        // between the two.
        staged_ = Staged{false, std::move(wrapper), std::move(favouriteIds), {}};
    }
    request.body.clear();
    return start(std::move(request), false);
}

int CommunityUploadChannel::startMedia(Request request, std::string item, const std::string& iconPath) {
    // Opened only to refuse an unreadable icon before anything is staged; prepareBody opens the
    // file again for the streaming.
    File probe;
    if (!probe.open(iconPath)) {
        return refuse(kCommunityCannotStart);
    }
    {
        std::lock_guard guard(mutex_);
        if (busy()) {
            return refuse(kCommunityBusy);
        }
        staged_ = Staged{true, std::move(item), {}, iconPath};
    }
    request.body.clear();
    return start(std::move(request), false);
}

void CommunityUploadChannel::prepareBody() {
    // Taking the staged content leaves staged_ empty, so a later request cannot stream it again.
    Staged staged = std::exchange(staged_, Staged{});
    icon_ = staged.icon;
    wrapper_ = std::move(staged.head);
    favouriteIds_ = std::move(staged.favouriteIds);
    stage_ = Stage::Head;
    if (icon_) {
        media_.open(staged.iconPath);
    }
}

// staged_ is left alone here, so content staged for the next request outlives the reset.
void CommunityUploadChannel::resetLocked() {
    CommunityChannel::resetLocked();
    stage_ = Stage::None;
    icon_ = false;
    wrapper_.clear();
    favouriteIds_.clear();
    nextFavourite_ = 0;
    pending_.clear();
    pendingSent_ = 0;
    media_.close();
}

// Returns less than maximum only when the body has ended. With a 1024-character piece and a
// maximum of 1000, the first call copies 1000 and the next one copies the other 24 before asking
// for a new piece.
size_t CommunityUploadChannel::streamBody(char* out, size_t maximum) {
    size_t written = 0;
    while (written < maximum) {
        if (pendingSent_ == pending_.size() && !nextPiece()) {
            break;
        }
        const size_t count = std::min(maximum - written, pending_.size() - pendingSent_);
        std::memcpy(out + written, pending_.data() + pendingSent_, count);
        pendingSent_ += count;
        written += count;
    }
    return written;
}

bool CommunityUploadChannel::nextPiece() {
    pending_.clear();
    pendingSent_ = 0;
    return icon_ ? nextIconPiece() : nextPublicationPiece();
}

bool CommunityUploadChannel::nextPublicationPiece() {
    switch (stage_) {
        case Stage::Head: {
            pending_ = std::string(kCommunityXmlDeclaration) + std::string(kCommunityKmlRoot) + wrapper_;
            std::string folder;
            if (favourites_ != nullptr) {
                favourites_->folderText(localId(), folder, false);
            }
            pending_ += folder;
            stage_ = Stage::Placemarks;
            return true;
        }
        case Stage::Placemarks:
            while (nextFavourite_ < favouriteIds_.size()) {
                if (favourites_ != nullptr && favourites_->placemarkText(favouriteIds_[nextFavourite_++], pending_)) {
                    return true;
                }
            }
            stage_ = Stage::Tail;
            [[fallthrough]];
        case Stage::Tail:
            pending_ = "</Folder></kml>";
            stage_ = Stage::Done;
            return true;
        default:
            return false;
    }
}

bool CommunityUploadChannel::nextIconPiece() {
    switch (stage_) {
        case Stage::Head:
            pending_ = std::string(kCommunityXmlDeclaration) + "<cr>" + std::string(kCommunityProtocol) + wrapper_ +
                       "<mic><![CDATA[";
            stage_ = Stage::IconFile;
            return true;
        case Stage::IconFile: {
            char raw[kIconChunk];
            // A 1000-byte icon is read as 768 and then 232 bytes, so only its last piece needs
            // padding. A count of 0 or less ends the image and leads on to the closing tags.
            const int64_t count = media_.isOpen() ? media_.read(raw, sizeof raw) : 0;
            if (count > 0) {
                pending_ = base64Encode(raw, size_t(count));
                return true;
            }
            stage_ = Stage::IconTail;
            [[fallthrough]];
        }
        case Stage::IconTail:
            pending_ = "]]></mic></cr>";
            stage_ = Stage::Done;
            return true;
        default:
            return false;
    }
}

void CommunityUploadChannel::finish(const CommunityCallbacks& callbacks, int kind, int32_t localId) {
    const bool publication = kind == kCommunityPublish || kind == kCommunityPublishTemporary;
    // When the client answers true, it has been given the callbacks for the validation and the
    // base finish is skipped. Other kinds, and a false answer, end in the base class.
    if (publication && client_.validateAfterPublish(localId, callbacks)) {
        return;
    }
    CommunityChannel::finish(callbacks, kind, localId);
}

}  // namespace korvel
