/*
 * Keeps a bounded list of recent destinations in the SQLite table "recents" and reads it back by
 * map, area or type. A new destination passes through add(), which folds related street, crossing,
 * postal and state rows together, then refreshes a matching row, overwrites the oldest one when
 * the table is full, or inserts. Rows refer to their map by country code, lower-cased base file
 * name and release date in seconds, so the queries bring paths and date texts into that same form
 * before comparing. Text and numbers reach the SQL as bound parameters, so the order of the values
 * has to follow the order of the question marks.
 */
#include "search/RecentsDB.h"

#include "mapdata/MapFile.h"

#include "storage/DBManager.h"
#include "storage/DatabaseClock.h"

namespace korvel {

namespace {

// SQLite gives VARCHAR columns text affinity, so type and map_rel_date are kept as text although
// numbers are bound to them. A bound number compared with such a column is converted to text
// first, which is why type = ? works with an integer. The lengths in brackets are not enforced.
constexpr const char* kCreateTable =
    "CREATE TABLE recents (map_name VARCHAR(15), map_rel_date VARCHAR(10), country_code INT, area_id INT, "
    "settlement_id INT, x INT, y INT, id INT, type VARCHAR(10), icon VARCHAR(20), text VARCHAR(50), date int, "
    "house_number INT, state_code INT);";

// readRow() fetches these by position, so a column added, removed or moved here needs the same
// change there. state_code is not among them, so loaded destinations keep kNoState.
constexpr const char* kColumns =
    "lower(map_name),map_rel_date,x,y,text,type,id,country_code,area_id,settlement_id,icon,date,house_number";

// The stored text of a destination: coordinates are shown by their
// position, so their rows carry the empty text.
std::string storedText(const RecentDestination& item) {
    // The same rule serves the lookup, the refresh and the write in add(), so a coordinate picked
    // twice under different labels still matches its one row.
    return item.type == kRecentCoordinates ? std::string() : item.text;
}

// Reads one row of kColumns; NULL cells leave the field as it is.
RecentDestination readRow(const SqlStatement& row) {
    RecentDestination d;
    // One lambda fills fields of several integer types: the cast narrows the database integer to
    // the type of the field passed in.
    auto number = [&](int column, auto& field) {
        if (!row.isNull(column)) field = static_cast<std::remove_reference_t<decltype(field)>>(row.integer(column));
    };
    auto text = [&](int column, std::string& field) {
        if (!row.isNull(column)) field = row.text(column);
    };
    // The numbers are zero-based positions in kColumns, from 0 for lower(map_name) to 12 for
    // house_number.
    text(0, d.mapName);
    number(1, d.mapReleaseDate);
    number(2, d.x);
    number(3, d.y);
    text(4, d.text);
    number(5, d.type);
    number(6, d.id);
    number(7, d.countryCode);
    number(8, d.areaId);
    number(9, d.settlementId);
    text(10, d.icon);
    number(11, d.date);
    number(12, d.houseNumber);
    return d;
}

}  // namespace

// Both separators count, so "maps/eu.map" and "maps\\eu.map" give "eu.map". A name without a
// separator comes back whole, and a path ending in one gives an empty string.
std::string baseFileName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::pair<std::string, std::string> recentIcon(const RecentDestination& d) {
    if (!d.icon.empty()) {
        switch (d.type) {
            case kRecentPoi:
                return {d.icon, "pois"};
            case kRecentFavourite:
            case kRecentDynamicPoint:
                return {d.icon, "favorites"};
            default:
                return {};
        }
    }
    // Reached only when no icon is stored. A dynamic point has no case of its own here, so without
    // an icon it shows "unknown", as does an unset type.
    switch (d.type) {
        case kRecentPoi:
            return {"pawn_view", ""};
        case kRecentFavourite:
            return {"heart_new", ""};
        case kRecentTown:
        case kRecentStreet:
            return {"signpost", ""};
        case kRecentCoordinates:
            return {"compass", ""};
        case kRecentPostalCode:
        case kRecentPostalStreet:
            return {"postcode", ""};
        case kRecentCrossing:
            return {"crossing", ""};
        case kRecentStreetByCrossing:
        case kRecentState:
            return {};
        default:
            return {"unknown", ""};
    }
}

// The table is made only when it is absent, so existing rows survive a restart. A null or closed
// database is accepted and simply skips this step.
RecentsDB::RecentsDB(DBManager* database, Options options) : db_(database), options_(std::move(options)) {
    if (db_ != nullptr && db_->isOpen() && !db_->tableExists("recents")) {
        db_->directQuery(kCreateTable);
    }
}

// A clock given in the options takes precedence over the database's clock. Without either the
// result is 0, which would rank a row as the oldest.
int64_t RecentsDB::now() {
    if (options_.now) return options_.now();
    int64_t seconds = 0;
    if (db_ != nullptr) DatabaseClock(*db_).nowSeconds(seconds);
    return seconds;
}

// Turns the header's date text into the number held in map_rel_date. An empty text or a closed
// database gives 0. Queries pass their release text through here, so a destination's
// mapReleaseDate must come from the same conversion, as setMap() does it, or its row will not be
// found again.
int32_t RecentsDB::releaseSeconds(const std::string& releaseDateText) {
    int64_t seconds = 0;
    if (db_ != nullptr && db_->isOpen() && !releaseDateText.empty()) {
        DatabaseClock(*db_).timestampToSeconds(releaseDateText, seconds);
    }
    return static_cast<int32_t>(seconds);
}

// The full path is kept in the record; add() cuts it down to the file name when it stores the row.
void RecentsDB::setMap(RecentDestination& destination, const MapFile& map) {
    destination.mapName = map.path();
    destination.mapReleaseDate = releaseSeconds(map.releaseText());
}

bool RecentsDB::tableExists() {
    return db_ != nullptr && db_->tableExists("recents");
}

void RecentsDB::clear() {
    if (db_ != nullptr) db_->directQuery("DELETE FROM recents WHERE 1 = 1;");
}

// out is set to -1 before anything else, so it holds a defined value even without a database.
// add() takes a nonzero return as failure and passes it on.
int RecentsDB::countAll(int& out) {
    out = -1;
    if (db_ == nullptr) return -1;
    return db_->count("recents", nullptr, out);
}

// Looks for the same place by its ids and text, without regard to its position. The column needs
// no lower() of its own because rows are written with lower(?). A query that yields no row counts
// as "not contained".
bool RecentsDB::containsAddress(int32_t type, const std::string& text, uint32_t area, uint32_t settlement, uint32_t id,
                                const std::string& mapName) {
    if (db_ == nullptr) return false;
    SqlStatement q(*db_,
                   "SELECT count(1) FROM recents WHERE type=? AND id=? AND area_id=? AND settlement_id=? AND text=? "
                   "AND map_name=lower(?);");
    q.bind({type, id, area, settlement, text, mapName});
    return q.next() && q.integer(0) > 0;
}

// Looks for the same place by position and text; add() uses the answer to choose between
// refreshing a row and writing one.
bool RecentsDB::containsPoint(int32_t type, int32_t x, int32_t y, const std::string& text, const std::string& mapName) {
    if (db_ == nullptr) return false;
    SqlStatement q(*db_, "SELECT count(1) FROM recents WHERE type=? AND x=? AND y=? AND text=? AND map_name=lower(?);");
    q.bind({type, x, y, text, mapName});
    return q.next() && q.integer(0) > 0;
}

void RecentsDB::removeById(uint32_t id, int32_t type) {
    if (db_ == nullptr) return;
    executeBound(*db_, "DELETE FROM recents WHERE id = ? AND type = ?;", {id, type});
}

void RecentsDB::removeStates(uint32_t countryCode) {
    if (db_ == nullptr) return;
    executeBound(*db_, "DELETE FROM recents WHERE country_code = ? AND type = ?;",
                 {countryCode, static_cast<int>(kRecentState)});
}

// Brings a known destination up to date without adding a row. An item without an icon leaves the
// stored icon alone, unlike writeRow(), which would set it to NULL. db_ is used unchecked here,
// since add() has tested it before the call.
int RecentsDB::refresh(const RecentDestination& item, const std::string& map, int64_t date) {
    const bool withIcon = !item.icon.empty();
    SqlStatement u(*db_, withIcon ? "UPDATE recents SET date=?, icon=? WHERE type=? AND country_code=? AND id=? AND "
                                    "settlement_id=? AND area_id=? AND x=? AND y=? AND text=? AND map_name=lower(?);"
                                  : "UPDATE recents SET date=? WHERE type=? AND country_code=? AND id=? AND "
                                    "settlement_id=? AND area_id=? AND x=? AND y=? AND text=? AND map_name=lower(?);");
    // The values for SET come first: the date, then the icon if the longer statement was chosen.
    // The nine values for WHERE follow in the same order in both statements.
    std::vector<SqlValue> values{date};
    if (withIcon) values.emplace_back(item.icon);
    for (SqlValue v : std::vector<SqlValue>{int64_t{item.type}, int64_t{item.countryCode}, int64_t{item.id},
                                            int64_t{item.settlementId}, int64_t{item.areaId}, int64_t{item.x},
                                            int64_t{item.y}, storedText(item), map}) {
        values.push_back(std::move(v));
    }
    u.bind(values);
    return u.execute();
}

// Writes every column of a destination; the statement lists them as
// type, country_code, id, settlement_id, area_id, x, y, text, date, icon,
// map_name, map_rel_date, house_number, state_code. A destination without
// an icon stores NULL, also over an older row's icon.
int RecentsDB::writeRow(const std::string& sql, const RecentDestination& item, const std::string& map, int64_t date) {
    SqlStatement s(*db_, sql);
    // This list fills parameters 1 to 9, and the rest are bound by their one-based index from 10
    // on. The icon is bound apart because it may have to be NULL. A statement passed in must keep
    // this order and wrap the map name in lower(?).
    s.bind(
        {item.type, item.countryCode, item.id, item.settlementId, item.areaId, item.x, item.y, storedText(item), date});
    if (item.icon.empty()) {
        s.bind(10, nullptr);
    } else {
        s.bind(10, item.icon);
    }
    s.bind(11, map);
    s.bind(12, int64_t{item.mapReleaseDate});
    s.bind(13, int64_t{item.houseNumber});
    s.bind(14, int64_t{item.stateCode});
    return s.execute();
}

// The steps depend on their order: skip unwanted groups, merge with related rows, then count,
// refresh, replace or insert. Returns -1 without an open database and 0 when the item is
// deliberately not recorded.
int RecentsDB::add(const RecentDestination& item) {
    if (db_ == nullptr || !db_->isOpen()) return -1;
    const std::string map = baseFileName(item.mapName);
    const std::string text = storedText(item);
    const int64_t date = now();

    // Places in the weather and traffic groups are not kept as destinations. The group ids are
    // looked up by name on each call, and a name without an id is ignored.
    if (options_.groupIdByName) {
        for (const char* skipped : {"weather", "traffic"}) {
            const std::optional<uint32_t> group = options_.groupIdByName(skipped);
            if (group && *group == item.groupId) return 0;
        }
    }
    // The street is already known through a crossing, so that row is changed from type 9 to type 3
    // with a new date instead of a second row being added. loadAll() leaves out type 9, so the
    // change also makes the row appear in its list.
    if (item.type == kRecentStreet &&
        containsAddress(kRecentStreetByCrossing, text, item.areaId, item.settlementId, item.id, map)) {
        return executeBound(*db_,
                            "UPDATE recents SET type=?, date=? WHERE type=? AND x=? AND y=? AND text=? AND "
                            "map_name = lower(?);",
                            {static_cast<int>(kRecentStreet), date, static_cast<int>(kRecentStreetByCrossing), item.x,
                             item.y, text, map});
    }
    // The opposite case: the plain street row already covers this place, so nothing is written and
    // its date stays as it was.
    if (item.type == kRecentStreetByCrossing &&
        containsAddress(kRecentStreet, text, item.areaId, item.settlementId, item.id, map)) {
        return 0;
    }
    // Related types share one entry per id, so the older rows go before the new one is written.
    // This must precede the count below: if a full table loses one row here, the count is kMaxRows
    // - 1 and the item is inserted without overwriting the oldest destination.
    if (item.type == kRecentStreet || item.type == kRecentCrossing) {
        for (int type : {kRecentStreet, kRecentCrossing, kRecentStreetByCrossing}) removeById(item.id, type);
    } else if (item.type == kRecentPostalCode || item.type == kRecentPostalStreet) {
        for (int type : {kRecentPostalCode, kRecentPostalStreet}) removeById(item.id, type);
    } else if (item.type == kRecentState) {
        // One state row is kept per country, which is what lets stateCodes() read a single value.
        removeStates(item.countryCode);
    }

    int rows = 0;
    if (const int rc = countAll(rows); rc != 0) return rc;
    if (rows < 0) return 0;
    // Tested before the size limit, so choosing a known destination again in a full table does not
    // cost the oldest row its place.
    if (containsPoint(item.type, item.x, item.y, text, map)) return refresh(item, map, date);
    if (rows >= kMaxRows) {
        // The oldest row, and only that one (the lowest rowid among equal
        // dates), takes the new destination.
        return writeRow(
            "UPDATE recents SET type=?, country_code=?, id=?, settlement_id=?, area_id=?, x=?, y=?, text=?, date=?, "
            "icon=?, map_name=lower(?), map_rel_date=?, house_number=?, state_code=? WHERE rowid = (SELECT rowid "
            "FROM recents ORDER BY date ASC, rowid ASC LIMIT 1);",
            item, map, date);
    }
    return writeRow(
        "INSERT INTO recents (type,country_code,id,settlement_id,area_id,x,y,text,date,icon,map_name,map_rel_date,"
        "house_number,state_code) VALUES(?,?,?,?,?,?,?,?,?,?,lower(?),?,?,?);",
        item, map, date);
}

// Builds the filter for a set of maps and appends three values per map to params. The caller must
// already have added the values for earlier question marks and add later ones afterwards. Two maps
// give " ((...) OR (...))"; the outer brackets keep the OR from escaping the AND before it. No
// maps give an empty string, and the caller decides what that means.
std::string RecentsDB::mapsCondition(const std::vector<RecentMap>& maps, std::vector<SqlValue>& params) {
    std::string sql;
    for (const RecentMap& m : maps) {
        sql += sql.empty() ? " ((" : " OR (";
        sql += "country_code = ? AND map_name=lower(?) AND map_rel_date = ?)";
        params.emplace_back(int64_t{m.countryCode});
        params.emplace_back(baseFileName(m.path));
        params.emplace_back(int64_t{releaseSeconds(m.releaseDateText)});
    }
    if (!sql.empty()) sql += ")";
    return sql;
}

std::vector<RecentDestination> RecentsDB::select(const std::string& sql, const std::vector<SqlValue>& params,
                                                 bool skipStreetByCrossing) {
    std::vector<RecentDestination> out;
    if (db_ == nullptr) return out;
    SqlStatement q(*db_, sql);
    q.bind(params);
    while (q.next()) {
        RecentDestination d = readRow(q);
        // Dropped after reading rather than in the SQL, so the same query runner can serve callers
        // that want these rows.
        if (skipStreetByCrossing && d.type == kRecentStreetByCrossing) continue;
        out.push_back(std::move(d));
    }
    return out;
}

// An empty map list means no map filter, so rows of every map are returned, newest first. State
// rows are excluded by the first parameter.
std::vector<RecentDestination> RecentsDB::loadAll(const std::vector<RecentMap>& maps) {
    std::vector<SqlValue> params{int64_t{kRecentState}};
    const std::string condition = mapsCondition(maps, params);
    std::string sql = std::string("SELECT ") + kColumns + " FROM recents WHERE type != ?";
    if (!condition.empty()) sql += " and" + condition;
    sql += " ORDER BY date DESC;";
    return select(sql, params, true);
}

// Lists the newest rows of one map and release, at most kMapLimit. With an area only streets are
// taken, including those reached through a crossing, which loadAll() would leave out. The limit is
// the last question mark, so its value is added after the optional area values.
std::vector<RecentDestination> RecentsDB::loadForMap(uint32_t countryCode, const std::string& mapPath,
                                                     const std::string& releaseDateText, std::optional<uint32_t> area) {
    std::vector<SqlValue> params{int64_t{countryCode}, baseFileName(mapPath), int64_t{releaseSeconds(releaseDateText)}};
    std::string sql = std::string("select ") + kColumns +
                      " from recents WHERE country_code = ? and map_name = lower(?) and map_rel_date = ?";
    if (area) {
        sql += " AND ((type = ? OR type = ?) and area_id = ?)";
        params.emplace_back(int64_t{kRecentStreet});
        params.emplace_back(int64_t{kRecentStreetByCrossing});
        params.emplace_back(int64_t{*area});
    }
    sql += " ORDER BY date DESC LIMIT ?;";
    params.emplace_back(int64_t{kMapLimit});
    return select(sql, params, false);
}

std::vector<RecentDestination> RecentsDB::streetsInArea(uint32_t area, uint32_t countryCode, const std::string& mapPath,
                                                        const std::string& releaseDateText) {
    return loadForMap(countryCode, mapPath, releaseDateText, area);
}

// Unlike loadAll(), an empty map list gives an empty result here. The parameters are six types,
// three values per map and the limit, so two maps make 6 + 6 + 1 = 13.
std::vector<RecentSettlement> RecentsDB::settlementsByType(const std::vector<RecentMap>& maps, int limit) {
    std::vector<RecentSettlement> out;
    std::vector<SqlValue> params;
    for (int type :
         {kRecentStreet, kRecentTown, kRecentPoi, kRecentDynamicPoint, kRecentCrossing, kRecentStreetByCrossing}) {
        params.emplace_back(int64_t{type});
    }
    const std::string condition = mapsCondition(maps, params);
    if (condition.empty() || db_ == nullptr) return out;
    params.emplace_back(int64_t{limit});
    SqlStatement q(*db_,
                   "select DISTINCT settlement_id, area_id, country_code FROM recents WHERE (type = ? OR type = ? OR "
                   "type=? OR type = ? OR type = ? OR type = ?)  AND " +
                       condition + " ORDER BY date DESC LIMIT ?;");
    q.bind(params);
    while (q.next()) {
        out.push_back({static_cast<uint32_t>(q.integer(0)), static_cast<uint32_t>(q.integer(1)),
                       static_cast<uint16_t>(q.integer(2))});
    }
    return out;
}

// Returns one number, from the first row found, and 0 when no row matches. If a street was used
// with several house numbers, the query sets no order among them.
int32_t RecentsDB::houseNumbers(uint32_t countryCode, const std::string& mapFileName,
                                const std::string& releaseDateText, uint32_t streetId) {
    if (db_ == nullptr) return 0;
    SqlStatement q(*db_,
                   "select DISTINCT house_number FROM recents WHERE (type = ? OR type = ? OR type=?) and id=? and "
                   "country_code = ? and map_name = lower(?) and map_rel_date = ?;");
    q.bind({static_cast<int>(kRecentStreet), static_cast<int>(kRecentPostalStreet),
            static_cast<int>(kRecentStreetByCrossing), streetId, countryCode, baseFileName(mapFileName),
            releaseSeconds(releaseDateText)});
    return q.next() ? static_cast<int32_t>(q.integer(0)) : 0;
}

// A missing row and a NULL cell both give kNoState, so a caller cannot tell them apart.
uint16_t RecentsDB::stateCodes(uint32_t countryCode, const std::string& mapFileName,
                               const std::string& releaseDateText) {
    if (db_ == nullptr) return kNoState;
    SqlStatement q(*db_,
                   "select DISTINCT state_code FROM recents WHERE type = ? and country_code = ? and map_name = "
                   "lower(?) and map_rel_date = ?;");
    q.bind({static_cast<int>(kRecentState), countryCode, baseFileName(mapFileName), releaseSeconds(releaseDateText)});
    return q.next() && !q.isNull(0) ? static_cast<uint16_t>(q.integer(0)) : kNoState;
}

// Both coordinates start at 0x7fffffff, and a NULL cell leaves its coordinate there even though
// the result is true. In an empty table MAX(date) is NULL, which equals nothing, so no row comes
// back and the result is false.
bool RecentsDB::lastPosition(int32_t& x, int32_t& y) {
    x = y = 0x7fffffff;
    if (db_ == nullptr) return false;
    SqlStatement q(*db_, "SELECT x,y FROM recents WHERE date = ( SELECT MAX(date) FROM recents LIMIT 1 ) LIMIT 1;");
    if (!q.next()) return false;
    if (!q.isNull(0)) x = static_cast<int32_t>(q.integer(0));
    if (!q.isNull(1)) y = static_cast<int32_t>(q.integer(1));
    return true;
}

// Works in two steps: first rows of an installed map that belong to another release of it, then
// rows whose map name is not among the visible maps.
void RecentsDB::purgeOtherMaps(const std::vector<InstalledMap>& maps) {
    if (db_ == nullptr) return;
    std::vector<SqlValue> keep;
    std::string sql;
    for (const InstalledMap& m : maps) {
        if (m.hidden) continue;
        const std::string name = baseFileName(m.path);
        const int32_t release = releaseSeconds(m.releaseDateText);
        for (uint16_t country : m.countryCodes) {
            // A country code of 0 ends the list, so codes after it are not looked at.
            if (country == 0) break;
            executeBound(*db_,
                         "DELETE FROM recents WHERE ( country_code = ? AND map_rel_date <> ? AND "
                         "map_name=lower(?) );",
                         {int64_t{country}, release, name});
        }
        // The names are joined with AND, so a row goes only if it differs from all of them. For
        // two maps the condition is map_name!=lower(?) AND map_name!=lower(?); with OR, a row of
        // either map would differ from the other and be deleted.
        sql += keep.empty() ? "DELETE FROM recents WHERE ( map_name!=lower(?) " : "AND map_name!=lower(?) ";
        keep.emplace_back(name);
    }
    // Without a visible map no statement has been started, and the rows stay as they are.
    if (keep.empty()) return;
    SqlStatement purge(*db_, sql + " );");
    purge.bind(keep);
    purge.execute();
}

}  // namespace korvel
