// What a tap on the bubble of a picked map object opens, by the kind of
// object: the detail screen of a map POI, a favourite or a traffic event, the
// viewer of a landmark, and nothing for roads, coordinates and objects that
// are gone.
#include "../favourites/FavouritesScreenFixture.h"
#include "favourites/FavouriteRecord.h"
#include "favourites/TrafficEvents.h"
#include "screens/poi/LandmarkViewerDialog.h"
#include "screens/poi/PickedObjectOpener.h"
#include "screens/poi/PoiDetailDialog.h"

#include <memory>

namespace korvel {
namespace {

using test::FavouritesScreenTest;

// Asks the opener for the screen of one picked object after another and inspects the dialog it
// returns, without showing it. Favourites and traffic events are picked by id and looked up, in
// the fixture's store or in the in-memory table here, so an id that is not found opens nothing. A
// map POI and a landmark carry their own data in the picked object. The caller owns the returned
// dialog.
class FixedTraffic : public TrafficEventTable {
public:
    std::vector<FeedTrafficEvent> trafficEvents() const override { return events; }
    // Ignores the callback and swaps the whole list at once.
    void replaceTraffic(const std::vector<FeedTrafficEvent>& replacement, const std::function<bool()>&) override {
        events = replacement;
    }
    void requestTrafficCheck() override {}
    std::vector<FeedTrafficEvent> events;
};

// Kind and id are enough for objects that are looked up, and for kinds that open nothing.
PickedObject picked(int32_t kind, int32_t id = 0) {
    PickedObject object;
    object.kind = kind;
    object.id = id;
    return object;
}

// There is no record to look up, so the name expected on the detail screen has to come from the
// object itself.
PickedObject mapPoi(const char* name) {
    PickedObject object = picked(PickedObject::kPoi);
    object.category = 36;
    object.position = {5712000, 28284000};
    object.name = name;
    return object;
}

TEST_F(FavouritesScreenTest, PickedObjectsOpenTheirScreens) {
    const int32_t favourite = addFavourite("Rathaus Vaduz", addCategory("Halls"));
    FixedTraffic traffic;
    FeedTrafficEvent jam;
    jam.id = 77;
    jam.kind = 3;
    jam.title = "Landstrasse: queue";
    traffic.events.push_back(jam);
    // Keeps a pointer to the traffic table, which is declared first and so outlives it.
    const PickedObjectOpener opener({test::testHosts().poi, favourites, screen}, store.get(), &traffic);

    struct Case {
        const char* what;
        PickedObject object;
        const char* name;  // null: nothing opens
        int32_t type;
    };
    // One stored favourite is picked under two kinds and yields two record types, so the type
    // follows the picked kind and not the store alone. Ids 100 above the favourite's and 78
    // instead of 77 stand for objects that are gone.
    const Case cases[] = {
        {"map POI", mapPoi("Kunstmuseum"), "Kunstmuseum", kFavouriteMapPoi},
        {"favourite", picked(PickedObject::kFavourite, favourite), "Rathaus Vaduz", kFavouriteOrdinary},
        {"dynamic entry", picked(PickedObject::kTypedFavourite, favourite), "Rathaus Vaduz", kFavouriteFeedItem},
        {"deleted favourite", picked(PickedObject::kFavourite, favourite + 100), nullptr, 0},
        {"traffic event", picked(PickedObject::kTrafficEvent, 77), "Landstrasse: queue", kFavouriteFeedItem},
        {"vanished traffic event", picked(PickedObject::kTrafficEvent, 78), nullptr, 0},
        {"road", picked(PickedObject::kRoad, 5), nullptr, 0},
        {"coordinates", picked(PickedObject::kCoordinates), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<UIDialog> opened(opener.screenFor(c.object, 7, 65535));
        // Checked apart, because the cast below gives null for a viewer too and would let one pass
        // as nothing opened.
        ASSERT_EQ(dynamic_cast<LandmarkViewerDialog*>(opened.get()), nullptr);
        auto* details = dynamic_cast<PoiDetailDialog*>(opened.get());
        ASSERT_EQ(details != nullptr, c.name != nullptr);
        if (details == nullptr) continue;
        EXPECT_EQ(details->record()->name, c.name);
        EXPECT_EQ(details->record()->type, c.type);
    }
}

TEST_F(FavouritesScreenTest, APickedLandmarkOpensItsViewer) {
    PickedObject landmark = picked(PickedObject::kLandmark, 7);
    landmark.landmark.id = 7;
    landmark.landmark.nameRef = 12;
    // No traffic table is needed for a landmark, so null is passed.
    std::unique_ptr<UIDialog> opened(
        PickedObjectOpener({test::testHosts().poi, favourites, screen}, store.get(), nullptr)
            .screenFor(landmark, 7, 65535));
    auto* viewer = dynamic_cast<LandmarkViewerDialog*>(opened.get());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->landmark().id, 7);
    // The number 7 is also the object's id and an argument of the call; the name reference shows
    // that the landmark record itself arrived.
    EXPECT_EQ(viewer->landmark().nameRef, 12);
}

}  // namespace
}  // namespace korvel
