// The map's favourites through the program's overlay source while an import
// holds the favourites store: the drawing thread, asked to stop, leaves its
// wait for the store at once, and reads the store again once it is free.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "app/AppAlertMaps.h"
#include "app/AppTraffic.h"
#include "app/AppWings.h"
#include "core/config/AppEnvironment.h"
#include "datafile/PageCache.h"
#include "favourites/StoreFixture.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapFile.h"
#include "mapview/MapViewFixture.h"
#include "storage/SqlStatement.h"

namespace korvel::test {
namespace {

const std::string kMap = kDemoCard + "/maps/LIE_OSM.map";
const MapPoint kVaduz{degreesToUnitsD(9.5215), degreesToUnitsD(47.1410)};

// The program's source, noting when the drawing thread asks it and how
// many places it answered.
class WatchedSource : public OverlaySource {
public:
    explicit WatchedSource(OverlaySource& source) : source_(source) {}
    std::vector<OverlayItem> favouritesInBox(const MapRect& box, int32_t zoomLevel,
                                             const std::atomic<bool>& abort) override {
        asked = true;
        std::vector<OverlayItem> items = source_.favouritesInBox(box, zoomLevel, abort);
        answered = int(items.size());
        return items;
    }
    std::vector<MapPoint> speedCameras() override { return source_.speedCameras(); }
    std::string dataFolder() const override { return source_.dataFolder(); }

    std::atomic<bool> asked{false};
    std::atomic<int> answered{-1};

private:
    OverlaySource& source_;
};

class MapOverlayStoreTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(map_.open(kMap));
        stores_.favourites = std::move(store);
        painter_.setOverlaySource(&watched_);
        view_ = std::make_unique<MapView>(painter_, host_, nullptr);
        view_->setMaps({&map_});
        view_->loadTemplate(kDemoCard + "/data/day.xml");
        view_->noBudget = true;
        view_->setScreenAnchor(160, 120);
        view_->setView(kVaduz.x, kVaduz.y, 2.0f, 0, false);
        view_->resize(320, 240);
        ASSERT_TRUE(waitUntil([&] { return view_->state() == MapView::Idle; }));
    }
    void TearDown() override {
        view_.reset();
        store = std::move(stores_.favourites);
        StoreTest::TearDown();
    }
    // A quality frame, which reads the favourites.
    void settle() {
        watched_.asked = false;
        watched_.answered = -1;
        view_->setSuspended(false);
        view_->settle();
    }

    ScopedPageCache cache_;
    MapFile map_;
    StoresWing stores_;
    AppEnvironment environment_;
    AppOverlaySource source_{stores_, environment_};
    WatchedSource watched_{source_};
    FakeHost host_;
    OverlayPainter painter_{""};
    std::unique_ptr<MapView> view_;
};

TEST_F(MapOverlayStoreTest, AnAbortEndsTheWaitForAStoreAnImportHolds) {
    FavouriteRecord post = place("Post", 47.1410, 9.5215);
    ASSERT_TRUE(stores_.favourites->addFavourite(post, 0, false));
    {
        // An import's transaction holds the store's lock throughout.
        SqlTransaction import(db);
        settle();
        ASSERT_TRUE(waitUntil([&] { return watched_.asked.load(); }));
        EXPECT_TRUE(view_->abortAndWait());
        EXPECT_EQ(view_->state(), MapView::Idle);
        EXPECT_TRUE(host_.restartMessages.empty());
    }
    // The store free again: the next frame has the place.
    settle();
    ASSERT_TRUE(waitUntil([&] { return watched_.answered.load() >= 0 && view_->state() == MapView::Idle; }));
    EXPECT_EQ(watched_.answered.load(), 1);
}

}  // namespace
}  // namespace korvel::test
