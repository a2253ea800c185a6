// A favourites store on an in-memory database for the import targets: one
// per process, its schema made once, emptied again after every input so that
// the database stays small.
#pragma once

#include "favourites/FavouritesDB.h"
#include "storage/DBManager.h"

namespace korvel::fuzz {

class NoTraffic : public TrafficEventTable {
public:
    std::vector<FeedTrafficEvent> trafficEvents() const override { return {}; }
    void replaceTraffic(const std::vector<FeedTrafficEvent>&, const std::function<bool()>&) override {}
    void requestTrafficCheck() override {}
};

inline FavouritesDB& fuzzStore() {
    static DBManager db;
    static NoTraffic traffic;
    static FavouritesDB* store = [] {
        bool created = false;
        db.open(":memory:", created);
        FavouritesDB::createSchema(db);
        FavouritesSetup setup;
        setup.dataFolder = KORVEL_FUZZ_SCRATCH_DIR;
        setup.traffic = &traffic;
        return new FavouritesDB(db, std::move(setup));
    }();
    return *store;
}

inline void emptyStore(FavouritesDB& store) {
    store.deleteAllFavourites();
    store.deleteUserCategories();
    store.database().directQuery("DELETE FROM groups WHERE groupID > 7;");
}

}  // namespace korvel::fuzz
