// The favourites runners of the search engine: the favourites of one
// category (kind 12), the favourite categories (kind 15), and the
// favourites and their categories near a point that join the POI runners.
// Every value reaches the user database as a bound parameter; a list of
// groups of any length is one bound text. Each runner reads its rows whole
// and hands them to the sink after its statements have ended: a sink is
// never entered under the database's lock, which a screen may take under
// its own results lock (reading the store while it lists the results).
#include <string>
#include <vector>

#include "core/Publications.h"
#include "core/text/LanguageTable.h"
#include "search/MapSearchEngine.h"
#include "storage/DBManager.h"
#include "storage/SqlStatement.h"

namespace korvel {
namespace {

// 25 km around the point.
constexpr float kFavouriteHalfSize = 134989.2f;
constexpr int kFavouritesNearPoint = 40;
constexpr int kTitleTable = 4;

// Starts with AND, so it must follow a condition already in the WHERE clause. A timeEnd of 0 means
// the favourite does not expire.
const char kNotExpired[] = " AND ( timeEnd == 0 OR timeEnd >= strftime('%s','now'))";
// Four placeholders in the order low x, high x, low y, high y, with both edges included. Each
// query that uses this fragment must bind its values in that order.
const char kInBox[] = " AND x >= ? AND x <= ? AND y >= ? AND y <= ?";

const std::string kFavouritesOfGroup =
    std::string(
        "SELECT favouriteId, x, y, name, iconName, categoryId FROM favourites WHERE categoryId IN "
        "(SELECT DISTINCT (categoryId) FROM categories WHERE groupId = ?)") +
    kNotExpired + kInBox + " LIMIT ?;";
const std::string kFavouritesOfDynamicGroups =
    std::string(
        "SELECT favouriteId, x, y, name, iconName, categoryId FROM favourites WHERE categoryId IN "
        "(SELECT categoryId FROM categories WHERE groupId IN (SELECT groupId FROM groups WHERE dynamic='true'))") +
    kNotExpired + kInBox + " LIMIT ?;";
const std::string kFavouritesOfCategory =
    std::string("SELECT favouriteId, x, y, name, iconName, categoryId FROM favourites WHERE categoryId = ?") +
    kNotExpired + kInBox + " LIMIT ?;";
// WHERE 1 gives the two fragments, which begin with AND, a condition to follow. The last bracket
// ends the inner SELECT, so the box and expiry tests apply to favourites and not to categories.
// The parameters are the group, then the four box edges.
const std::string kCategoriesNearPoint =
    std::string(
        "SELECT categoryId, categoryName, categoryIcon, resourceId FROM categories WHERE groupId = ? AND categoryId IN "
        "(SELECT DISTINCT(categoryId) FROM favourites WHERE 1") +
    kInBox + kNotExpired + ");";
// Category 0 stands for every category: the launch action's list of
// every favourite.
const std::string kCategoryList =
    std::string(
        "SELECT favouriteId, x, y, name, iconName, type, categoryId FROM favourites WHERE (?1 = 0 OR "
        "categoryId = ?1)") +
    kNotExpired + " ORDER BY name;";
// The group list is bound as one text ",1,5,9,": any number of groups.
const char kCategoriesOfGroups[] =
    "SELECT categoryID, groupId, categoryName, readOnly, alertDistance, minScale, maxScale, resourceID, "
    "categoryIcon, visible, description FROM categories WHERE ? = '' OR instr(?, ',' || groupId || ',') > 0 "
    "ORDER BY categoryID;";
const char kDynamicGroups[] =
    "SELECT groupId, groupIcon, resourceId FROM groups WHERE dynamic='true' AND groupName <> 'speed_cameras';";

// The display name of a favourites category: its language text unless the
// language lacks it, else the stored name.
std::string favouriteCategoryName(int64_t resourceId, const std::string& stored) {
    const std::string text = resourceId > 0 ? presentString(static_cast<int>(resourceId), kTitleTable) : "";
    return text.empty() ? stored : text;
}

using Records = std::vector<std::unique_ptr<SearchRecord>>;

}  // namespace

// The engine's own database, else the user database the application
// publishes; a closed one while there is neither, so nothing is found.
DBManager& MapSearchEngine::database() const {
    // One closed object shared by all engines in the process, created on first use. It spares
    // callers a null test, but they must ask isOpen() before they rely on the database.
    static DBManager closed;
    DBManager* database = database_ != nullptr ? database_ : published().database;
    return database != nullptr ? *database : closed;
}

// Moves each record into the sink, so afterwards callers may use the vector's size but not its
// pointers. Records left over after an early stop are freed with the vector.
bool MapSearchEngine::deliver(Records& records, bool pastRefusals) {
    for (std::unique_ptr<SearchRecord>& record : records) {
        if (aborted()) return false;
        if (!sink_->add(std::move(record)) && !pastRefusals) return false;
    }
    return true;
}

// Picks one of three queries by the filters, reads the matching rows into records and delivers
// them once the statement is closed. The result tells whether the read succeeded, not whether the
// sink took the records. The count grows by all records read, including those an abort holds back.
bool MapSearchEngine::favouritesNearPoint(int32_t& count) {
    if (sink_ == nullptr || !database().isOpen() || requestX_ == kUnsetPoint) return false;
    // The edges are computed in float and cut towards zero: for x = 1000000 they are 865010 and
    // 1134989. Beyond 2^24 a float no longer holds every integer, so the edges are then only
    // approximate.
    const auto lowX = static_cast<int32_t>(static_cast<float>(requestX_) - kFavouriteHalfSize);
    const auto highX = static_cast<int32_t>(static_cast<float>(requestX_) + kFavouriteHalfSize);
    const auto lowY = static_cast<int32_t>(static_cast<float>(requestY_) - kFavouriteHalfSize);
    const auto highY = static_cast<int32_t>(static_cast<float>(requestY_) + kFavouriteHalfSize);
    const bool anyGroup = groupFilter_ == kAnyPoi;
    // The category filter wins: with category 12 the last query runs whatever the group is. With
    // group 5 and any category it is the group query, and with both filters open the dynamic
    // groups.
    const std::string& sql = anyGroup && categoryFilter_ == kAnyPoi ? kFavouritesOfDynamicGroups
                             : categoryFilter_ == kAnyPoi           ? kFavouritesOfGroup
                                                                    : kFavouritesOfCategory;
    Records records;
    bool read = false;
    {
        SqlStatement rows(database(), sql);
        if (sql != kFavouritesOfDynamicGroups)
            rows.bind(1, SqlValue(int{sql == kFavouritesOfGroup ? groupFilter_ : categoryFilter_}));
        // The query of the dynamic groups has no leading id, so its box starts at parameter 1 and
        // the limit is 5. In the other two the id takes 1, the box 2 to 5 and the limit 6.
        const int first = sql == kFavouritesOfDynamicGroups ? 1 : 2;
        int k = first;
        for (const int32_t value : {lowX, highX, lowY, highY, kFavouritesNearPoint}) rows.bind(k++, SqlValue(value));
        // An abort drops the row just read and ends the loop without making the read a failure;
        // deliver() tests the flag again before each record.
        while (rows.next() && !aborted()) {
            auto record = std::make_unique<PoiRecord>();
            record->type = kResultPoi;
            record->isFavourite = true;
            record->favouriteId = static_cast<int32_t>(rows.integer(0));
            record->x = static_cast<int32_t>(rows.integer(1));
            record->y = static_cast<int32_t>(rows.integer(2));
            record->name = rows.text(3);
            record->iconName = rows.text(4);
            record->categoryId = static_cast<uint16_t>(rows.integer(5));
            // matchWords() returns true when a query word is missing from the name, so true means
            // skip. Without query words every favourite stays.
            if (words_.count() != 0 && matchWords(record->name)) continue;
            record->distance = distanceMetres(record->x, record->y, requestX_, requestY_);
            records.push_back(std::move(record));
        }
        read = rows.ok();
    }
    count += static_cast<int32_t>(records.size());
    deliver(records, true);
    return read;
}

// Lists the categories of the filtered group that have at least one unexpired favourite in the
// box. Unlike favouritesNearPoint() it does not test the query words and stops delivering at the
// first refusal. The result again reflects the read alone.
bool MapSearchEngine::favouriteCategoriesNearPoint(int32_t& count) {
    if (sink_ == nullptr || !database().isOpen() || requestX_ == kUnsetPoint) return false;
    Records records;
    bool read = false;
    {
        SqlStatement rows(database(), kCategoriesNearPoint,
                          {int{groupFilter_}, static_cast<int32_t>(static_cast<float>(requestX_) - kFavouriteHalfSize),
                           static_cast<int32_t>(static_cast<float>(requestX_) + kFavouriteHalfSize),
                           static_cast<int32_t>(static_cast<float>(requestY_) - kFavouriteHalfSize),
                           static_cast<int32_t>(static_cast<float>(requestY_) + kFavouriteHalfSize)});
        while (rows.next() && !aborted()) {
            auto record = std::make_unique<PoiCategoryRecord>();
            record->type = kResultPoiCategory;
            record->favourites = true;
            record->categoryId = static_cast<uint16_t>(rows.integer(0));
            record->groupId = groupFilter_;
            record->name = rows.text(1);
            record->icon = rows.text(2);
            record->languageIndex = static_cast<uint32_t>(rows.integer(3));
            records.push_back(std::move(record));
        }
        read = rows.ok();
    }
    count += static_cast<int32_t>(records.size());
    deliver(records);
    return read;
}

// A missing sink or a closed database fails before begin(); once begin() has been called, finish()
// follows on each path. An empty list gives false too.
bool MapSearchEngine::searchFavouritesOfCategory() {
    if (sink_ == nullptr || !database().isOpen()) return false;
    sink_->begin(-1, 0);
    Records records;
    bool whole = true;
    {
        SqlStatement rows(database(), kCategoryList, {favouriteCategory_});
        while (whole && rows.next()) {
            if (aborted()) {
                whole = false;
                break;
            }
            auto record = std::make_unique<FavouritePointRecord>();
            record->type = kResultFavourite;
            record->favouriteId = static_cast<int32_t>(rows.integer(0));
            record->x = static_cast<int32_t>(rows.integer(1));
            record->y = static_cast<int32_t>(rows.integer(2));
            record->name = rows.text(3);
            record->iconName = rows.text(4);
            record->kind = static_cast<int32_t>(rows.integer(5));
            record->categoryId = static_cast<int32_t>(rows.integer(6));
            if (words_.count() != 0 && matchWords(record->name)) continue;
            if (requestX_ != kUnsetPoint) record->distance = distanceMetres(record->x, record->y, requestX_, requestY_);
            records.push_back(std::move(record));
        }
        whole = whole && rows.ok();
    }
    const auto count = static_cast<int32_t>(records.size());
    // deliver() stands on the left so that it runs even when whole is already false. The other way
    // round, rows read before an error would not reach the sink.
    whole = deliver(records) && whole;
    sink_->finish(count);
    return whole && count > 0;
}

// A closed database is noticed only after begin(), so the sink still gets an empty, finished list
// along with the false result. An empty list from a successful read returns true, unlike in
// searchFavouritesOfCategory().
bool MapSearchEngine::searchFavouriteCategories() {
    if (sink_ == nullptr) return false;
    sink_->begin(-1, 0);
    Records records;
    bool whole = database().isOpen();
    std::string groups;
    if (!favouriteGroups_.empty()) {
        // The commas on both sides make the match exact: group 5 is looked for as ",5,", which
        // ",1,5,9," contains and ",15," does not. The text stays empty when no groups were set,
        // and the query then takes all.
        groups = ",";
        for (uint32_t id : favouriteGroups_) groups += std::to_string(id) + ",";
    }
    {
        SqlStatement rows(database(), kCategoriesOfGroups, {groups, groups});
        while (whole && rows.next()) {
            if (aborted()) {
                whole = false;
                break;
            }
            if (rows.isNull(0) || rows.isNull(1) || rows.isNull(2)) continue;
            auto record = std::make_unique<FavouriteCategoryRecord>();
            record->type = kResultFavouriteCategory;
            record->categoryId = static_cast<int32_t>(rows.integer(0));
            record->groupId = static_cast<int32_t>(rows.integer(1));
            record->resourceId = static_cast<int32_t>(rows.integer(7));
            record->name = rows.text(2);
            // The words are looked for in the name the user sees.
            if (words_.count() != 0 && matchWords(favouriteCategoryName(record->resourceId, record->name))) continue;
            record->readOnly = rows.text(3) == "true";
            record->alertDistance = static_cast<int32_t>(rows.integer(4));
            record->minScale = static_cast<int32_t>(rows.integer(5));
            record->maxScale = static_cast<int32_t>(rows.integer(6));
            record->icon = rows.text(8);
            // A NULL here counts as visible, whereas readOnly is set only by the text "true".
            record->visible = rows.isNull(9) || rows.text(9) == "true";
            record->description = rows.text(10);
            SqlStatement favourites(database(), "SELECT count(*) FROM favourites WHERE categoryId = ?;",
                                    {record->categoryId});
            if (favourites.next() && favourites.integer(0) > 0)
                record->favouriteCount = static_cast<int32_t>(favourites.integer(0));
            SqlStatement shared(database(),
                                "SELECT count(*) FROM communities_items_info WHERE local_id = ? AND type = 1;",
                                {record->categoryId});
            // State 2 needs exactly one matching row; none, several or a failed query give 1.
            record->communityState = shared.next() && shared.integer(0) == 1 ? 2 : 1;
            records.push_back(std::move(record));
        }
        whole = whole && rows.ok();
    }
    const auto count = static_cast<int32_t>(records.size());
    whole = deliver(records) && whole;
    sink_->finish(count);
    return whole;
}

// Appends without clearing, so entries the caller already has stay in front. With a closed
// database the list is left as it is.
void MapSearchEngine::dynamicGroups(std::vector<std::unique_ptr<PoiGroupRecord>>& list) {
    if (!database().isOpen()) return;
    SqlStatement rows(database(), kDynamicGroups);
    while (rows.next()) {
        auto record = std::make_unique<PoiGroupRecord>();
        record->type = kResultPoiGroup;
        record->favourites = true;
        record->groupId = static_cast<uint16_t>(rows.integer(0));
        record->icon = rows.text(1);
        record->resourceId = static_cast<uint32_t>(rows.integer(2));
        list.push_back(std::move(record));
    }
}

}  // namespace korvel
