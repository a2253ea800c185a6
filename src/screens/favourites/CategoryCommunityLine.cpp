/*
 * Gathers what is known about the sharing of a category and words it for the category's row. The
 * work is split in two: readCategoryCommunityState asks the store and the client and fills a plain
 * state, and categorySecondLine builds the text from that state without touching either of them.
 * An unknown or expired share leaves just the count.
 */
#include "screens/favourites/CategoryCommunityLine.h"

#include "community/CommunityClient.h"
#include "core/text/SafeFormat.h"
#include "core/text/Utf8Prefix.h"
#include "favourites/FavouritesDB.h"
#include "screens/favourites/FavouriteScreenTexts.h"

#include <ctime>

namespace korvel {
namespace {

constexpr size_t kLineBytes = 259;
constexpr int kCategoryRecord = 1;

// The expiry as the user's clock reads it; empty when it cannot be written.
std::string localExpiry(uint32_t expiry) {
    const std::time_t when = std::time_t(expiry);
    std::tm local{};
    char text[32] = {};
    // Both calls can fail, and the text is then returned empty so that the caller can leave the
    // time out.
    if (localtime_r(&when, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d @ %H:%M", &local) == 0) {
        return std::string();
    }
    return text;
}

std::string line(const std::string& format, std::initializer_list<FormatArg> args) {
    return std::string(utf8Prefix(safeFormat(format, args), kLineBytes));
}

}  // namespace

CategoryCommunityState readCategoryCommunityState(FavouritesDB* store, CommunityClient* client, int32_t categoryId) {
    CategoryCommunityState state;
    if (store == nullptr || client == nullptr) return state;
    uint32_t serverId = 0;
    uint32_t expiry = 0;
    uint32_t publisherId = 0;
    // The ids start at 0, and a server id still 0 after this call counts as no record on the
    // server.
    store->communityServerId(kCategoryRecord, categoryId, serverId);
    state.temporary = client->expireDate(categoryId, &expiry, &state.expired);
    const bool published = store->communityPublisher(categoryId, publisherId, state.publisherName);
    // One sign is enough: a server id, an expiry or a publisher. With none of them the remaining
    // fields keep their defaults.
    state.known = serverId != 0 || state.temporary || published;
    if (!state.known) return state;
    state.own = publisherId == client->account().accountId();
    if (state.temporary) state.expiry = localExpiry(expiry);
    state.publicationDate = store->communityUpdateDate(categoryId);
    return state;
}

std::string categorySecondLine(const std::string& counted, const CategoryCommunityState& state) {
    // The count comes first as a ready text: its singular has no number to
    // format, and the texts after it hold the format's own "%s".
    if (!state.known || (state.temporary && state.expired)) return line("%s", {counted});
    // An expiry that could not be written drops the "until" part: the user's own share still says
    // that it is limited, another's shows only the count. Otherwise the arguments are the count
    // and then the expiry, in the order of the two "%s".
    if (state.temporary) {
        const std::string shared = screenText(kTextSharedForATime);
        const std::string until = screenText(kTextSharedUntil);
        if (state.expiry.empty()) return state.own ? line("%s ( " + shared + " )", {counted}) : line("%s", {counted});
        if (state.own) return line("%s ( " + shared + ", " + until + " )", {counted, state.expiry});
        return line("%s ( " + until + " )", {counted, state.expiry});
    }
    if (!state.own) {
        // The publisher's text needs a name for its "%s", so a missing one is shown as question
        // marks.
        const std::string publisher = state.publisherName.empty() ? "????" : state.publisherName;
        return line("%s, " + screenText(kTextPublishedBy), {counted, publisher});
    }
    // The format grows piece by piece, and its arguments must grow with it: the count fills the
    // first "%s", the date the one in the text added last.
    const std::string mine = "%s, " + screenText(kTextPublishedByYou);
    if (state.publicationDate.empty()) return line(mine, {counted});
    return line(mine + ", " + screenText(kTextPublishedOn), {counted, state.publicationDate});
}

}  // namespace korvel
