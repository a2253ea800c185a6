/*
 * Keeps map favourites, and the categories and groups they belong to, in an SQLite database and
 * answers lookups by id, name, position and server id. The constructor creates the tables and seed
 * rows for a new database, then copies category distances and group visibility into memory, where
 * tablesMutex_ guards them. addFavourite, saveCategory and storeGroup look for an existing row and
 * then update or insert while holding the database mutex. Favourites refer to categories, and
 * categories to groups, by plain id, with 0 as the usual mark for none. Community items have a
 * table that links server ids to local rows, so a row has to be stored before it is registered.
 */
#include "favourites/FavouritesDB.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "core/text/TextFold.h"
#include "favourites/FavouriteTexts.h"
#include "favourites/ScaleLevels.h"
#include "net/HttpClient.h"
#include "storage/DBManager.h"
#include "storage/DatabaseClock.h"
#include "storage/SettingsStore.h"
#include "storage/SqlStatement.h"

namespace korvel {

namespace fs = std::filesystem;

namespace {

// The order of these statements matters. SQLite numbers the rows from 1 as they are inserted, so
// 'user' becomes group 6, which the three category rows name as their group, and Personal, Friends
// and Work become categories 1, 2 and 3, the ids that the code below treats as built in. Column
// order matters too, because rows are read by position after SELECT *. Column names differ in case
// between statements (groupID, groupId), which SQLite ignores.
const char* const kSchema[] = {
    "CREATE TABLE favourites (favouriteId INTEGER PRIMARY KEY, categoryId INTEGER, name VARCHAR(30), "
    "description VARCHAR(15), x INTEGER, y INTEGER, image_path VARCHAR(256), video_path VARCHAR(256), "
    "phone VARCHAR(15), fax VARCHAR(15), email VARCHAR(256), iconName VARCHAR(20), webpage VARCHAR(128), "
    "timeStart INTEGER, timeEnd INTEGER, heading INTEGER, range INTEGER, speed INTEGER, degree INTEGER, "
    "type INTEGER, address VARCHAR(50), itemServerId INTEGER, last_change INTEGER);",
    "CREATE INDEX xy ON favourites (x, y);",
    "CREATE TABLE groups (groupID INTEGER PRIMARY KEY, groupName VARCHAR(20), resourceID INTEGER, "
    "dynamic VARCHAR(6), groupIcon VARCHAR(20), timestamp INTEGER, groupServerId INTEGER, visible VARCHAR(6));",
    "CREATE TABLE categories (categoryID INTEGER PRIMARY KEY, groupId INTEGER, categoryName VARCHAR(30), "
    "readOnly VARCHAR(6), alertDistance INTEGER, minScale INTEGER, maxScale INTEGER, resourceID INTEGER, "
    "categoryIcon VARCHAR(20), visible VARCHAR(6), categoryServerId, last_change INTEGER, "
    "description VARCHAR(256));",
    "CREATE TABLE current_itinerary (wayPointID INTEGER, seqNumber INTEGER, startTime INTEGER, endTime INTEGER, "
    "itineraryID INTEGER);",
    "INSERT INTO groups VALUES (NULL, 'weather', 613, 'true', 'group_weather', 0, 0, 'true');",
    "INSERT INTO groups VALUES (NULL, 'traffic', 614, 'true', 'group_traffic', 0, 0, 'true');",
    "INSERT INTO groups VALUES (NULL, 'events', 615, 'true', 'group_events', 0, 0, 'true');",
    "INSERT INTO groups VALUES (NULL, 'pharmacies', 616, 'true', 'group_pharmacies', 0, 0, 'true');",
    "INSERT INTO groups VALUES (NULL, 'speed_cameras', 609, 'true', 'group_radar', 0, 0, 'true');",
    "INSERT INTO groups VALUES (NULL, 'user', 0, 'false', 'default', 0, 0, 'true');",
    "INSERT INTO groups VALUES (NULL, 'itinerary', 0, 'false', 'my_itinerary', 0, 0, 'false');",
    "INSERT INTO categories VALUES (NULL, 6, 'Personal', 'true', 1, 0, 5, 610, 'personal', 'true', 0, 0, '');",
    "INSERT INTO categories VALUES (NULL, 6, 'Friends', 'true', 1, 0, 5, 612, 'friends', 'true', 0, 0, '');",
    "INSERT INTO categories VALUES (NULL, 6, 'Work', 'true', 1, 0, 5, 611, 'work', 'true', 0, 0, '');",
};

// The category table is indexed by id; ids beyond this are not drawn.
constexpr int64_t kMaxCategoryId = 1000000;

// Flags are stored as the words true and false. The row readers and the SQL filters compare with
// exactly these lower-case words, so another spelling would read as false.
const char* boolText(bool value) {
    return value ? "true" : "false";
}

// The columns of an insert or update of a favourite, categoryId to address.
constexpr const char* kFavouriteColumns =
    "categoryId = ?1, name = ?2, description = ?3, x = ?4, y = ?5, image_path = ?6, video_path = ?7, phone = ?8, "
    "fax = ?9, email = ?10, iconName = ?11, webpage = ?12, timeStart = ?13, timeEnd = ?14, heading = ?15, "
    "range = ?16, speed = ?17, degree = ?18, type = ?19, address = ?20, last_change = ?21";

// Fills ?1 to ?21 in the order of kFavouriteColumns, with now as ?21 for last_change. The insert
// and the update share this list, so a new column has to be added here, in kFavouriteColumns, in
// the INSERT text and in the schema together. Parameter ?22 is left for the caller: the insert
// uses it for itemServerId, the update for the key.
void bindFavourite(SqlStatement& statement, const FavouriteRecord& r, int64_t now) {
    statement.bind({r.categoryId,
                    r.name,
                    r.description,
                    r.x,
                    r.y,
                    r.imagePath,
                    r.videoPath,
                    r.phone,
                    r.fax,
                    r.email,
                    r.iconName,
                    r.webpage,
                    int64_t(r.timeStart),
                    int64_t(r.timeEnd),
                    r.heading,
                    r.range,
                    r.speed,
                    r.degree,
                    r.type,
                    r.address,
                    now});
}

// Reads the first column of the remaining rows as ids. A NULL is skipped, as it would otherwise
// turn up in the list as a number.
std::vector<int32_t> idColumn(SqlStatement& statement) {
    std::vector<int32_t> ids;
    while (statement.next()) {
        if (!statement.isNull(0)) {
            ids.push_back(int32_t(statement.integer(0)));
        }
    }
    return ids;
}

// Expects a row of SELECT * FROM categories, so the indexes are the column positions in kSchema.
// Column 11, last_change, is passed over; categoryLastChange reads it when needed. favouriteCount
// is not a column and is filled in by listCategories.
CategoryRecord categoryFromRow(const SqlStatement& row) {
    CategoryRecord record;
    record.categoryId = int32_t(row.integer(0));
    record.groupId = int32_t(row.integer(1));
    record.name = row.text(2);
    record.readOnly = row.text(3) == "true";
    record.alertDistance = int32_t(row.integer(4));
    record.minScale = int32_t(row.integer(5));
    record.maxScale = int32_t(row.integer(6));
    record.resourceID = int32_t(row.integer(7));
    record.icon = row.text(8);
    record.visible = row.text(9) == "true";
    record.categoryServerId = int32_t(row.integer(10));
    record.description = row.text(12);
    return record;
}

// Expects a row of SELECT * FROM groups, in the column order of kSchema.
GroupRecord groupFromRow(const SqlStatement& row) {
    GroupRecord record;
    record.groupID = int32_t(row.integer(0));
    record.groupName = row.text(1);
    record.resourceID = int32_t(row.integer(2));
    record.dynamic = row.text(3) == "true";
    record.groupIcon = row.text(4);
    record.timestamp = int32_t(row.integer(5));
    record.groupServerId = int32_t(row.integer(6));
    record.visible = row.text(7) == "true";
    return record;
}

// A LIKE pattern that matches the text literally, "\" escaping.
std::string likeLiteral(std::string_view text) {
    // For example, 50%_a becomes 50\%\_a. SQLite has no escape character by default, so a query
    // that uses the result needs ESCAPE '\' after its LIKE.
    std::string out;
    for (char c : text) {
        // The backslash itself is escaped as well; otherwise one in the text would take the
        // following character as escaped and drop out of the match.
        if (c == '%' || c == '_' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace

// The steps build on one another: the tables must be there before the indexes, and both refresh
// calls read the categories and groups tables. An existing database is not given a schema here,
// but it does get the two indexes if its tables are complete.
FavouritesDB::FavouritesDB(DBManager& database, FavouritesSetup setup) : db_(database), setup_(std::move(setup)) {
    if (db_.existed() == 0) {
        makeSchema(db_);
    }
    // Every added favourite looks for its name in its category, and every
    // feed item or traffic event for its server id; without the indexes an
    // import or a store of n of them would read the table n times.
    if (ensureSchema(db_)) {
        // IF NOT EXISTS lets this run at each start, and brings the indexes to a database whose
        // tables were made without them; kSchema creates just the index on x and y.
        db_.directQuery("CREATE INDEX IF NOT EXISTS favourites_name ON favourites (categoryId, name);");
        db_.directQuery("CREATE INDEX IF NOT EXISTS favourites_server_id ON favourites (itemServerId);");
    }
    refreshVisibleCategories();
    refreshVisibleGroups();
}

FavouritesDB::~FavouritesDB() {
    // The client is optional. Its requests are ended here, in the destructor body, because the
    // members of this object are destroyed as soon as the body is done.
    if (setup_.http != nullptr) {
        setup_.http->abortAndWait();
    }
}

// The clock SQLite's strftime('%s','now') reads, without a statement per row.
int64_t FavouritesDB::now() {
    // Seconds since 1970, the unit of timeEnd and last_change.
    return int64_t(std::time(nullptr));
}

// ---------------------------------------------------------------------------
// Schema

void FavouritesDB::createSchema(DBManager& database) {
    // One transaction around the whole list keeps the tables and their seed rows together and
    // spares SQLite a commit per statement. It gives no result of its own; makeSchema finds out by
    // looking for the tables afterwards.
    SqlTransaction transaction(database);
    for (const char* statement : kSchema) {
        database.directQuery(statement);
    }
    transaction.commit();
}

// The first check matters because kSchema has plain INSERT statements: run again on a complete
// database, they would add a second set of groups and categories. The second check is the result,
// true when the four tables are there.
bool FavouritesDB::makeSchema(DBManager& database) {
    if (!ensureSchema(database)) {
        createSchema(database);
    }
    return ensureSchema(database);
}

// Creates nothing, in spite of its name: it looks the four table names up in sqlite_master and
// fails at the first one missing. Indexes and the communities_items_info table are not part of the
// check.
bool FavouritesDB::ensureSchema(DBManager& database) {
    for (const char* table : {"groups", "categories", "favourites", "current_itinerary"}) {
        SqlStatement statement(database, "select count(1) from sqlite_master where name = ?1;", {table});
        if (!statement.next() || statement.integer(0) != 1) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Favourites

bool FavouritesDB::insertFavourite(const FavouriteRecord& record, int32_t itemServerId, int64_t now) {
    // ?22 stands before ?21 because itemServerId comes before last_change in the table, while
    // bindFavourite has already given ?21 to the time. The NULL in first place makes SQLite choose
    // the favouriteId, which addFavourite then fetches from the connection.
    SqlStatement statement(db_,
                           "INSERT INTO favourites VALUES (NULL, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
                           "?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?22, ?21);");
    bindFavourite(statement, record, now);
    statement.bind(22, itemServerId);
    return statement.execute() == SQLITE_OK;
}

// The where argument becomes part of the SQL text, so it must be a column name fixed in the code
// and not data; addFavourite passes itemServerId or favouriteId. The key is bound as ?22, after
// the 21 column values. itemServerId is not among the columns set, so a row keeps the server id it
// was inserted with.
bool FavouritesDB::updateFavourite(const FavouriteRecord& record, std::string_view where, int32_t key, int64_t now) {
    std::string sql =
        "UPDATE favourites SET " + std::string(kFavouriteColumns) + " WHERE " + std::string(where) + " = ?22;";
    SqlStatement statement(db_, sql);
    bindFavourite(statement, record, now);
    statement.bind(22, key);
    return statement.execute() == SQLITE_OK;
}

// Writes its choices back to the record: the icon, the capitalised name, a replaced category and,
// for a favourite without server id, the row id. There are two ways of finding an existing row: a
// non-zero itemServerId is matched by that id alone, anything else by favouriteId or by name and
// place. setHome calls this while holding the database mutex, so that mutex has to let the same
// thread lock it again.
bool FavouritesDB::addFavourite(FavouriteRecord& record, int32_t itemServerId, bool noNameCheck) {
    if (!db_.isOpen()) {
        return false;
    }
    // Held from the lookup to the insert, so that two threads adding the same favourite cannot
    // both find it absent.
    std::lock_guard lock(db_.mutex());
    const int64_t time = now();
    // An empty icon is taken from the category, or is "default" if the category is unknown or has
    // none. This uses the categoryId as passed in, before the fallback to kPersonal below.
    if (record.iconName.empty()) {
        record.iconName = categoryIcon(record.categoryId).value_or("");
        if (record.iconName.empty()) {
            record.iconName = "default";
        }
    }
    // Has to come before the name lookups, since they compare with = and so tell upper from lower
    // case: the stored form must be the form searched for.
    record.name = capitaliseFirst(record.name);
    bool stored = false;
    if (itemServerId != 0) {
        stored = itemServerIdExists(itemServerId) ? updateFavourite(record, "itemServerId", itemServerId, time)
                                                  : insertFavourite(record, itemServerId, time);
    } else {
        // categoryName serves as a test that the category row exists. A favourite in an unknown
        // category would show up in no category list, so it goes to kPersonal.
        if (!categoryName(record.categoryId)) {
            record.categoryId = kPersonal;
        }
        // An id in the record means an update of that row, with no name check. With id 0, a name
        // match leads to a lookup by place: if Cafe is stored at 10, 20, adding Cafe at 10, 20
        // updates that row, while Cafe at 11, 20 becomes a new one. noNameCheck skips this and
        // inserts.
        int32_t existing = record.favouriteId;
        if (existing == 0 && !noNameCheck && nameInUse(record.categoryId, record.name)) {
            // The same name at the same place is the same favourite; at another
            // place it is a second one.
            existing = findFavourite(record.name, record.x, record.y, record.categoryId);
        }
        if (existing != 0) {
            stored = updateFavourite(record, "favouriteId", existing, time);
            record.favouriteId = existing;
        } else {
            stored = insertFavourite(record, 0, time);
            if (stored) {
                // The row id belongs to the connection's latest insert, so it is read while the
                // mutex is still held, before another thread can insert through addFavourite.
                record.favouriteId = int32_t(sqlite3_last_insert_rowid(db_.handle()));
            }
        }
    }
    if (!stored) {
        return false;
    }
    // A change to a favourite counts as a change to its category, and both get the same time.
    return executeBound(db_, "UPDATE categories SET last_change = ?1 WHERE categoryId = ?2;",
                        {time, record.categoryId}) == SQLITE_OK;
}

// Returns null when no row has this id. The indexes follow kSchema, and column 19, the type, is
// read first because the record's constructor needs it. last_change, column 22, is not part of the
// record.
std::unique_ptr<FavouriteRecord> FavouritesDB::getFavourite(int32_t favouriteId) {
    SqlStatement row(db_, "SELECT * FROM favourites WHERE favouriteId = ?1;", {favouriteId});
    if (!row.next()) {
        return nullptr;
    }
    auto record = std::make_unique<FavouriteRecord>(int32_t(row.integer(19)));
    record->favouriteId = int32_t(row.integer(0));
    record->categoryId = int32_t(row.integer(1));
    record->name = row.text(2);
    record->description = row.text(3);
    record->x = int32_t(row.integer(4));
    record->y = int32_t(row.integer(5));
    record->imagePath = row.text(6);
    record->videoPath = row.text(7);
    record->phone = row.text(8);
    record->fax = row.text(9);
    record->email = row.text(10);
    record->iconName = row.text(11);
    record->setWebpage(row.text(12));
    record->timeStart = uint32_t(row.integer(13));
    record->timeEnd = uint32_t(row.integer(14));
    record->heading = int32_t(row.integer(15));
    record->range = int32_t(row.integer(16));
    record->speed = int32_t(row.integer(17));
    record->degree = int32_t(row.integer(18));
    record->address = row.text(20);
    record->itemServerId = int32_t(row.integer(21));
    return record;
}

// Matches the exact name, coordinates and category, without any tolerance in distance. 0 means
// none, which works as a marker because SQLite numbers these rows from 1.
int32_t FavouritesDB::findFavourite(std::string_view name, int32_t x, int32_t y, int32_t categoryId) {
    return int32_t(queryBoundInt(db_,
                                 "SELECT favouriteId FROM favourites WHERE name = ?1 AND x = ?2 AND y = ?3 AND "
                                 "categoryId = ?4;",
                                 {name, x, y, categoryId}, 0));
}

// The same lookup as findFavourite, but with -1 for none. Callers of the two must not mix up the
// markers.
int32_t FavouritesDB::favouriteIdByNamePos(std::string_view name, int32_t x, int32_t y, int32_t categoryId) {
    const int32_t id = findFavourite(name, x, y, categoryId);
    return id != 0 ? id : -1;
}

// One row is enough for the answer, so the statement is stepped once.
bool FavouritesDB::itemServerIdExists(int32_t id) {
    SqlStatement statement(db_, "SELECT itemServerId FROM favourites WHERE itemServerId = ?1;", {id});
    return statement.next();
}

// Tests for the exact name. The overload with highestSuffix looks for numbered variants such as
// Cafe_2 and does not match the bare name.
bool FavouritesDB::nameInUse(int32_t categoryId, std::string_view name) {
    SqlStatement statement(db_, "SELECT name FROM favourites WHERE name = ?1 AND categoryId = ?2;", {name, categoryId});
    return statement.next();
}

// Finds names made of this name, an underscore and more text, and reports the highest number used
// there. With Cafe_2, Cafe_10 and Cafe_bar stored, the name Cafe gives true and 10. If nothing
// numeric follows the underscore, the result can be true with highestSuffix 0.
bool FavouritesDB::nameInUse(int32_t categoryId, std::string_view name, uint32_t& highestSuffix) {
    highestSuffix = 0;
    // The underscore is escaped so that it stands for itself; a bare one would match any character
    // and let Cafes5 in. LIKE ignores the case of ASCII letters, so cafe_3 counts for Cafe as
    // well.
    SqlStatement statement(db_, "SELECT name FROM favourites WHERE name LIKE ?1 ESCAPE '\\' AND categoryId = ?2;",
                           {likeLiteral(name) + "\\_%", categoryId});
    bool found = false;
    while (statement.next()) {
        found = true;
        const std::string used = statement.text(0);
        unsigned suffix = 0;
        // The size check makes sure that there is text behind the underscore: Cafe_ has 5
        // characters, not more than 4 + 1, and gives no number. sscanf reads the leading digits,
        // so Cafe_3b counts as 3.
        if (used.size() > name.size() + 1 && std::sscanf(used.c_str() + name.size() + 1, "%u", &suffix) == 1) {
            highestSuffix = std::max<uint32_t>(highestSuffix, suffix);
        }
    }
    return found;
}

bool FavouritesDB::deleteFavourite(int32_t favouriteId) {
    return executeBound(db_, "DELETE FROM favourites WHERE favouriteId = ?1;", {favouriteId}) == SQLITE_OK;
}

bool FavouritesDB::deleteFavouritesOfCategory(int32_t categoryId) {
    return executeBound(db_, "DELETE FROM favourites WHERE categoryId = ?1;", {categoryId}) == SQLITE_OK;
}

bool FavouritesDB::deleteAllFavourites() {
    return executeBound(db_, "DELETE FROM favourites;") == SQLITE_OK;
}

// Removes favourites whose end time has passed, but just in groups marked dynamic, such as the
// seeded weather and traffic. Those in user and itinerary stay whatever their timeEnd. A timeEnd
// of 0 means no end and has to be excluded, as 0 is less than the current time. strftime gives
// text, which the CAST turns into a number for the comparison.
bool FavouritesDB::deleteExpiredDynamic() {
    return executeBound(db_,
                        "DELETE FROM favourites WHERE categoryId IN (SELECT categoryId FROM categories WHERE groupId "
                        "IN (SELECT groupId FROM groups WHERE dynamic = 'true')) AND timeEnd <> 0 AND timeEnd < "
                        "CAST(strftime('%s','now') AS INTEGER);") == SQLITE_OK;
}

std::vector<int32_t> FavouritesDB::favouriteIdsInCategory(int32_t categoryId) {
    SqlStatement statement(db_, "SELECT favouriteId FROM favourites WHERE categoryId = ?1;", {categoryId});
    return idColumn(statement);
}

int FavouritesDB::countFavouritesInCategory(int32_t categoryId) {
    return int(std::max<int64_t>(
        0, queryBoundInt(db_, "SELECT count(1) FROM favourites WHERE categoryId = ?1;", {categoryId}, 0)));
}

// Category 0 stands for all categories of groups that are not dynamic, which among the seeded
// groups are user and itinerary.
int FavouritesDB::countUserFavourites(int32_t categoryId) {
    if (categoryId != 0) {
        return countFavouritesInCategory(categoryId);
    }
    return int(std::max<int64_t>(0, queryBoundInt(db_,
                                                  "SELECT count(1) FROM favourites WHERE categoryId IN (SELECT "
                                                  "categoryId FROM categories WHERE groupId IN (SELECT groupId FROM "
                                                  "groups WHERE dynamic = 'false'));",
                                                  {}, 0)));
}

// Turns the present home into an ordinary favourite and then adds the new one. The demotion comes
// first so that the old row does not keep the home type and name beside the new one. The mutex is
// held throughout, including the call to addFavourite.
void FavouritesDB::setHome(int32_t x, int32_t y) {
    std::lock_guard lock(db_.mutex());
    const std::string home = messageText(kTextHome);
    const int32_t oldX = getSettingInt("HomeX");
    const int32_t oldY = getSettingInt("HomeY");
    // The last home is known from the settings; a 0 in either coordinate is taken as no home set
    // yet.
    if (oldX != 0 && oldY != 0) {
        // The count supplies the number for the old home's new name. If the home text is Home and
        // that is the one match, the old row becomes Home_1; at the next move Home and Home_1 both
        // match, and it becomes Home_2. The text is escaped because it goes into a LIKE pattern.
        const int64_t count =
            queryBoundInt(db_, "SELECT count(1) FROM favourites WHERE type = ?1 OR name LIKE ?2 ESCAPE '\\';",
                          {int(kFavouriteHome), likeLiteral(home) + "%"}, 0);
        const std::string oldName = count >= 1 ? home + "_" + std::to_string(count) : home;
        // The row is found by its type and old coordinates. It also loses the home icon and takes
        // that of the Personal category, because saveCategory passes over rows with the icon
        // 'home' when it hands out a new category icon.
        executeBound(
            db_, "UPDATE favourites SET name = ?1, iconName = ?2, type = ?3 WHERE type = ?4 AND x = ?5 AND y = ?6;",
            {oldName, categoryIcon(kPersonal).value_or(""), int(kFavouriteOrdinary), int(kFavouriteHome), oldX, oldY});
    }
    FavouriteRecord record(kFavouriteHome);
    record.categoryId = kPersonal;
    record.name = home;
    record.x = x;
    record.y = y;
    record.iconName = "home";
    addFavourite(record, 0, false);
    // Written last, since the old values were needed above to find the previous home. The next
    // call relies on them in the same way.
    setSettingInt("HomeX", x);
    setSettingInt("HomeY", y);
}

// ---------------------------------------------------------------------------
// Point lists

std::unique_ptr<SortedPointList> FavouritesDB::pointItems(std::string_view sql,
                                                          std::initializer_list<SqlValue> values) {
    // The query must select favouriteId, name, x, y, iconName, type and categoryId in that order,
    // with range as an optional eighth column.
    SqlStatement statement(db_, sql, values);
    auto list = std::make_unique<SortedPointList>();
    while (statement.next()) {
        auto item = std::make_unique<PointItem>();
        item->favouriteId = int32_t(statement.integer(0));
        item->name = statement.text(1);
        item->x = int32_t(statement.integer(2));
        item->y = int32_t(statement.integer(3));
        item->iconName = statement.text(4);
        item->kind = uint16_t(statement.integer(5));
        item->categoryId = int32_t(statement.integer(6));
        // Without an eighth column, range keeps the value that PointItem gives it.
        if (statement.columns() == 8) {
            item->range = int32_t(statement.integer(7));
        }
        list->append(std::move(item));
    }
    // The loop ends on an error just as it does after the last row. Returning null here lets
    // callers tell a failed query from an empty result, which is a list without items.
    if (statement.status() != SQLITE_OK) {
        return nullptr;
    }
    return list;
}

// y grows upwards here: top is the larger value and bottom the smaller. Points on the edges are
// included. Favourites whose timeEnd has passed are left out, even if deleteExpiredDynamic has not
// removed them yet.
std::unique_ptr<SortedPointList> FavouritesDB::favouritesInBox(int32_t left, int32_t top, int32_t right,
                                                               int32_t bottom) {
    return pointItems(
        "SELECT favouriteId, name, x, y, iconName, type, categoryId FROM favourites WHERE x >= ?1 AND x <= ?2 AND "
        "y <= ?3 AND y >= ?4 AND (timeEnd = 0 OR timeEnd > CAST(strftime('%s','now') AS INTEGER));",
        {left, right, top, bottom});
}

// Category 0 lists the favourites of all categories. Unlike favouritesInBox, this keeps expired
// ones, sorts by name and supplies the range column.
std::unique_ptr<SortedPointList> FavouritesDB::pointItemsOfCategory(int32_t categoryId) {
    if (categoryId == 0) {
        return pointItems(
            "SELECT favouriteId, name, x, y, iconName, type, categoryId, range FROM favourites ORDER BY name ASC;", {});
    }
    return pointItems(
        "SELECT favouriteId, name, x, y, iconName, type, categoryId, range FROM favourites WHERE categoryId = ?1 "
        "ORDER BY name ASC;",
        {categoryId});
}

// Adds the feed's traffic events to a list, usually one of stored favourites; the events come from
// memory and are not written to the database. Without a traffic source the list is left as it is,
// even if null. Otherwise a null list is replaced by a new one, so it is valid afterwards though
// perhaps empty.
void FavouritesDB::overlayItemsInBox(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                     std::unique_ptr<SortedPointList>& list) {
    if (setup_.traffic == nullptr) {
        return;
    }
    if (list == nullptr) {
        list = std::make_unique<SortedPointList>();
    }
    const int64_t time = now();
    const int32_t categoryId = trafficCategoryId();
    for (const FeedTrafficEvent& event : setup_.traffic->trafficEvents()) {
        // Uses the same box as favouritesInBox, edges included. An endTime of 0 is not a mark for
        // no end here: it lies before the current time, so such an event is skipped.
        if (int64_t(event.endTime) <= time || event.x < left || event.x > right || event.y < bottom || event.y > top) {
            continue;
        }
        auto item = std::make_unique<PointItem>();
        // This is the id of the feed event and not a row of the favourites table, so it must not
        // be passed to getFavourite or deleteFavourite.
        item->favouriteId = int32_t(event.id);
        item->x = event.x;
        item->y = event.y;
        item->categoryId = categoryId;
        item->iconName = trafficCategoryIcon(event.kind);
        list->append(std::move(item));
    }
}

std::vector<int32_t> FavouritesDB::categoriesWithFavouritesInBox(int32_t groupId, int32_t x, int32_t y,
                                                                 uint32_t widthMetres) {
    // r is in the unit of x and y, and adding 0.5 before the cast rounds to the nearest whole
    // number: a width of 100 gives 269.9784 + 0.5, cut to 270. The box reaches r to either side of
    // the point, so its full side is 2 * r.
    const int32_t r = int32_t(widthMetres * 2.699784 + 0.5);
    SqlStatement statement(db_,
                           "SELECT categoryId FROM categories WHERE groupId = ?1 AND categoryID IN (SELECT "
                           "DISTINCT(categoryID) FROM favourites WHERE (timeEnd = 0 OR timeEnd >= "
                           "CAST(strftime('%s','now') AS INTEGER)) AND x >= ?2 AND x <= ?3 AND y >= ?4 AND y <= ?5);",
                           {groupId, x - r, x + r, y - r, y + r});
    return idColumn(statement);
}

// ---------------------------------------------------------------------------
// Categories

std::unique_ptr<CategoryRecord> FavouritesDB::getCategory(int32_t categoryId) {
    // favouriteCount is not filled in here; listCategories does that.
    SqlStatement row(db_, "SELECT * FROM categories WHERE categoryId = ?1;", {categoryId});
    if (!row.next()) {
        return nullptr;
    }
    return std::make_unique<CategoryRecord>(categoryFromRow(row));
}

// An empty vector means all groups. For 6 and 8 the query ends in WHERE (groupId = 6 OR groupId =
// 8). The ids can go into the text unbound because they are integers.
std::vector<CategoryRecord> FavouritesDB::listCategories(const std::vector<int32_t>& groupIds) {
    std::vector<CategoryRecord> list;
    std::string sql = "SELECT * FROM categories";
    for (size_t i = 0; i < groupIds.size(); ++i) {
        sql += (i == 0 ? " WHERE (groupId = " : " OR groupId = ") + std::to_string(groupIds[i]);
    }
    sql += groupIds.empty() ? ";" : ");";
    {
        // The block ends this statement before the counting starts, so the counts do not run while
        // a read of the categories table is still open.
        SqlStatement row(db_, sql);
        while (row.next()) {
            list.push_back(categoryFromRow(row));
        }
    }
    for (CategoryRecord& record : list) {
        record.favouriteCount = countFavouritesInCategory(record.categoryId);
    }
    return list;
}

// Works in three steps: fill in a missing icon, decide whether the category already exists, then
// update or insert. The record receives the chosen icon, the capitalised name and the id of the
// row found or created. With byName the id passed in is ignored, unless it is one of the built-in
// 1 to 3 or a server id is set.
bool FavouritesDB::saveCategory(CategoryRecord& record, bool byName, bool refresh) {
    if (!db_.isOpen()) {
        return false;
    }
    std::lock_guard lock(db_.mutex());
    const int64_t time = now();
    // An icon already set is kept. Otherwise the tests run in order: an id from 4 up takes the
    // group's icon, a server category takes that or "default", the built-in ids 1 to 3 get their
    // own icon and title resource, and a new category with id 0 gets "default". An id from 4 up
    // with neither a group icon nor a server id keeps an empty icon.
    if (record.icon.empty()) {
        const std::string group = groupIcon(record.groupId).value_or("");
        if (record.categoryId >= 4 && !group.empty()) {
            record.icon = group;
        } else if (record.categoryServerId != 0) {
            record.icon = group.empty() ? "default" : group;
        } else if (record.categoryId >= 1 && record.categoryId <= 3) {
            static const char* const icons[] = {"personal", "friends", "work"};
            static const int titles[] = {kTitlePersonal, kTitleFriends, kTitleWork};
            record.icon = icons[record.categoryId - 1];
            record.resourceID = titles[record.categoryId - 1];
        } else if (record.categoryId == 0) {
            record.icon = "default";
        }
    }
    // A category with a resourceID is left as it is; otherwise the name is capitalised. This comes
    // before title() is read, because the title is what is searched for and stored below.
    if (record.resourceID == 0) {
        record.name = capitaliseFirst(record.name);
    }
    const std::string title = record.title();
    bool exists = false;
    // The order of these tests sets which key wins: server id, built-in id, id within the group,
    // then title within the group. An id that belongs to a different group does not count as
    // existing, so the category is inserted as a new row.
    if (record.categoryServerId != 0) {
        int32_t found = 0;
        exists = categoryByServerId(record.groupId, record.categoryServerId, found);
        if (exists) {
            record.categoryId = found;
        }
    } else if (record.categoryId >= 1 && record.categoryId <= 3) {
        exists = true;
    } else if (!byName) {
        exists = categoryInGroup(record.groupId, record.categoryId);
    } else {
        int32_t found = 0;
        exists = findCategoryByName(title, record.groupId, found);
        // When no title matches, this sets the id to 0, and the insert below replaces it with the
        // new row's id.
        record.categoryId = found;
    }
    int rc = SQLITE_OK;
    // The built-in categories keep their group and stored name; their settings, icon and
    // description can change. categoryName shows a title text for them in place of the stored
    // name.
    if (exists && record.categoryId >= 1 && record.categoryId <= 3) {
        rc = executeBound(db_,
                          "UPDATE categories SET alertDistance = ?1, minScale = ?2, maxScale = ?3, categoryIcon = ?4, "
                          "visible = ?5, last_change = ?6, description = ?7 WHERE categoryId = ?8;",
                          {record.alertDistance, record.minScale, record.maxScale, record.icon,
                           boolText(record.visible), time, record.description, record.categoryId});
    } else if (exists) {
        // readOnly, resourceID and categoryServerId are not written, so they stay as they were at
        // the insert.
        rc = executeBound(db_,
                          "UPDATE categories SET groupId = ?1, categoryName = ?2, alertDistance = ?3, minScale = ?4, "
                          "maxScale = ?5, categoryIcon = ?6, visible = ?7, last_change = ?8, description = ?9 "
                          "WHERE categoryId = ?10;",
                          {record.groupId, title, record.alertDistance, record.minScale, record.maxScale, record.icon,
                           boolText(record.visible), time, record.description, record.categoryId});
    } else {
        rc = executeBound(db_,
                          "INSERT INTO categories VALUES (NULL, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12);",
                          {record.groupId, title, boolText(record.readOnly), record.alertDistance, record.minScale,
                           record.maxScale, record.resourceID, record.icon, boolText(record.visible),
                           record.categoryServerId, time, record.description});
        if (rc == SQLITE_OK) {
            record.categoryId = int32_t(sqlite3_last_insert_rowid(db_.handle()));
        }
    }
    // Passes the category's icon on to its favourites. The home favourite and items with a server
    // id keep their own icons, and so do all favourites of the itinerary group. An empty icon is
    // not passed on, as it would wipe out those already set.
    if (rc == SQLITE_OK && !record.icon.empty() && groupName(record.groupId).value_or("") != "itinerary") {
        executeBound(db_,
                     "UPDATE favourites SET iconName = ?1 WHERE categoryId = ?2 AND iconName != 'home' AND "
                     "itemServerId = 0;",
                     {record.icon, record.categoryId});
    }
    // A caller that stores many categories can pass false to avoid a rebuild per category. It then
    // has to call refreshVisibleCategories itself, or categoryRange goes on giving the old
    // distances.
    if (refresh) {
        refreshVisibleCategories();
    }
    return rc == SQLITE_OK;
}

// Both deletions share one transaction, because a category removed without its favourites would
// leave rows that point to a missing id. If either one fails, the function returns before the
// commit.
bool FavouritesDB::deleteCategory(int32_t categoryId) {
    SqlTransaction transaction(db_);
    if (executeBound(db_, "DELETE FROM favourites WHERE categoryId = ?1;", {categoryId}) != SQLITE_OK ||
        executeBound(db_, "DELETE FROM categories WHERE categoryId = ?1;", {categoryId}) != SQLITE_OK) {
        return false;
    }
    return transaction.commit() == SQLITE_OK;
}

// The three built-in categories are seeded with readOnly 'true' and so remain. Favourites are not
// touched; deleteAllFavourites and deleteFavouritesOfCategory remove those.
bool FavouritesDB::deleteUserCategories() {
    return executeBound(db_, "DELETE FROM categories WHERE readOnly <> 'true';") == SQLITE_OK;
}

// Names are unique within a group at most, hence the groupId. The comparison is with the stored
// name, so the built-in categories are found as Personal, Friends and Work, whatever title
// categoryName gives them. 0 means none.
int32_t FavouritesDB::categoryIdByName(std::string_view name, int32_t groupId) {
    return int32_t(queryBoundInt(db_, "SELECT categoryId FROM categories WHERE categoryName = ?1 AND groupId = ?2;",
                                 {name, groupId}, 0));
}

bool FavouritesDB::findCategoryByName(std::string_view name, int32_t groupId, int32_t& categoryId) {
    categoryId = categoryIdByName(name, groupId);
    return categoryId != 0;
}

// Server ids are looked up within one group, so the same number in another group is a different
// category.
bool FavouritesDB::categoryByServerId(int32_t groupId, int32_t serverId, int32_t& categoryId) {
    categoryId =
        int32_t(queryBoundInt(db_, "SELECT categoryId FROM categories WHERE groupId = ?1 AND categoryServerId = ?2;",
                              {groupId, serverId}, 0));
    return categoryId != 0;
}

bool FavouritesDB::categoryInGroup(int32_t groupId, int32_t categoryId) {
    SqlStatement statement(db_, "SELECT categoryId FROM categories WHERE categoryId = ?1 AND groupId = ?2;",
                           {categoryId, groupId});
    return statement.next();
}

// The row is read first even for the built-in ids, so a missing row gives nullopt there too;
// addFavourite relies on this to test whether a category exists. For ids 1 to 3 the title text
// then replaces the stored name.
std::optional<std::string> FavouritesDB::categoryName(int32_t categoryId) {
    std::string name;
    if (!queryBoundText(db_, "SELECT categoryName FROM categories WHERE categoryId = ?1;", {categoryId}, name)) {
        return std::nullopt;
    }
    static const int titles[] = {kTitlePersonal, kTitleFriends, kTitleWork};
    if (categoryId >= 1 && categoryId <= 3) {
        return titleText(titles[categoryId - 1]);
    }
    return name;
}

// nullopt means that there is no such category, while an empty string is a category without an
// icon. addFavourite treats both alike.
std::optional<std::string> FavouritesDB::categoryIcon(int32_t categoryId) {
    std::string icon;
    if (!queryBoundText(db_, "SELECT categoryIcon FROM categories WHERE categoryId = ?1;", {categoryId}, icon)) {
        return std::nullopt;
    }
    return icon;
}

int32_t FavouritesDB::categoryGroupId(int32_t categoryId) {
    return int32_t(queryBoundInt(db_, "SELECT groupId FROM categories WHERE categoryId = ?1;", {categoryId}, 0));
}

int32_t FavouritesDB::categoryResourceId(int32_t categoryId) {
    return categoryId == 0 ? 0
                           : int32_t(queryBoundInt(db_, "SELECT resourceID FROM categories WHERE categoryID = ?1;",
                                                   {categoryId}, 0));
}

std::vector<int32_t> FavouritesDB::categoryIds() {
    SqlStatement statement(db_, "SELECT categoryId FROM categories ORDER BY categoryId;");
    return idColumn(statement);
}

// The in-memory table is rebuilt at once, since categoryRange works from that table and not from
// the database.
bool FavouritesDB::setCategoryVisible(int32_t categoryId, bool visible) {
    const bool ok = executeBound(db_, "UPDATE categories SET visible = ?1 WHERE categoryId = ?2;",
                                 {boolText(visible), categoryId}) == SQLITE_OK;
    refreshVisibleCategories();
    return ok;
}

// A time of 0 means now.
bool FavouritesDB::stampCategoryChange(int32_t categoryId, uint32_t time) {
    return executeBound(db_, "UPDATE categories SET last_change = ?1 WHERE categoryId = ?2;",
                        {time != 0 ? int64_t(time) : now(), categoryId}) == SQLITE_OK;
}

uint32_t FavouritesDB::categoryLastChange(int32_t categoryId) {
    return uint32_t(queryBoundInt(db_, "SELECT last_change FROM categories WHERE categoryId = ?1;", {categoryId}, 0));
}

// True if the category's icon names an existing regular file in the data folder. On false, path
// and extension are empty.
bool FavouritesDB::categoryIconFile(int32_t categoryId, std::string& path, uint64_t& size, std::string& extension) {
    path.clear();
    size = 0;
    extension.clear();
    std::string icon;
    if (!queryBoundText(db_, "SELECT categoryIcon FROM categories WHERE categoryId = ?1;", {categoryId}, icon) ||
        icon.empty() || setup_.dataFolder.empty()) {
        return false;
    }
    // Icon names come from downloads: the file must lie inside the data folder.
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(setup_.dataFolder, error);
    // relative_path removes a leading root, as an absolute path on the right of / would replace
    // the data folder altogether. weakly_canonical then resolves links and .. parts, so the test
    // below sees the real location.
    const fs::path file = fs::weakly_canonical(fs::path(setup_.dataFolder) / fs::path(icon).relative_path(), error);
    // Compares whole path components. With the folder /data/app, the file /data/app2/a.png differs
    // at app2, though a plain text prefix test would accept it; ../a.png becomes /data/a.png and
    // differs as well.
    const bool inside = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end()).first == folder.end();
    if (error || !inside || !fs::is_regular_file(file, error)) {
        return false;
    }
    size = fs::file_size(file, error);
    if (error) {
        return false;
    }
    path = file.string();
    const size_t dot = path.find_last_of('.');
    extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    return true;
}

// The position in the array plus 1 is the category id, so the order has to match the seed rows in
// kSchema. Returns 0 for other names.
int32_t FavouritesDB::defaultCategoryId(std::string_view name) {
    static const char* const names[] = {"personal", "friends", "work"};
    for (int i = 0; i < 3; ++i) {
        if (foldedEquals(name, names[i])) {
            return i + 1;
        }
    }
    return 0;
}

// Gives the spelling stored in kSchema, which categoryIdByName needs for its exact match. Any
// other name comes back unchanged.
std::string FavouritesDB::defaultCategoryTitle(std::string_view name) {
    static const char* const titles[] = {"Personal", "Friends", "Work"};
    const int32_t id = defaultCategoryId(name);
    return id != 0 ? titles[id - 1] : std::string(name);
}

// ---------------------------------------------------------------------------
// Groups

int32_t FavouritesDB::groupIdByName(std::string_view name) {
    return int32_t(queryBoundInt(db_, "SELECT groupID FROM groups WHERE groupName = ?1;", {name}, 0));
}

std::optional<std::string> FavouritesDB::groupName(int32_t groupId) {
    std::string name;
    if (!queryBoundText(db_, "SELECT groupName FROM groups WHERE groupID = ?1;", {groupId}, name)) {
        return std::nullopt;
    }
    return name;
}

std::optional<std::string> FavouritesDB::groupIcon(int32_t groupId) {
    std::string icon;
    if (!queryBoundText(db_, "SELECT groupIcon FROM groups WHERE groupId = ?1;", {groupId}, icon)) {
        return std::nullopt;
    }
    return icon;
}

int32_t FavouritesDB::groupResourceId(int32_t groupId) {
    return int32_t(queryBoundInt(db_, "SELECT resourceID FROM groups WHERE groupID = ?1;", {groupId}, 0));
}

std::unique_ptr<GroupRecord> FavouritesDB::getGroup(int32_t groupId) {
    SqlStatement row(db_, "SELECT * FROM groups WHERE groupId = ?1;", {groupId});
    if (!row.next()) {
        return nullptr;
    }
    return std::make_unique<GroupRecord>(groupFromRow(row));
}

std::vector<GroupRecord> FavouritesDB::dynamicGroups() {
    std::vector<GroupRecord> list;
    SqlStatement row(db_, "SELECT * FROM groups WHERE dynamic = 'true';");
    while (row.next()) {
        list.push_back(groupFromRow(row));
    }
    return list;
}

// Groups are identified by name. For one already stored, just the timestamp is updated, so its
// icon and visibility survive a new download of the same group. The in-memory table is not rebuilt
// here; refreshVisibleGroups does that.
bool FavouritesDB::storeGroup(GroupRecord& record) {
    if (record.groupIcon.empty()) {
        record.groupIcon = "default";
    }
    std::lock_guard lock(db_.mutex());
    const int32_t existing = groupIdByName(record.groupName);
    if (existing == 0) {
        return executeBound(db_, "INSERT INTO groups VALUES (NULL, ?1, ?2, ?3, ?4, ?5, ?6, ?7);",
                            {record.groupName, record.resourceID, boolText(record.dynamic), record.groupIcon,
                             record.timestamp, record.groupServerId, boolText(record.visible)}) == SQLITE_OK;
    }
    return executeBound(db_, "UPDATE groups SET timestamp = ?1 WHERE groupID = ?2;", {record.timestamp, existing}) ==
           SQLITE_OK;
}

std::vector<int32_t> FavouritesDB::groupIds() {
    SqlStatement statement(db_, "SELECT groupId FROM groups;");
    return idColumn(statement);
}

bool FavouritesDB::setGroupVisible(int32_t groupId, bool visible) {
    const bool ok = executeBound(db_, "UPDATE groups SET visible = ?1 WHERE groupId = ?2;",
                                 {boolText(visible), groupId}) == SQLITE_OK;
    refreshVisibleGroups();
    return ok;
}

// Answers from memory, as of the last refreshVisibleGroups. nullopt means an unknown group, as
// distinct from a hidden one.
std::optional<bool> FavouritesDB::groupVisibility(int32_t groupId) const {
    std::lock_guard lock(tablesMutex_);
    for (const auto& [id, visible] : groups_) {
        if (id == groupId) {
            return visible;
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// In-memory tables

void FavouritesDB::refreshVisibleCategories() {
    // The distances depend on this setting, so the table has to be rebuilt when DistanceUnits
    // changes.
    const bool metric = getSettingString("DistanceUnits") == "kph";
    std::vector<CategoryRange> table;
    {
        SqlStatement row(db_, "SELECT categoryId, groupId, visible, minScale, maxScale FROM categories;");
        while (row.next()) {
            const int64_t id = row.integer(0);
            // The vector grows to the largest id, so this limit also bounds its size: a single row
            // with a huge id would otherwise demand a huge allocation.
            if (id < 0 || id > kMaxCategoryId) {
                continue;  // a row the table cannot index
            }
            // Rows may come in any order, so the table must only grow; resizing to a smaller id
            // would drop entries already filled. With ids 1, 2, 3 and 7 it has 8 slots, and 0, 4,
            // 5 and 6 keep default values.
            if (size_t(id) >= table.size()) {
                table.resize(size_t(id) + 1);
            }
            CategoryRange& entry = table[size_t(id)];
            entry.categoryId = int32_t(id);
            entry.groupId = int32_t(row.integer(1));
            // A hidden category has its ids filled in but keeps the default distances.
            if (row.text(2) == "true") {
                entry.minDistance = scaleLevelMetres(int(row.integer(3)), metric);
                entry.maxDistance = scaleLevelMetres(int(row.integer(4)), metric);
            }
        }
    }
    // The lock is taken once the table is complete, so readers wait for a move and not for the
    // database.
    std::lock_guard lock(tablesMutex_);
    categories_ = std::move(table);
}

void FavouritesDB::refreshVisibleGroups() {
    std::vector<std::pair<int32_t, bool>> table;
    {
        SqlStatement statement(db_, "SELECT groupId, visible FROM groups;");
        while (statement.next()) {
            table.emplace_back(int32_t(statement.integer(0)), statement.text(1) == "true");
        }
    }
    std::lock_guard lock(tablesMutex_);
    groups_ = std::move(table);
}

std::vector<FavouritesDB::CategoryRange> FavouritesDB::categoryRanges() const {
    // Returns a copy, because a refresh on another thread may replace the table as soon as the
    // lock is released.
    std::lock_guard lock(tablesMutex_);
    return categories_;
}

FavouritesDB::CategoryRange FavouritesDB::categoryRange(int32_t categoryId) const {
    std::lock_guard lock(tablesMutex_);
    // The index check also covers an empty table. An id outside it gets a default entry, the same
    // as a gap in the table.
    if (categoryId < 0 || size_t(categoryId) >= categories_.size()) {
        return {};
    }
    return categories_[size_t(categoryId)];
}

// ---------------------------------------------------------------------------
// Community bookkeeping

std::vector<uint32_t> FavouritesDB::communityCategoryIds() {
    // In communities_items_info, type 1 is a category and type 2 a favourite, as the two register
    // functions below show. Rows with id 0 are left out, since 0 means no server id.
    std::vector<uint32_t> ids;
    SqlStatement statement(db_, "SELECT id FROM communities_items_info WHERE type = 1;");
    while (statement.next()) {
        if (statement.integer(0) != 0) {
            ids.push_back(uint32_t(statement.integer(0)));
        }
    }
    return ids;
}

bool FavouritesDB::communityLocalId(uint32_t serverId, int32_t& localId) {
    localId = int32_t(queryBoundInt(db_, "SELECT local_id FROM communities_items_info WHERE type = 1 AND id = ?1;",
                                    {int64_t(serverId)}, 0));
    return localId != 0;
}

// The return value says that exactly one row has this server id, and found that it also has a
// local id. One row with local_id 0 gives true with found false; two rows give false for both.
// localId is meaningful just when found is true.
bool FavouritesDB::communityLocalIdByServerId(uint32_t serverId, bool& found, int32_t& localId) {
    found = false;
    localId = 0;
    SqlStatement row(db_, "SELECT local_id FROM communities_items_info WHERE type = 1 AND id = ?1;",
                     {int64_t(serverId)});
    int rows = 0;
    while (row.next()) {
        localId = int32_t(row.integer(0));
        ++rows;
    }
    found = rows == 1 && localId != 0;
    return rows == 1;
}

// The return value tells whether the query worked, and equal holds the answer. An unknown item
// gives true with equal false, so a caller that sees this can go on to fetch the item.
bool FavouritesDB::isCommunityItemCurrent(uint32_t serverId, uint32_t lastUpdate, bool& equal) {
    SqlStatement row(db_, "SELECT last_update FROM communities_items_info WHERE type = 1 AND id = ?1;",
                     {int64_t(serverId)});
    equal = false;
    if (!row.next()) {
        return row.status() == SQLITE_OK;
    }
    equal = uint32_t(row.integer(0)) == lastUpdate;
    return true;
}

// The date is in UTC, for example 1970-01-02 for 86400. The condition last_update <> 0 keeps an
// item without a date from showing as 1970-01-01.
std::string FavouritesDB::communityUpdateDate(int32_t localId) {
    std::string date;
    queryBoundText(db_,
                   "SELECT strftime('%Y-%m-%d', last_update, 'unixepoch') FROM communities_items_info WHERE type = 1 "
                   "AND local_id = ?1 AND last_update <> 0;",
                   {localId}, date);
    return date;
}

bool FavouritesDB::communityPublisher(int32_t localId, uint32_t& publisherId, std::string& publisherName) {
    SqlStatement row(
        db_, "SELECT publisher_id, publisher_name FROM communities_items_info WHERE type = 1 AND local_id = ?1;",
        {localId});
    publisherId = 0;
    publisherName.clear();
    if (row.next()) {
        publisherId = uint32_t(row.integer(0));
        publisherName = row.text(1);
    }
    return publisherId != 0;
}

// The reverse of communityLocalId, and for either type. 0 in serverId means that the item is not
// registered.
bool FavouritesDB::communityServerId(int type, int32_t localId, uint32_t& serverId) {
    serverId = uint32_t(queryBoundInt(db_, "SELECT id FROM communities_items_info WHERE type = ?1 AND local_id = ?2;",
                                      {type, localId}, 0));
    return serverId != 0;
}

// Items are identified by type and server id. An existing row gets new publisher, rating and date
// values but keeps its local_id. The local category or favourite must already be stored, since its
// last_change is written at the end.
bool FavouritesDB::upsertCommunityItem(int type, int32_t localId, uint32_t serverId, uint32_t publisherId,
                                       std::string_view publisherName, float rating, bool collaborative,
                                       uint32_t lastUpdate, uint32_t expireDate) {
    std::lock_guard lock(db_.mutex());
    if (!db_.tableExists("communities_items_info")) {
        return false;
    }
    // The fallback of -1 separates a failed count from a count of 0, which would lead to an
    // insert.
    const int64_t rows = queryBoundInt(db_, "SELECT count(1) FROM communities_items_info WHERE type = ?1 AND id = ?2;",
                                       {type, int64_t(serverId)}, -1);
    if (rows < 0) {
        return false;
    }
    // A registered category moves to the group named community, whichever group it was saved in.
    if (type == 1) {
        executeBound(db_, "UPDATE categories SET groupId = ?1 WHERE categoryId = ?2;",
                     {groupIdByName("community"), localId});
    }
    // This table marks the flag with t or f, unlike the true and false of boolText.
    const char* flag = collaborative ? "t" : "f";
    int rc = rows == 0 ? executeBound(db_,
                                      "INSERT INTO communities_items_info (id, local_id, type, publisher_id, "
                                      "publisher_name, rating, collaborative, last_update, expire_date) VALUES (?1, "
                                      "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9);",
                                      {int64_t(serverId), localId, type, int64_t(publisherId), publisherName,
                                       double(rating), flag, int64_t(lastUpdate), int64_t(expireDate)})
                       : executeBound(db_,
                                      "UPDATE communities_items_info SET publisher_id = ?1, publisher_name = ?2, "
                                      "rating = ?3, collaborative = ?4, last_update = ?5, expire_date = ?6 WHERE id = "
                                      "?7 AND type = ?8;",
                                      {int64_t(publisherId), publisherName, double(rating), flag, int64_t(lastUpdate),
                                       int64_t(expireDate), int64_t(serverId), type});
    if (rc != SQLITE_OK) {
        return false;
    }
    // last_change takes the server's time and replaces the local time that addFavourite or
    // saveCategory wrote, so registering has to follow saving. A type other than 1 is handled as a
    // favourite.
    const char* stamp = type == 1 ? "UPDATE categories SET last_change = ?1 WHERE categoryId = ?2;"
                                  : "UPDATE favourites SET last_change = ?1 WHERE favouriteId = ?2;";
    return executeBound(db_, stamp, {int64_t(lastUpdate), localId}) == SQLITE_OK;
}

// categoryId must be the local row id, which saveCategory puts into the record. A category without
// a server id is refused, as there is no key to register it under.
bool FavouritesDB::registerCommunityCategory(const CategoryRecord& record) {
    if (record.categoryServerId == 0) {
        return false;
    }
    return upsertCommunityItem(1, record.categoryId, uint32_t(record.categoryServerId), record.publisherId,
                               record.publisherName, record.rating, record.collaborative, record.lastUpdate,
                               record.expireDate);
}

bool FavouritesDB::registerCommunityFavourite(const FavouriteRecord& record) {
    if (record.itemServerId == 0) {
        return false;
    }
    // For favourites, the publisher name, rating and expiry date are stored as empty or 0,
    // whatever the record says.
    return upsertCommunityItem(2, record.favouriteId, uint32_t(record.itemServerId), record.publisherId, "", 0,
                               record.collaborative, record.lastUpdate, 0);
}

}  // namespace korvel
