// The FavouritesHost (and its ItineraryScreensHost) of a program without maps, route, screens or services: every
// hook answers neutrally and does nothing. A test derives from it and
// overrides the hooks whose behaviour it stubs.
#pragma once

#include "fakes/FakeCommunityHost.h"
#include "screens/favourites/FavouritesHost.h"

namespace korvel::test {

class FakeFavouritesHost : public FavouritesHost, public ItineraryScreensHost {
public:
    FavouritesDB* store() override;
    FavouritesSearch* search() override;
    bool hasCurrentMap() override;
    void addRecent(const RecentDestination& destination) override;
    void navigateTo(MapPoint position, const std::string& name) override;
    void showOnMap(MapPoint position, float scale) override;
    void returnToMap() override;
    void redrawMap() override;
    void forgetHome() override;
    MapPlace cursorPlace() override;
    UIDialog* createDetailDialog(int mode, std::unique_ptr<FavouriteRecord> record) override;
    ItineraryScreensHost& itineraries() override { return *this; }
    RunningItinerary* runningItinerary() override;
    bool openSavedItinerary(const CategoryRecord& itinerary, const std::vector<PointItem>& waypoints) override;
    void routeSavedItinerary(const CategoryRecord& itinerary, const std::vector<PointItem>& waypoints) override;
    void navigateItinerary() override;
    void cancelRoute() override;
    bool routeOfItinerary(int32_t categoryId) override;
    ItineraryRouteState itineraryRoute() override;
    void discardItineraryRoute() override;
    RoutingConfirmationDialog* createRoutingDialog() override;
    UIDialog* createPreview(const PointItem* point, const std::string& title) override;
    UIDialog* createWaypointFinder() override;
    void postJob(WorkerJob job) override;
    std::string distanceUnits() override;
    std::string coordinateFormat() override;
    bool rightToLeft() override;
    std::string dataFolder() override;
    CommunityHost& community() override;

    // What community() answers.
    FakeCommunityHost communityService;
};

}  // namespace korvel::test
