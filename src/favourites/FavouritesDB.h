// The user's favourite places: the tables "favourites", "groups",
// "categories" and "current_itinerary" of the user database, the in-memory
// display ranges of the categories and the visibility of the groups for the
// map overlay, the home favourite, the community bookkeeping rows, the
// dynamic feeds and the imports and exports of favourites files.
//
// Every statement binds its values and runs under the database's lock, so
// the boot, drawing and user-interface threads may call the store at once;
// an import holds the lock for its whole transaction.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "favourites/CategoryRecord.h"
#include "favourites/CharTable.h"
#include "favourites/FavouriteRecord.h"
#include "favourites/GroupRecord.h"
#include "favourites/PointItem.h"
#include "favourites/TrafficEvents.h"
#include "net/HttpClient.h"

namespace korvel {

class DBManager;
class ProgressJob;
class XmlCharSource;

// Where the store finds and puts its files, and the services it uses.
struct FavouritesSetup {
    // The application's base folder: feed files, "icon.tmp", "images_favorites/".
    std::string dataFolder;
    // Export folders of categories and itineraries, and the card's installed
    // data that holds them: an export is written only inside the card, so a
    // folder of it that is a link to elsewhere gets nothing.
    std::string favouritesFolder;
    std::string itinerariesFolder;
    std::string cardFolder;
    // The voice archive holding the character tables ("ISO-8859-1", ...).
    std::string charTableArchive;
    // The folder of the favourites files of earlier versions (converted once).
    std::string conversionFolder;
    // The store's own HTTP client for the feeds (may be null: no feeds).
    std::unique_ptr<HttpClient> http;
    // The route finder's traffic (may be null).
    TrafficEventTable* traffic = nullptr;
    // Feed servers: points of interest of Portugal and Brazil, and the
    // traffic server's address with "%s" for the country's alpha-3 code.
    std::string portugalServer;
    std::string brazilServer;
    std::string trafficServerPattern;
    // The language code of the current voice ("en").
    std::function<std::string()> voiceLanguage;
    // Runs a job on the boot thread, which hands it the thread's stop flag
    // (set when the program quits); without it, jobs run at once.
    std::function<void(std::function<void(const std::atomic<bool>& stop)>)> postJob;
    // The record the traffic feed's import reports its progress into (the
    // map screen's traffic column shows it); null when nobody shows it.
    std::function<std::shared_ptr<ProgressJob>()> trafficImportView;
    // Reports a step of the start-up conversion when it runs without a job.
    std::function<void(const std::string&)> bootProgress;
    // The alpha-3 code of a country id ("???" when unknown).
    std::function<std::string(int)> countryCode;
};

class FavouritesDB {
public:
    // Ids of the default categories and their group.
    static constexpr int kPersonal = 1;
    static constexpr int kFriends = 2;
    static constexpr int kWork = 3;
    static constexpr int kUserGroup = 6;
    // Days a feed item without an end time stays.
    static constexpr const char* kFeedLifetime = "+180 days";

    // One entry of the category table: the range of display distances in
    // metres at which its favourites are drawn (both 0 when hidden).
    struct CategoryRange {
        int32_t categoryId = 0;
        int32_t groupId = 0;
        uint32_t minDistance = 0;
        uint32_t maxDistance = 0;
    };

    // Creates the schema when the database was created in this run, then
    // builds the category and group tables.
    FavouritesDB(DBManager& database, FavouritesSetup setup);
    ~FavouritesDB();
    FavouritesDB(const FavouritesDB&) = delete;
    FavouritesDB& operator=(const FavouritesDB&) = delete;

    DBManager& database() { return db_; }
    const FavouritesSetup& setup() const { return setup_; }

    // ---- schema
    static void createSchema(DBManager& database);
    static bool ensureSchema(DBManager& database);
    // Creates the tables that are missing; true when all are there.
    static bool makeSchema(DBManager& database);

    // ---- favourites
    bool addFavourite(FavouriteRecord& record, int32_t itemServerId, bool noNameCheck);
    std::unique_ptr<FavouriteRecord> getFavourite(int32_t favouriteId);
    int32_t findFavourite(std::string_view name, int32_t x, int32_t y, int32_t categoryId);
    // -1 when none.
    int32_t favouriteIdByNamePos(std::string_view name, int32_t x, int32_t y, int32_t categoryId);
    bool itemServerIdExists(int32_t id);
    // Whether the name is used in the category (exact comparison).
    bool nameInUse(int32_t categoryId, std::string_view name);
    // Whether "name_N" names are used; the highest N (0 when none).
    bool nameInUse(int32_t categoryId, std::string_view name, uint32_t& highestSuffix);
    bool deleteFavourite(int32_t favouriteId);
    bool deleteFavouritesOfCategory(int32_t categoryId);
    bool deleteAllFavourites();
    bool deleteExpiredDynamic();
    std::vector<int32_t> favouriteIdsInCategory(int32_t categoryId);
    int countFavouritesInCategory(int32_t categoryId);
    int countUserFavourites(int32_t categoryId);
    void setHome(int32_t x, int32_t y);

    // ---- point lists (null when the query fails)
    std::unique_ptr<SortedPointList> favouritesInBox(int32_t left, int32_t top, int32_t right, int32_t bottom);
    std::unique_ptr<SortedPointList> pointItemsOfCategory(int32_t categoryId);
    // Appends the route finder's current traffic events in the rectangle.
    void overlayItemsInBox(int32_t left, int32_t top, int32_t right, int32_t bottom,
                           std::unique_ptr<SortedPointList>& list);
    std::vector<int32_t> categoriesWithFavouritesInBox(int32_t groupId, int32_t x, int32_t y, uint32_t widthMetres);

    // ---- categories
    std::unique_ptr<CategoryRecord> getCategory(int32_t categoryId);
    // Every category of the groups (all categories for an empty list), each
    // with its number of favourites.
    std::vector<CategoryRecord> listCategories(const std::vector<int32_t>& groupIds);
    bool saveCategory(CategoryRecord& record, bool byName, bool refresh);
    bool deleteCategory(int32_t categoryId);
    bool deleteUserCategories();
    int32_t categoryIdByName(std::string_view name, int32_t groupId);
    bool findCategoryByName(std::string_view name, int32_t groupId, int32_t& categoryId);
    bool categoryByServerId(int32_t groupId, int32_t serverId, int32_t& categoryId);
    bool categoryInGroup(int32_t groupId, int32_t categoryId);
    std::optional<std::string> categoryName(int32_t categoryId);
    std::optional<std::string> categoryIcon(int32_t categoryId);
    int32_t categoryGroupId(int32_t categoryId);
    int32_t categoryResourceId(int32_t categoryId);
    std::vector<int32_t> categoryIds();
    bool setCategoryVisible(int32_t categoryId, bool visible);
    bool stampCategoryChange(int32_t categoryId, uint32_t time);
    uint32_t categoryLastChange(int32_t categoryId);
    // The file of the category's icon in the data folder, its size and the
    // text after its last "."; false when there is none inside the folder.
    bool categoryIconFile(int32_t categoryId, std::string& path, uint64_t& size, std::string& extension);
    static int32_t defaultCategoryId(std::string_view name);
    static std::string defaultCategoryTitle(std::string_view name);

    // ---- groups
    int32_t groupIdByName(std::string_view name);
    std::optional<std::string> groupName(int32_t groupId);
    std::optional<std::string> groupIcon(int32_t groupId);
    int32_t groupResourceId(int32_t groupId);
    std::unique_ptr<GroupRecord> getGroup(int32_t groupId);
    std::vector<GroupRecord> dynamicGroups();
    bool storeGroup(GroupRecord& record);
    std::vector<int32_t> groupIds();
    bool setGroupVisible(int32_t groupId, bool visible);
    // The group's visibility from the group table; false when unknown.
    bool categoryVisibility(int32_t groupId) const { return groupVisibility(groupId).value_or(false); }
    // The same, empty when the group is unknown.
    std::optional<bool> groupVisibility(int32_t groupId) const;

    // ---- in-memory tables
    void refreshVisibleCategories();
    void refreshVisibleGroups();
    // The category's entry (all zero for an unknown id).
    CategoryRange categoryRange(int32_t categoryId) const;
    // The whole category table, indexed by category id.
    std::vector<CategoryRange> categoryRanges() const;

    // ---- community bookkeeping (table "communities_items_info")
    std::vector<uint32_t> communityCategoryIds();
    bool communityLocalId(uint32_t serverId, int32_t& localId);
    // True when exactly one category row has the server id; found when its
    // local id is not 0.
    bool communityLocalIdByServerId(uint32_t serverId, bool& found, int32_t& localId);
    // Whether the category's stored last update equals the given one.
    bool isCommunityItemCurrent(uint32_t serverId, uint32_t lastUpdate, bool& equal);
    // The category's last community update as "YYYY-MM-DD" (empty when none).
    std::string communityUpdateDate(int32_t localId);
    bool communityPublisher(int32_t localId, uint32_t& publisherId, std::string& publisherName);
    bool communityServerId(int type, int32_t localId, uint32_t& serverId);
    bool upsertCommunityItem(int type, int32_t localId, uint32_t serverId, uint32_t publisherId,
                             std::string_view publisherName, float rating, bool collaborative, uint32_t lastUpdate,
                             uint32_t expireDate);
    bool registerCommunityCategory(const CategoryRecord& record);
    bool registerCommunityFavourite(const FavouriteRecord& record);

    // ---- dynamic feeds
    // Shows the progress of a feed's import, which then runs on the boot
    // thread; called on the user-interface thread when the file arrived.
    using FeedProgressView = std::function<void(std::shared_ptr<ProgressJob>)>;
    // Without a progress view a feed is imported at once (the traffic feed
    // on the boot thread).
    bool requestDynamicFeed(std::string_view groupName, int countryId, std::string_view city, double longitude,
                            double latitude, uint16_t radius, FeedProgressView progress);
    // Cancels the pending feed: stops the download, removes its file.
    void importDownloadedFeed();
    // Transfer notifications of the application's HTTP clients.
    void onFileDownloaded();
    void onDownloadFailed() { clearFeedState(); }
    void onTransferAborted() { clearFeedState(); }
    void onConnectionEvent(int code);
    bool feedPending() const;
    // The pending feed is the traffic feed (downloading or being imported).
    bool trafficFeedPending() const;
    // The URL of the last feed request (for the log and the tests).
    std::string feedUrl() const;
    bool storeTrafficEvents();
    void publishTrafficEvents();

    // ---- imports (one transaction each; nothing stays of a failed one)
    enum class ImportMode { User = 0, Feed = 1 };
    bool importXml(const std::string& path, ProgressJob* job, ImportMode mode, const CharTable* table);
    bool importCsv(ProgressJob& job);
    bool importKml(ProgressJob& job);
    // Dispatches by the path's extension: ".csv", ".kml" or ".tmp".
    bool importFileJob(ProgressJob& job);
    // Converts the favourites files of earlier versions in the folder; false
    // when a file that was read could not be stored (a file refused for
    // what it holds, or no folder at all, leaves nothing to store).
    bool importFolder(ProgressJob* job);
    bool loadCharTable(std::string_view charset, CharTable& table);
    static std::string importGroupName(std::string_view name);

    // ---- export
    // Writes the job's category (subject; 0 for all) to "<job file>.kml".
    bool exportKml(ProgressJob& job);
    static std::string fileNameForTitle(std::string_view title);
    bool folderText(int32_t categoryId, std::string& out, bool close);
    bool placemarkText(int32_t favouriteId, std::string& out);
    size_t folderTextLength(int32_t categoryId);
    size_t placemarksTextLength(int32_t categoryId);

    // A traffic event as a place of the category "Traffic": its position,
    // texts, time and "traffic_<kind>" icon.
    FavouriteRecord trafficRecord(const FeedTrafficEvent& event);

private:
    class XmlImport;
    class KmlImport;
    // How a file import ended: stored, refused for what the file holds, or
    // read but not stored (the database refused the rows).
    enum class ImportOutcome { Stored, Refused, NotStored };

    ImportOutcome readXml(const std::string& path, ProgressJob* job, ImportMode mode, const CharTable* table);
    // Reads the source into the store in one transaction; true when it was
    // read whole (`read`) and committed. The database's lock goes with the
    // transaction, before whatever follows the import.
    bool storeRead(XmlImport& import, XmlCharSource& source, int64_t size, bool& read);

    int64_t now();
    bool insertFavourite(const FavouriteRecord& record, int32_t itemServerId, int64_t now);
    bool updateFavourite(const FavouriteRecord& record, std::string_view where, int32_t key, int64_t now);
    std::unique_ptr<SortedPointList> pointItems(std::string_view sql, std::initializer_list<class SqlValue> values);
    void clearFeedState();
    bool importFeedFile(const std::string& path, ProgressJob* job);
    // Imports the feed on the boot thread, or at once without one; the
    // boot thread's stop counts as the job's cancel.
    void runFeedImport(const std::string& path, std::shared_ptr<ProgressJob> job);
    std::string trafficCategoryIcon(uint32_t kind) const;
    int32_t trafficCategoryId();
    FavouriteRecord trafficRecord(const FeedTrafficEvent& event, int32_t categoryId) const;
    // The path inside the folder of a name from outside, reduced to a safe
    // base name; empty when nothing safe is left.
    static std::string pathInFolder(const std::string& folder, std::string_view name, std::string_view suffix);

    DBManager& db_;
    FavouritesSetup setup_;

    mutable std::mutex tablesMutex_;
    std::vector<CategoryRange> categories_;
    std::vector<std::pair<int32_t, bool>> groups_;

    mutable std::mutex feedMutex_;
    bool feedBusy_ = false;
    FeedProgressView feedProgress_;
    std::string feedUrl_;
    std::string feedPath_;
};

}  // namespace korvel
