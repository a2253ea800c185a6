/*
 * Serves both the favourites hooks and the itinerary hooks from one object, since itineraries()
 * answers the object itself. Lookups and dialog factories give null, yes-or-no hooks give false,
 * and commands drop their arguments. Two hooks do more: postJob calls the job and community()
 * hands out a member.
 */
#include "fakes/FakeFavouritesHost.h"

namespace korvel::test {

// Null stands for having no store, so code under test must check before it uses the answer.
FavouritesDB* FakeFavouritesHost::store() {
    return nullptr;
}

FavouritesSearch* FakeFavouritesHost::search() {
    return nullptr;
}

bool FakeFavouritesHost::hasCurrentMap() {
    return false;
}

void FakeFavouritesHost::addRecent(const RecentDestination& /*destination*/) {}

void FakeFavouritesHost::navigateTo(MapPoint /*position*/, const std::string& /*name*/) {}

void FakeFavouritesHost::showOnMap(MapPoint /*position*/, float /*scale*/) {}

void FakeFavouritesHost::returnToMap() {}

void FakeFavouritesHost::redrawMap() {}

void FakeFavouritesHost::forgetHome() {}

MapPlace FakeFavouritesHost::cursorPlace() {
    return {};
}

// The record is taken over by value, so it is destroyed with the parameter although no dialog is
// made. The caller can't get it back after this call.
UIDialog* FakeFavouritesHost::createDetailDialog(int /*mode*/, std::unique_ptr<FavouriteRecord> /*record*/) {
    return nullptr;
}

RunningItinerary* FakeFavouritesHost::runningItinerary() {
    return nullptr;
}

// False whatever the waypoints, and runningItinerary() stays null afterwards.
bool FakeFavouritesHost::openSavedItinerary(const CategoryRecord& /*itinerary*/,
                                            const std::vector<PointItem>& /*waypoints*/) {
    return false;
}

void FakeFavouritesHost::routeSavedItinerary(const CategoryRecord& /*itinerary*/,
                                             const std::vector<PointItem>& /*waypoints*/) {}

void FakeFavouritesHost::navigateItinerary() {}

void FakeFavouritesHost::cancelRoute() {}

// Agrees with the default state from itineraryRoute(), and no earlier call to
// routeSavedItinerary() changes either.
bool FakeFavouritesHost::routeOfItinerary(int32_t /*categoryId*/) {
    return false;
}

ItineraryRouteState FakeFavouritesHost::itineraryRoute() {
    return {};
}

void FakeFavouritesHost::discardItineraryRoute() {}

RoutingConfirmationDialog* FakeFavouritesHost::createRoutingDialog() {
    return nullptr;
}

UIDialog* FakeFavouritesHost::createPreview(const PointItem* /*point*/, const std::string& /*title*/) {
    return nullptr;
}

UIDialog* FakeFavouritesHost::createWaypointFinder() {
    return nullptr;
}

// The job runs at once, on the caller's thread.
void FakeFavouritesHost::postJob(WorkerJob job) {
    // Stays false throughout the job, as nothing else can reach this local flag.
    const std::atomic<bool> running{false};
    job(running);
}

std::string FakeFavouritesHost::distanceUnits() {
    return {};
}

std::string FakeFavouritesHost::coordinateFormat() {
    return {};
}

bool FakeFavouritesHost::rightToLeft() {
    return false;
}

std::string FakeFavouritesHost::dataFolder() {
    return {};
}

// The same object on each call, owned by this host, so the reference must not outlive it.
CommunityHost& FakeFavouritesHost::community() {
    return communityService;
}

}  // namespace korvel::test
