// The dynamic feeds of the favourites store: one download at a time into a
// file of the data folder, imported in feed mode when it has arrived, and the
// route finder's traffic events kept as favourites over a restart.
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "core/text/TextFold.h"
#include "core/threading/ProgressJob.h"
#include "favourites/FavouritesDB.h"
#include "net/HttpClient.h"
#include "storage/DBManager.h"
#include "storage/SqlStatement.h"

namespace korvel {

namespace {

constexpr int kPortugal = 172;
constexpr int kBrazil = 31;
// Of the connection codes, this is the one onConnectionEvent acts on; the others leave the feed
// state as it is.
constexpr int kConnectionEnded = 30;

// Writes eight decimals, so 47.1 becomes "47.10000000". snprintf follows the C locale and may
// write a comma, which the loop turns back into a point before the text goes into a URL.
std::string formatCoordinate(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%0.8f", value);
    // The feed reads a decimal point whatever the locale writes.
    for (char* c = text; *c != '\0'; ++c) {
        if (*c == ',') {
            *c = '.';
        }
    }
    return text;
}

// The traffic feed's file is imported as a job of its own.
bool isTrafficFile(const std::string& path) {
    // The group name is part of the file name: requestDynamicFeed turns "traffic" into
    // "traffic_temp.tmp", and that is what is found here.
    return path.find("traffic") != std::string::npos;
}

// Removing is best effort: an empty path is skipped, and the error code overload keeps a failure
// from throwing out of the callers' clean-up.
void removeFile(const std::string& path) {
    std::error_code ignored;
    if (!path.empty()) {
        std::filesystem::remove(path, ignored);
    }
}

}  // namespace

// Builds a file path from a name that may come from outside, or returns an empty string when the
// folder is empty or nothing of the name is left. "a/b" with the suffix "_temp.tmp" gives
// "a_b_temp.tmp", and "../x" becomes first ".._x" and then "_x". The suffix is added unchecked, so
// it must be the caller's own text.
std::string FavouritesDB::pathInFolder(const std::string& folder, std::string_view name, std::string_view suffix) {
    std::string safe;
    for (char c : name) {
        // isalnum takes values of unsigned char; a negative char, as in UTF-8 bytes, would be
        // undefined behaviour.
        const auto u = static_cast<unsigned char>(c);
        // Separators, control bytes and characters the shells and file
        // systems treat specially become "_"; bytes of UTF-8 letters stay.
        const bool plain = u >= 0x80 || std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == ' ';
        safe.push_back(plain ? c : '_');
    }
    while (!safe.empty() && (safe.front() == '.' || safe.front() == ' ')) {
        safe.erase(safe.begin());  // no hidden files, no "..", no leading blank
    }
    if (safe.empty() || folder.empty()) {
        return {};
    }
    // Without separators and leading dots the name cannot leave the folder.
    return (std::filesystem::path(folder) / (safe + std::string(suffix))).string();
}

bool FavouritesDB::feedPending() const {
    std::lock_guard lock(feedMutex_);
    return feedBusy_;
}

bool FavouritesDB::trafficFeedPending() const {
    // Flag and path are read under one lock, so that both belong to the same feed.
    std::lock_guard lock(feedMutex_);
    return feedBusy_ && isTrafficFile(feedPath_);
}

// clearFeedState leaves the URL in place, so this still gives the last requested address after the
// feed has ended.
std::string FavouritesDB::feedUrl() const {
    std::lock_guard lock(feedMutex_);
    return feedUrl_;
}

// Releases the claim that requestDynamicFeed made. It takes feedMutex_ itself, so the callers here
// let go of the lock first.
void FavouritesDB::clearFeedState() {
    std::lock_guard lock(feedMutex_);
    feedBusy_ = false;
    feedProgress_ = nullptr;
    feedPath_.clear();
}

// Starts a download and returns at once: true means that it has started, and the import follows
// from onFileDownloaded. False means that a feed is already running, the request cannot be served
// or the client refused it.
bool FavouritesDB::requestDynamicFeed(std::string_view groupName, int countryId, std::string_view city,
                                      double longitude, double latitude, uint16_t radius, FeedProgressView progress) {
    // Held from the busy check until feedBusy_ is set, so that two callers cannot both claim the
    // single feed slot. The setup_ callbacks below run under this lock.
    std::unique_lock lock(feedMutex_);
    if (feedBusy_ || setup_.http == nullptr || groupName.empty()) {
        return false;
    }
    const std::string language = setup_.voiceLanguage ? setup_.voiceLanguage() : std::string("en");
    std::string url;
    if (foldedEquals(groupName, "traffic")) {
        const std::string code = setup_.countryCode ? setup_.countryCode(countryId) : std::string("???");
        // The first "%s" gives way to the escaped country code: "a/%s/b" with "PRT" becomes
        // "a/PRT/b". A pattern without it is used as it stands.
        const size_t at = setup_.trafficServerPattern.find("%s");
        url = at == std::string::npos ? setup_.trafficServerPattern
                                      : setup_.trafficServerPattern.substr(0, at) + HttpClient::escape(code) +
                                            setup_.trafficServerPattern.substr(at + 2);
    } else if (countryId == kPortugal) {
        url = setup_.portugalServer;
    } else if (countryId == kBrazil) {
        url = setup_.brazilServer;
    } else {
        return false;
    }
    if (countryId == kPortugal) {
        url += "/?map=PTX&group=" + HttpClient::escape(groupName) +
               "&charset=utf-8&lang=" + HttpClient::escape(language) + "&tz=utc";
    } else {
        // The "?" is written here and the city brings its own closing "&", so "lang" follows
        // correctly with or without a city, and the later parts can all begin with "&".
        url += "/" + HttpClient::escape(foldText(groupName)) + "/br/?";
        if (!city.empty()) {
            url += "city=" + HttpClient::escape(foldText(city)) + "&";
        }
        url += "lang=" + HttpClient::escape(language);
    }
    // Zero in either coordinate counts as no position given; the two are sent together or not at
    // all.
    if (latitude != 0 && longitude != 0) {
        url += "&lat=" + formatCoordinate(latitude) + "&lon=" + formatCoordinate(longitude);
    }
    if (radius != 0) {
        url += "&radius=" + std::to_string(radius);
    }
    const std::string path = pathInFolder(setup_.dataFolder, groupName, "_temp.tmp");
    if (path.empty()) {
        return false;
    }
    // The state is complete before the download starts, as onFileDownloaded finds its file through
    // feedPath_ and may be called before fetchToFile has returned.
    feedBusy_ = true;
    feedProgress_ = std::move(progress);
    feedUrl_ = url;
    feedPath_ = path;
    // Let go before the client is called: its callbacks and clearFeedState take the same mutex.
    lock.unlock();
    if (setup_.http->fetchToFile(url.c_str(), path.c_str(), nullptr, true, DownloadKind::Feed) != 0) {
        // Without this a download that did not start would keep the feed busy and block later
        // requests.
        clearFeedState();
        return false;
    }
    return true;
}

// Gives the feed up without importing anything: the client is told to cancel, the file is deleted
// and the state cleared.
void FavouritesDB::importDownloadedFeed() {
    if (setup_.http != nullptr) {
        setup_.http->cancel(true, true);
    }
    std::string path;
    {
        std::lock_guard lock(feedMutex_);
        path = feedPath_;
    }
    // The file goes while the feed still counts as busy. Once the state is clear, a new request
    // for the same group may write to the same path.
    removeFile(path);
    clearFeedState();
}

void FavouritesDB::onConnectionEvent(int code) {
    if (code == kConnectionEnded) {
        clearFeedState();
    }
}

bool FavouritesDB::importFeedFile(const std::string& path, ProgressJob* job) {
    const bool imported = !path.empty() && importXml(path, job, ImportMode::Feed, nullptr);
    // The file is deleted whether or not the import worked, and before the state is cleared, so
    // that the next download to this path is not hit.
    removeFile(path);
    clearFeedState();
    if (job != nullptr) {
        // Set again once the feed state is clear: whoever waits for the end
        // may ask for the next feed at once.
        job->done = true;
    }
    return imported;
}

void FavouritesDB::runFeedImport(const std::string& path, std::shared_ptr<ProgressJob> job) {
    if (job == nullptr) {
        job = std::make_shared<ProgressJob>(path);
    }
    // The job may run after this call has returned, so it holds its own copies of the path and the
    // shared pointer; the store itself is captured as a plain pointer and must outlive it.
    auto import = [this, path, job](const std::atomic<bool>& stop) {
        job->runStoppable(stop, [&] { importFeedFile(path, job.get()); });
    };
    if (setup_.postJob) {
        setup_.postJob(std::move(import));
    } else {
        import(std::atomic<bool>{false});
    }
}

void FavouritesDB::onFileDownloaded() {
    deleteExpiredDynamic();
    std::string path;
    FeedProgressView progress;
    {
        // The state is copied and the lock released, because the import ends in clearFeedState,
        // which locks again.
        std::lock_guard lock(feedMutex_);
        path = feedPath_;
        progress = feedProgress_;
    }
    if (path.empty()) {
        return;  // another client's download
    }
    if (progress) {
        // The requester shows the import's progress; it runs off the
        // user-interface thread, as a feed may be long.
        auto job = std::make_shared<ProgressJob>(path);
        // The view gets the job before the import starts, since without a job queue runFeedImport
        // returns with the job already done.
        progress(job);
        runFeedImport(path, job);
    } else if (isTrafficFile(path)) {
        runFeedImport(path, setup_.trafficImportView ? setup_.trafficImportView() : nullptr);
    } else {
        importFeedFile(path, nullptr);
    }
}

std::string FavouritesDB::trafficCategoryIcon(uint32_t kind) const {
    // The kind is kept nowhere else in the record: publishTrafficEvents and the feed import read
    // it back from this name, so "traffic_7" stands for kind 7. The format must stay the same in
    // all these places.
    return "traffic_" + std::to_string(kind);
}

int32_t FavouritesDB::trafficCategoryId() {
    return categoryIdByName("Traffic", groupIdByName("traffic"));
}

FavouriteRecord FavouritesDB::trafficRecord(const FeedTrafficEvent& event) {
    return trafficRecord(event, trafficCategoryId());
}

// Takes a category already looked up, so that storeTrafficEvents does not search for it again with
// every event. The event's id is not in the record; addFavourite gets it separately.
FavouriteRecord FavouritesDB::trafficRecord(const FeedTrafficEvent& event, int32_t categoryId) const {
    FavouriteRecord record;
    record.x = event.x;
    record.y = event.y;
    record.timeStart = event.startTime;
    record.timeEnd = event.endTime;
    record.name = event.title;
    record.description = event.description;
    record.categoryId = categoryId;
    record.iconName = trafficCategoryIcon(event.kind);
    return record;
}

bool FavouritesDB::storeTrafficEvents() {
    if (setup_.traffic == nullptr) {
        return false;
    }
    const std::vector<FeedTrafficEvent> events = setup_.traffic->trafficEvents();
    // With no events nothing is written, and rows stored earlier stay.
    if (events.empty()) {
        return true;
    }
    int32_t categoryId = trafficCategoryId();
    if (categoryId == 0) {
        // A feed's events never made their category: without it they could
        // not be found again at the next start.
        CategoryRecord category;
        category.name = "Traffic";
        category.groupId = groupIdByName("traffic");
        category.readOnly = true;
        saveCategory(category, true, true);
        categoryId = trafficCategoryId();
    }
    SqlTransaction transaction(db_);
    for (const FeedTrafficEvent& event : events) {
        // publishTrafficEvents skips rows with the server id 0, so such an event could not be
        // restored.
        if (event.id == 0) {
            continue;
        }
        FavouriteRecord record = trafficRecord(event, categoryId);
        addFavourite(record, int32_t(event.id), false);
    }
    return transaction.commit() == SQLITE_OK;
}

void FavouritesDB::publishTrafficEvents() {
    if (setup_.traffic == nullptr) {
        return;
    }
    std::vector<FeedTrafficEvent> events;
    // Tells an empty table from rows that cannot be used: with no row the route finder is left
    // alone, while rows that all fail the check below replace its events with an empty set.
    bool anyRow = false;
    {
        SqlStatement row(db_,
                         "SELECT itemServerId, x, y, timeStart, timeEnd, name, description, iconName FROM favourites "
                         "WHERE categoryId IN (SELECT categoryId FROM categories WHERE groupId = ?1);",
                         {groupIdByName("traffic")});
        while (row.next()) {
            anyRow = true;
            unsigned kind = 0;
            const std::string icon = row.text(7);
            if (row.integer(0) == 0 || std::sscanf(icon.c_str(), "traffic_%u", &kind) != 1) {
                continue;
            }
            FeedTrafficEvent event;
            // storeTrafficEvents wrote the id as int32_t, and the cast undoes that: 4000000000 is
            // stored as -294967296 and comes back as 4000000000.
            event.id = uint32_t(row.integer(0));
            event.kind = kind;
            event.x = int32_t(row.integer(1));
            event.y = int32_t(row.integer(2));
            event.startTime = uint32_t(row.integer(3));
            event.endTime = uint32_t(row.integer(4));
            event.title = row.text(5);
            event.description = row.text(6);
            events.push_back(std::move(event));
        }
    }
    if (!anyRow) {
        return;
    }
    // The callback is the question whether to stop; here the answer is no, so the search is not
    // cut short.
    setup_.traffic->replaceTraffic(events, [] { return false; });
}

}  // namespace korvel
