// The favourites screens over a real favourites store on a fresh user
// database, on a headless 800x480 screen, with a host that records what the
// screens ask of the program (details, the map, navigation, recents).
#pragma once

#include "fakes/FakeFavouritesHost.h"
#include "favourites/FavouritesDB.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/FavouritesSearch.h"
#include "screens/favourites/PlaceReceiver.h"
#include "search/MapSearchEngine.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "ui/UiFixtures.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel::test {

class RecordingFavouritesHost : public test::FakeFavouritesHost {
public:
    FavouritesDB* store() override { return db; }
    FavouritesSearch* search() override { return searcher; }
    bool hasCurrentMap() override { return currentMap; }
    void addRecent(const RecentDestination& destination) override { recents.push_back(destination.text); }
    void navigateTo(MapPoint, const std::string& name) override { navigations.push_back(name); }
    void showOnMap(MapPoint position, float) override { shownAt.push_back(position); }
    void returnToMap() override { ++returnsToMap; }
    void redrawMap() override { ++redraws; }
    void forgetHome() override { ++homesForgotten; }
    MapPlace cursorPlace() override { return cursor; }
    UIDialog* createDetailDialog(int mode, std::unique_ptr<FavouriteRecord> record) override {
        detailModes.push_back(mode);
        detailNames.push_back(record->name);
        return new ProbeDialog("PoiDetailDialog");
    }
    std::string distanceUnits() override { return units; }
    CommunityHost& community() override { return service != nullptr ? *service : communityService; }

    FavouritesDB* db = nullptr;
    FavouritesSearch* searcher = nullptr;
    bool currentMap = true;
    MapPlace cursor;
    std::string units;
    // The community service the categories list works with; null: the
    // fake's, which has no client.
    CommunityHost* service = nullptr;
    std::vector<std::string> recents, navigations, detailNames;
    std::vector<MapPoint> shownAt;
    std::vector<int> detailModes;
    int returnsToMap = 0;
    int redraws = 0;
    int homesForgotten = 0;
};

// A dialog that takes places, as the itinerary list and the finders do.
class PlaceProbe : public ProbeDialog, public PlaceReceiver {
public:
    explicit PlaceProbe(std::string name) : ProbeDialog(std::move(name)) {}
    void addPlace(const std::string& name, int32_t, int32_t, int) override { places.push_back(name); }
    std::vector<std::string> places;
};

class FavouritesScreenTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores a favourite (Vaduz area) and answers its id.
    int32_t addFavourite(const std::string& name, int32_t categoryId, double east = 0);
    int32_t addCategory(const std::string& name, const std::string& group = "user", bool readOnly = false);
    // Sends a key as its press and release to the top dialog.
    void key(int code);
    std::string topName() const;

    TestScreen screen{800, 480};
    DBManager db;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<FavouritesDB> store;
    MapSearchEngine engine{nullptr, nullptr};
    std::unique_ptr<EngineFavouritesSearch> search;
    RecordingFavouritesHost favourites;
};

}  // namespace korvel::test
