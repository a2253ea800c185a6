// Which POI groups and categories the map shows, and when each was last
// used: the user database's tables "poi_group_visibility" and
// "poi_category_visibility", copied into the renderer's POI tables at start
// and written back on a slow timer and at shutdown.
#pragma once

#include "core/threading/TimerSlot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

class DBManager;
class PoiFavouritesSource;
class PoiIconTable;
class PoiVisibility;

enum class PoiSource : int { MapPoi = 0, Favourites = 1 };

// A row of the POI group selection.
struct PoiGroupItem {
    uint16_t groupId = 0;
    uint8_t visible = 0;
    uint8_t favourites = 0;
    uint32_t resourceId = 0;
    std::string name;
    std::string icon;
    uint32_t lastUse = 0;
};

// A row of the POI category selection.
struct PoiCategoryItem {
    uint32_t categoryId = 0;
    uint32_t groupId = 0;
    uint32_t languageIndex = 0;
    uint8_t favourites = 0;
    uint8_t visible = 0;
    std::string name;
    std::string icon;
};

class PoiVisibilityStore {
public:
    static constexpr uint32_t kSavePeriodMs = 500 * 1000;
    static constexpr uint32_t kHiddenByDefaultGroup = 21;

    struct Services {
        PoiVisibility* tables = nullptr;  // the renderer's POI tables
        PoiFavouritesSource* favourites = nullptr;
        const PoiIconTable* icons = nullptr;
    };

    // maxGroupId and maxCategoryId are the entry counts of the language's
    // POI group and category name tables. A database created in this run
    // gets its tables; one whose upgrade added the last-use columns gets
    // the default order.
    PoiVisibilityStore(DBManager* database, uint32_t maxGroupId, uint32_t maxCategoryId, Services services);
    // Cancels the save timer; does not save (flush() does).
    ~PoiVisibilityStore();
    PoiVisibilityStore(const PoiVisibilityStore&) = delete;
    PoiVisibilityStore& operator=(const PoiVisibilityStore&) = delete;

    static bool tablesExist(DBManager* database);
    // Makes both tables with their rows in one transaction (a half-made pair
    // is made again).
    void createTables();
    void setDefaultOrder();
    // Adds the ids above the tables' maxima up to the counts; true when both
    // maxima then equal the counts.
    bool addMissingIds();
    void hideAllGroups();

    void loadGroups();
    void loadCategories();
    void load();

    void setGroupsVisible();
    void setCategoriesVisible();
    void setGroupLastUse(uint32_t groupId, uint32_t when);
    void setCategoryLastUse(uint32_t categoryId, uint32_t when);
    // Writes every entry changed since the start.
    void saveChanges();
    // Arms the periodic save once.
    void scheduleSave();
    // The shutdown step: stops the timer and saves.
    void flush();

    bool isGroupVisible(uint32_t groupId, PoiSource source) const;
    bool isCategoryVisible(uint32_t categoryId, PoiSource source) const;
    void countCategories(uint32_t groupId, int& visibleCount, int& hiddenCount, PoiSource source) const;
    void setGroupVisible(uint32_t groupId, bool visible, PoiSource source);
    void setCategoryVisible(uint32_t categoryId, bool visible, PoiSource source);
    void listGroups(std::vector<PoiGroupItem>& list, PoiSource source) const;
    void listCategories(std::vector<PoiCategoryItem>& list, uint32_t groupId, PoiSource source) const;

    uint32_t saveTimerId() const { return saveTimer_.id(); }
    bool saveArmed() const { return saveArmed_; }

private:
    static void onSaveTimer(uint32_t id, void* argument);
    bool ready() const;
    // The default last-use ranks, inside the caller's transaction.
    void rankDefaults();
    // Fills ids from the table's maximum + 1 up to `last`.
    void insertFrom(const char* table, const char* column, uint32_t last);
    bool maximumIs(const char* table, const char* column, uint32_t expected);
    template <typename Apply>
    void loadTable(const char* sql, Apply apply);

    DBManager* db_;
    uint32_t maxGroupId_;
    uint32_t maxCategoryId_;
    Services services_;
    TimerSlot saveTimer_;
    bool saveArmed_ = false;
};

}  // namespace korvel
