/*
 * Keeps the visibility and last use of POI groups and categories in two database tables and works
 * on a copy of them in memory. The constructor creates or updates the database tables, and load
 * then fills the copy, which the queries and setters use. A new last use starts a timer that
 * writes the marked entries back, while flush writes them without waiting. Requests for favourites
 * are passed to the favourites source and touch neither the database nor the copy.
 */
#include "search/PoiVisibilityStore.h"

#include "datafile/PoiIconTable.h"
#include "mapdata/PoiVisibility.h"
#include "search/PoiFavouritesSource.h"
#include "storage/DBManager.h"
#include "storage/SqlStatement.h"

#include <cstdlib>
#include <mutex>

namespace korvel {

namespace {

// Several statements below spell the table names out, so a rename has to change them too.
// PoiVisibility::kGroups and kCategories are something else: the sizes of the tables in memory.
constexpr const char* kGroups = "poi_group_visibility";
constexpr const char* kCategories = "poi_category_visibility";

// The default ranks of the POI screens' orders before any real use.
struct DefaultRank {
    const char* table;
    const char* column;
    int id;
    int rank;
};
// The ranks are stored in last_use_date, the column that also takes the real last use, so group 0
// with rank 3 looks more recently used than group 4 with rank 2. Ids not named here start with 0.
constexpr DefaultRank kDefaultRanks[] = {
    {kGroups, "group_id", 0, 3},         {kGroups, "group_id", 4, 2},         {kGroups, "group_id", 11, 1},
    {kCategories, "category_id", 92, 7}, {kCategories, "category_id", 91, 6}, {kCategories, "category_id", 112, 5},
    {kCategories, "category_id", 27, 4}, {kCategories, "category_id", 39, 3}, {kCategories, "category_id", 139, 2},
    {kCategories, "category_id", 1, 1},
};

// A last-use cell as a number; NULL or a text that is not one reads 0.
uint32_t lastUseOf(const SqlStatement& row, int column) {
    if (row.isNull(column)) return 0;
    const std::string text = row.text(column);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol leaves end at the start of the text when it finds no number. A text such as "12abc"
    // still reads 12.
    return end == text.c_str() ? 0 : static_cast<uint32_t>(value);
}

// Most callers write nothing when this is false; addMissingIds goes on without a transaction.
bool begin(DBManager& db) {
    return db.directQuery("BEGIN TRANSACTION;") == 0;
}

bool favouriteCategoryShown(const FavouriteCategoryVisibility& c) {
    return c.minScale != 0 && c.maxScale != 0;
}

}  // namespace

PoiVisibilityStore::PoiVisibilityStore(DBManager* database, uint32_t maxGroupId, uint32_t maxCategoryId,
                                       Services services)
    : db_(database), maxGroupId_(maxGroupId), maxCategoryId_(maxCategoryId), services_(services) {
    // Without an open database the object still answers from memory, but the loads and saves do
    // nothing.
    if (db_ == nullptr || !db_->isOpen()) return;
    // A start cut short before the tables were made leaves a database
    // without them: they are made now, not reported as damage.
    if (db_->existed() == 0 || !tablesExist(db_)) {
        createTables();
    } else if ((db_->upgradeFlags() & 2) != 0) {
        // Only the ranks of the listed ids are rewritten; visibility and the last use of the other
        // ids stay as stored.
        setDefaultOrder();
    }
}

// Nothing is saved here: pending changes are kept only if flush was called before.
PoiVisibilityStore::~PoiVisibilityStore() = default;

// The methods that copy between database and memory need both sides and check this first. Those
// that work on the database alone check only db_.
bool PoiVisibilityStore::ready() const {
    return db_ != nullptr && db_->isOpen() && services_.tables != nullptr;
}

bool PoiVisibilityStore::tablesExist(DBManager* database) {
    return database != nullptr && database->tableExists(kGroups) && database->tableExists(kCategories);
}

void PoiVisibilityStore::createTables() {
    if (db_ == nullptr) return;
    // Both tables with their rows and order, or nothing: a kill in between
    // must not leave one table without the other or a table without rows.
    std::lock_guard lock(db_->mutex());
    if (!begin(*db_)) return;
    // A single table left over from an earlier start is dropped first, as CREATE TABLE would fail
    // on it. The chain stops at the first failure, and the rollback then also undoes the drops.
    const bool made =
        db_->directQuery("DROP TABLE IF EXISTS poi_group_visibility;") == 0 &&
        db_->directQuery("DROP TABLE IF EXISTS poi_category_visibility;") == 0 &&
        db_->directQuery("CREATE TABLE poi_group_visibility (group_id INT, visible VARCHAR(6), last_use_date INT)") ==
            0 &&
        db_->directQuery(
            "CREATE TABLE poi_category_visibility (category_id INT, visible VARCHAR(6), last_use_date INT)") == 0;
    if (!made) {
        db_->directQuery("ROLLBACK;");
        return;
    }
    SqlStatement group(*db_, "INSERT INTO poi_group_visibility (group_id, visible, last_use_date) VALUES (?,?, 0);");
    // The maximum is itself a valid id: with 11 as the highest group, twelve rows are written.
    for (uint32_t id = 0; id <= maxGroupId_; ++id) {
        group.reset();
        group.bind({id, id == kHiddenByDefaultGroup ? "false" : "true"});
        group.execute();
    }
    // The table was just made and is empty, so this fills it from id 0. It runs inside the
    // transaction opened above.
    insertFrom(kCategories, "category_id", maxCategoryId_);
    // The ranks are set by UPDATE, which needs the rows to exist, so this has to follow both
    // inserts.
    rankDefaults();
    // A failed commit can leave the transaction open, which would block the next BEGIN; the
    // rollback closes it.
    if (db_->directQuery("COMMIT;") != 0) {
        db_->directQuery("ROLLBACK;");
    }
}

void PoiVisibilityStore::setDefaultOrder() {
    if (db_ == nullptr || !begin(*db_)) return;
    rankDefaults();
    db_->directQuery("COMMIT;");
}

// Opens no transaction of its own, as both callers already have one. Table and column names cannot
// be bound as parameters, so they are joined into the text from the constants above.
void PoiVisibilityStore::rankDefaults() {
    for (const DefaultRank& r : kDefaultRanks) {
        executeBound(*db_, std::string("UPDATE ") + r.table + " SET last_use_date = ? WHERE " + r.column + " = ?;",
                     {r.rank, r.id});
    }
}

// Adds rows above the highest stored id, shown and with last use 0. With a maximum of 5 and last 8
// it adds 6, 7 and 8; with a maximum of 8 or more it adds nothing. A gap below the maximum is not
// noticed.
void PoiVisibilityStore::insertFrom(const char* table, const char* column, uint32_t last) {
    SqlStatement max(*db_, std::string("SELECT MAX(") + column + ") FROM " + table + ";");
    // MAX over an empty table still gives one row holding NULL, so no row at all means that the
    // query failed.
    if (!max.next()) return;
    // An empty table starts at id 0, a filled one after its maximum.
    int64_t id = max.isNull(0) ? 0 : max.integer(0) + 1;
    SqlStatement insert(
        *db_, std::string("INSERT INTO ") + table + " (" + column + ", visible, last_use_date) VALUES (?,'true', 0);");
    for (; id <= static_cast<int64_t>(last); ++id) {
        insert.reset();
        insert.bind({id});
        insert.execute();
    }
}

// The maximum must be equal, so a table that reaches past the expected id gives false, as does an
// empty one.
bool PoiVisibilityStore::maximumIs(const char* table, const char* column, uint32_t expected) {
    SqlStatement max(*db_, std::string("SELECT MAX(") + column + ") FROM " + table + ";");
    return max.next() && !max.isNull(0) && max.integer(0) == static_cast<int64_t>(expected);
}

// Brings a database made with fewer ids up to the present maximums. Success is judged by reading
// the maximums back, not by the result of each insert.
bool PoiVisibilityStore::addMissingIds() {
    if (db_ == nullptr || !db_->isOpen()) return false;
    const bool began = begin(*db_);
    insertFrom(kGroups, "group_id", maxGroupId_);
    insertFrom(kCategories, "category_id", maxCategoryId_);
    // Commits only the transaction that was opened here.
    if (began) db_->directQuery("COMMIT;");
    return maximumIs(kGroups, "group_id", maxGroupId_) && maximumIs(kCategories, "category_id", maxCategoryId_);
}

// Changes the database alone; the groups in memory keep their state until loadGroups runs.
void PoiVisibilityStore::hideAllGroups() {
    if (db_ != nullptr) db_->directQuery("UPDATE poi_group_visibility SET visible = 'false';");
}

// The statement must select id, visibility and last use in this order, as the columns are read by
// position. Only the exact text "true" counts as shown.
template <typename Apply>
void PoiVisibilityStore::loadTable(const char* sql, Apply apply) {
    SqlStatement rows(*db_, sql);
    while (rows.next()) {
        if (rows.isNull(0)) continue;
        // The cut to 16 bits rules out a negative id, so the callbacks need to test only the upper
        // bound before they index.
        const int id = static_cast<uint16_t>(rows.integer(0));
        apply(id, rows.text(1) == "true", lastUseOf(rows, 2));
    }
}

void PoiVisibilityStore::loadGroups() {
    if (!ready()) return;
    // The favourites build their own visibility on demand, so the first load of the groups also
    // makes sure that theirs is there.
    if (services_.favourites != nullptr && !services_.favourites->hasVisibleGroups()) {
        services_.favourites->refreshVisibleGroups();
    }
    PoiVisibility& t = *services_.tables;
    loadTable("SELECT group_id, visible, last_use_date FROM poi_group_visibility;",
              [&](int id, bool visible, uint32_t lastUse) {
                  t.setPoiGroupVisible(id, visible);
                  // The database may hold ids that the table in memory has no room for; the bound
                  // keeps them from writing past its end.
                  if (id < PoiVisibility::kGroups) t.groups[id].value = lastUse;
              });
}

// Same course as loadGroups, with the category rows and the favourites' category table.
void PoiVisibilityStore::loadCategories() {
    if (!ready()) return;
    if (services_.favourites != nullptr && !services_.favourites->hasVisibleCategories()) {
        services_.favourites->refreshVisibleCategories();
    }
    PoiVisibility& t = *services_.tables;
    loadTable("SELECT category_id, visible, last_use_date FROM poi_category_visibility;",
              [&](int id, bool visible, uint32_t lastUse) {
                  t.setPoiCategoryVisible(id, visible);
                  if (id < PoiVisibility::kCategories) t.categories[id].value = lastUse;
              });
}

void PoiVisibilityStore::load() {
    loadGroups();
    loadCategories();
}

// Writes the visibility of every group, marked or not, and leaves the last use alone; saveChanges
// writes both columns but only for marked entries. One statement is reset and bound again for each
// row, inside a single transaction.
void PoiVisibilityStore::setGroupsVisible() {
    if (!ready() || !begin(*db_)) return;
    SqlStatement u(*db_, "UPDATE poi_group_visibility SET visible=? WHERE group_id = ?;");
    for (int id = 0; id < PoiVisibility::kGroups; ++id) {
        u.reset();
        u.bind({services_.tables->groups[id].shown ? "true" : "false", id});
        u.execute();
    }
    db_->directQuery("COMMIT;");
}

// The category counterpart of setGroupsVisible. It asks isPoiCategoryVisible for the state instead
// of reading a field.
void PoiVisibilityStore::setCategoriesVisible() {
    if (!ready() || !begin(*db_)) return;
    SqlStatement u(*db_, "UPDATE poi_category_visibility SET visible=? WHERE category_id = ?;");
    for (int id = 0; id < PoiVisibility::kCategories; ++id) {
        u.reset();
        u.bind({services_.tables->isPoiCategoryVisible(id) ? "true" : "false", id});
        u.execute();
    }
    db_->directQuery("COMMIT;");
}

// Changes only the table in memory and leaves the database to the delayed save. An id outside the
// table is ignored, though the save is still scheduled.
void PoiVisibilityStore::setGroupLastUse(uint32_t groupId, uint32_t when) {
    if (services_.tables != nullptr && groupId < PoiVisibility::kGroups) {
        services_.tables->setPoiGroupValue(static_cast<int>(groupId), when, true);
    }
    scheduleSave();
}

void PoiVisibilityStore::setCategoryLastUse(uint32_t categoryId, uint32_t when) {
    if (services_.tables != nullptr && categoryId < PoiVisibility::kCategories) {
        services_.tables->setPoiCategoryValue(static_cast<int>(categoryId), when, true);
    }
    scheduleSave();
}

// Groups and categories are written in one transaction. UPDATE adds no rows, so an id that the
// database lacks is not saved; addMissingIds has to create it first.
void PoiVisibilityStore::saveChanges() {
    if (!ready() || !begin(*db_)) return;
    const PoiVisibility& t = *services_.tables;
    SqlStatement group(*db_, "UPDATE poi_group_visibility SET visible = ?, last_use_date = ? WHERE group_id = ?;");
    for (int id = 0; id < PoiVisibility::kGroups; ++id) {
        if (t.groups[id].marked != 1) continue;
        group.reset();
        group.bind({t.groups[id].shown == 1 ? "true" : "false", t.groups[id].value, id});
        group.execute();
    }
    SqlStatement category(*db_,
                          "UPDATE poi_category_visibility SET visible = ?, last_use_date = ? WHERE category_id = ?;");
    for (int id = 0; id < PoiVisibility::kCategories; ++id) {
        if (t.categories[id].marked != 1) continue;
        category.reset();
        category.bind({t.isPoiCategoryVisible(id) ? "true" : "false", t.categories[id].value, id});
        category.execute();
    }
    db_->directQuery("COMMIT;");
}

// The timer service runs its callbacks from the tick on the user-interface
// thread, so the save never meets the screens' changes half-way.
void PoiVisibilityStore::scheduleSave() {
    // An armed timer is left running, so a series of changes does not keep pushing the save back.
    if (saveArmed_) return;
    saveTimer_.cancel();
    // A result of 0 means that the timer did not start; saveArmed_ then stays false and the next
    // change tries again.
    if (saveTimer_.restart(kSavePeriodMs, &PoiVisibilityStore::onSaveTimer, this) != 0) {
        saveArmed_ = true;
    }
}

// The timer takes a plain function, so the store comes back as the argument given to restart.
void PoiVisibilityStore::onSaveTimer(uint32_t, void* argument) {
    if (argument != nullptr) static_cast<PoiVisibilityStore*>(argument)->saveChanges();
}

void PoiVisibilityStore::flush() {
    if (saveArmed_) saveTimer_.cancel();
    saveChanges();
}

// Favourites count as hidden while their category table is not built and when the group is
// unknown. A map group with an id outside the table is hidden as well.
bool PoiVisibilityStore::isGroupVisible(uint32_t groupId, PoiSource source) const {
    if (source == PoiSource::Favourites) {
        if (services_.favourites == nullptr || services_.favourites->visibleCategories() == nullptr) return false;
        return services_.favourites->groupVisible(groupId).value_or(false);
    }
    return services_.tables != nullptr && groupId < PoiVisibility::kGroups &&
           services_.tables->groups[groupId].shown != 0;
}

bool PoiVisibilityStore::isCategoryVisible(uint32_t categoryId, PoiSource source) const {
    if (source == PoiSource::Favourites) {
        const std::vector<FavouriteCategoryVisibility>* table =
            services_.favourites != nullptr ? services_.favourites->visibleCategories() : nullptr;
        // The table is indexed by category id, so an id at or past its size has no entry and is
        // hidden.
        return table != nullptr && categoryId < table->size() && favouriteCategoryShown((*table)[categoryId]);
    }
    return services_.tables != nullptr && services_.tables->isPoiCategoryVisible(static_cast<int>(categoryId));
}

// Both counters are reset first, so they are 0 when the source is absent.
void PoiVisibilityStore::countCategories(uint32_t groupId, int& visibleCount, int& hiddenCount,
                                         PoiSource source) const {
    visibleCount = hiddenCount = 0;
    if (source == PoiSource::Favourites) {
        const std::vector<FavouriteCategoryVisibility>* table =
            services_.favourites != nullptr ? services_.favourites->visibleCategories() : nullptr;
        if (table == nullptr) return;
        for (const FavouriteCategoryVisibility& c : *table) {
            if (c.groupId != groupId) continue;
            // The conditional picks the counter itself, and ++ raises it. Category id 0 always
            // counts as hidden: ids 0, 4 and 7, with limits set for 0 and 4 but a zero limit for
            // 7, give one visible and two hidden.
            ++(c.categoryId > 0 && favouriteCategoryShown(c) ? visibleCount : hiddenCount);
        }
        return;
    }
    if (services_.tables == nullptr) return;
    for (int id = 0; id < PoiVisibility::kCategories; ++id) {
        if (services_.tables->categories[id].group != static_cast<int>(groupId)) continue;
        ++(isCategoryVisible(static_cast<uint32_t>(id), PoiSource::MapPoi) ? visibleCount : hiddenCount);
    }
}

// A map group changes in memory only, and no save is scheduled from here; the database follows
// with setGroupsVisible or a save.
void PoiVisibilityStore::setGroupVisible(uint32_t groupId, bool visible, PoiSource source) {
    if (source == PoiSource::Favourites) {
        if (services_.favourites != nullptr) services_.favourites->setGroupVisible(groupId, visible);
    } else if (services_.tables != nullptr) {
        services_.tables->setPoiGroupVisible(static_cast<uint16_t>(groupId), visible);
    }
}

// Follows setGroupVisible: it passes the change to the owner of the source and schedules no save.
void PoiVisibilityStore::setCategoryVisible(uint32_t categoryId, bool visible, PoiSource source) {
    if (source == PoiSource::Favourites) {
        if (services_.favourites != nullptr) services_.favourites->setCategoryVisible(categoryId, visible);
    } else if (services_.tables != nullptr) {
        services_.tables->setPoiCategoryVisible(static_cast<int>(categoryId), visible);
    }
}

// Appends to the list without clearing it. For favourites their groups come first and the map's
// groups follow; for the map only the latter are added.
void PoiVisibilityStore::listGroups(std::vector<PoiGroupItem>& list, PoiSource source) const {
    if (source == PoiSource::Favourites && services_.favourites != nullptr) {
        for (const FavouriteGroupInfo& g : services_.favourites->dynamicGroups()) {
            PoiGroupItem item;
            item.groupId = static_cast<uint16_t>(g.id);
            item.favourites = 1;
            // A group the favourites do not know is listed as visible here, while isGroupVisible
            // reports it as hidden.
            item.visible = services_.favourites->groupVisible(g.id).value_or(true) ? 1 : 0;
            item.icon = g.icon;
            item.name = g.name;
            item.resourceId = g.resourceId;
            list.push_back(std::move(item));
        }
    }
    if (services_.tables == nullptr) return;
    for (uint16_t id = 0; id < PoiVisibility::kGroups; ++id) {
        if (services_.tables->groups[id].assigned != 1) continue;
        PoiGroupItem item;
        item.groupId = id;
        item.resourceId = id;
        item.visible = 1;
        item.lastUse = services_.tables->groups[id].value;
        if (services_.icons != nullptr) {
            const char* icon = services_.icons->groupIconName(id);
            // Assigning a null pointer to a std::string is undefined, so a group without an icon
            // name keeps the empty one.
            if (icon != nullptr) item.icon = icon;
        }
        list.push_back(std::move(item));
    }
}

// Appends as listGroups does, but for favourites it returns after their own categories and adds
// none of the map's.
void PoiVisibilityStore::listCategories(std::vector<PoiCategoryItem>& list, uint32_t groupId, PoiSource source) const {
    if (source == PoiSource::Favourites) {
        if (services_.favourites == nullptr) return;
        for (const FavouriteCategoryInfo& c : services_.favourites->listCategories(groupId)) {
            PoiCategoryItem item;
            item.categoryId = c.id;
            item.groupId = c.groupId;
            item.favourites = 1;
            item.visible = isCategoryVisible(c.id, PoiSource::Favourites) ? 1 : 0;
            // Either the name or the language index is filled in: a resource id of 0 means the
            // name itself is the text to show.
            if (c.resourceId == 0) {
                item.name = c.name;
            } else {
                item.languageIndex = c.resourceId;
            }
            item.icon = c.icon;
            list.push_back(std::move(item));
        }
        return;
    }
    if (services_.tables == nullptr) return;
    for (uint32_t id = 0; id < PoiVisibility::kCategories; ++id) {
        const PoiCategoryState& c = services_.tables->categories[id];
        // The group number alone is not enough; the category must also carry the assigned flag.
        if ((c.flags & PoiVisibility::kAssigned) == 0 || c.group != static_cast<int>(groupId)) continue;
        PoiCategoryItem item;
        item.categoryId = id;
        item.groupId = groupId;
        // A map category's id is also the index of its name in the language texts.
        item.languageIndex = id;
        item.visible = isCategoryVisible(id, PoiSource::MapPoi) ? 1 : 0;
        if (services_.icons != nullptr) {
            const char* icon = services_.icons->categoryIconName(id);
            if (icon != nullptr) item.icon = icon;
        }
        list.push_back(std::move(item));
    }
}

}  // namespace korvel
