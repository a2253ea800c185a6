// The recent destinations of the user database's table "recents": at most
// twenty places the driver went to, newest first, purged when maps change.
// Every value goes into its statement bound, so texts holding quotes,
// "%s" or "--" are stored and matched unaltered.
#pragma once

#include "search/RecentDestination.h"
#include "storage/SqlStatement.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class DBManager;
class MapFile;

// A town the recents know: its settlement, area and country.
struct RecentSettlement {
    uint32_t settlementId = 0;
    uint32_t areaId = 0;
    uint16_t countryCode = 0;
};

class RecentsDB {
public:
    static constexpr int kMaxRows = 20;
    static constexpr int kMapLimit = 6;

    struct Options {
        // The favourites store's id of a group name; empty when it has none.
        std::function<std::optional<uint32_t>(std::string_view)> groupIdByName;
        // Seconds since 1970 now; the database's clock when not given.
        std::function<int64_t()> now;
    };

    // Creates the table unless the database is read-only or has it.
    RecentsDB(DBManager* database, Options options = {});
    virtual ~RecentsDB() = default;
    RecentsDB(const RecentsDB&) = delete;
    RecentsDB& operator=(const RecentsDB&) = delete;

    bool tableExists();
    void clear();
    // Drops the rows of other releases of the installed maps and the rows
    // of maps that are not installed; nothing without a visible map.
    void purgeOtherMaps(const std::vector<InstalledMap>& maps);
    // Records a destination: SQLite's result, 0 on success.
    int add(const RecentDestination& item);

    // The destinations of the given maps (every map without a list),
    // newest first, without the type 9 and 10 rows.
    std::vector<RecentDestination> loadAll(const std::vector<RecentMap>& maps);
    // The newest six rows of one map, type 9 included; with an area only
    // the streets (types 3 and 9) of that area.
    std::vector<RecentDestination> loadForMap(uint32_t countryCode, const std::string& mapPath,
                                              const std::string& releaseDateText,
                                              std::optional<uint32_t> area = std::nullopt);
    std::vector<RecentDestination> streetsInArea(uint32_t area, uint32_t countryCode, const std::string& mapPath,
                                                 const std::string& releaseDateText);
    std::vector<RecentSettlement> settlementsByType(const std::vector<RecentMap>& maps, int limit = kMapLimit);
    // The last house number of a street, 0 when none.
    int32_t houseNumbers(uint32_t countryCode, const std::string& mapFileName, const std::string& releaseDateText,
                         uint32_t streetId);
    // The last state chosen in a country, 65535 when none.
    uint16_t stateCodes(uint32_t countryCode, const std::string& mapFileName, const std::string& releaseDateText);
    // The newest row's position; both stay 0x7fffffff and false when none.
    bool lastPosition(int32_t& x, int32_t& y);

    bool containsAddress(int32_t type, const std::string& text, uint32_t area, uint32_t settlement, uint32_t id,
                         const std::string& mapName);
    bool containsPoint(int32_t type, int32_t x, int32_t y, const std::string& text, const std::string& mapName);
    int countAll(int& out);
    void removeById(uint32_t id, int32_t type);
    void removeStates(uint32_t countryCode);
    // A map's release text ("YYYYMMDD hh:mm:ss") as the seconds the table
    // stores; 0 without a database.
    int32_t releaseSeconds(const std::string& releaseDateText);
    // The destination lies on the map: its path and its release as stored.
    void setMap(RecentDestination& destination, const MapFile& map);

private:
    int64_t now();
    std::vector<RecentDestination> select(const std::string& sql, const std::vector<SqlValue>& params,
                                          bool skipStreetByCrossing);
    // "(country_code = ? AND map_name=lower(?) AND map_rel_date = ?) OR ..."
    // with its values; empty for an empty list.
    std::string mapsCondition(const std::vector<RecentMap>& maps, std::vector<SqlValue>& params);
    int refresh(const RecentDestination& item, const std::string& map, int64_t date);
    int writeRow(const std::string& sql, const RecentDestination& item, const std::string& map, int64_t date);

    DBManager* db_;
    Options options_;
};

}  // namespace korvel
