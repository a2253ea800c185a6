// The item records of the list screens: what their constructors keep, the
// rows they make, and the route road's name and traffic icon.
#include "mapdata/RouteSegment.h"
#include "navigation/traffic/TrafficEvent.h"
#include "screens/content/StoreItems.h"
#include "screens/favourites/FavouriteRowItem.h"
#include "screens/info/InfoRowItem.h"
#include "screens/info/TextPairRowItem.h"
#include "screens/maps/MapListItems.h"
#include "screens/route/RouteRoadItem.h"
#include "ui/ListFixture.h"
#include "ui/UiFixtures.h"
#include "ui/lists/UIRow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace korvel::test {
namespace {

using ItemRecordsTest = UiTest;

TEST_F(ItemRecordsTest, EveryRecordMakesItsOwnRow) {
    InfoRowItem info("a", nullptr, nullptr, nullptr);
    TextPairRowItem pair("label", nullptr);
    StoreRowItem store(0, "t", "s", nullptr, nullptr, 0, 0);
    StoreDownloadItem download;
    StoreProductItem product;
    MapListItem map;
    CountryItem country;
    // Rows whose height follows their content make the list measure them.
    struct Case {
        ListItem* item;
        const char* rowClass;
        uint8_t standardHeight;
    };
    for (const Case& c :
         {Case{&info, "UIInfoRow", 0}, Case{&pair, "CustomerSupportRow", 0}, Case{&store, "StoreListRow", 1},
          Case{&download, "StoreRow", 1}, Case{&product, "StoreProductRow", 0}, Case{&map, "UIMapListRow", 0},
          Case{&country, "UICountryRow", 1}}) {
        std::unique_ptr<UIRow> row(c.item->createRow());
        ASSERT_NE(row, nullptr) << c.rowClass;
        const UIRow& made = *row;
        EXPECT_NE(std::string(typeid(made).name()).find(c.rowClass), std::string::npos) << typeid(made).name();
        EXPECT_EQ(c.item->standardHeight, c.standardHeight) << c.rowClass;
    }
}

TEST_F(ItemRecordsTest, ConstructorsCopyTheTextsTheyAreGiven) {
    InfoRowItem info("Korvel", nullptr, "Maps", nullptr);
    EXPECT_EQ(info.texts[0], "Korvel");
    EXPECT_FALSE(info.texts[1].has_value());
    EXPECT_EQ(info.texts[2], "Maps");
    EXPECT_EQ(info.iconName, "information");
    EXPECT_EQ(info.alignment, 4);
    EXPECT_EQ(info.textPoints, 6);

    TextPairRowItem pair("Support", nullptr);
    EXPECT_EQ(pair.label, "Support");
    EXPECT_FALSE(pair.value.has_value());
    EXPECT_EQ(pair.minimumHeight, 0);

    StoreRowItem store(7, "Alps", nullptr, "About", nullptr, 3, 4);
    EXPECT_EQ(store.kind, 7);
    EXPECT_EQ(store.title, "Alps");
    EXPECT_FALSE(store.subtitle.has_value());
    EXPECT_EQ(store.firstValue, 3);
    EXPECT_EQ(store.chosen + store.installed + store.upToDate + store.featured + store.locked, 0);

    FavouriteRowItem favourite;
    EXPECT_EQ(favourite.kind, 9);
    EXPECT_TRUE(favourite.name.empty());
}

TEST_F(ItemRecordsTest, RouteRoadTakesItsNameLengthAndTrafficIcon) {
    loadTexts({{15, "Unnamed road"}});
    RouteSegment segment;  // on no map: the name cannot be read
    TrafficEvent closed;
    closed.kind = 77;
    closed.severity = 4;
    struct Case {
        const RouteSegment* road;
        const TrafficEvent* traffic;
        const char* name;
        uint32_t length;
        const char* icon;
    };
    for (const Case& c :
         {Case{&segment, nullptr, "Unnamed road", 1200, ""}, Case{&segment, &closed, "Unnamed road", 1200, "traffic_4"},
          Case{nullptr, &closed, "", 0, "traffic_4"}}) {
        RouteRoadItem item(c.road, nullptr, 3, 1200, c.traffic);
        EXPECT_EQ(item.roadName, c.name);
        EXPECT_EQ(item.text, c.name);
        EXPECT_EQ(item.length, c.length);
        EXPECT_EQ(item.trafficIconName, c.icon);
        EXPECT_EQ(item.trafficValue, c.traffic != nullptr ? 77u : 0u);
        EXPECT_EQ(item.index, 3);
        EXPECT_EQ(item.selectable, 1);
        EXPECT_EQ(item.enabled, 1);
        EXPECT_FALSE(item.ticked());
        EXPECT_EQ(item.traffic, c.traffic);
        EXPECT_EQ(item.selection.tracking, 1);
    }
    // A level of any size gets its whole number in the icon name.
    closed.severity = 4000000000u;
    RouteRoadItem wide(nullptr, nullptr, 0, 0, &closed);
    EXPECT_EQ(wide.trafficIconName, "traffic_4000000000");
}

}  // namespace
}  // namespace korvel::test

namespace korvel::test {
namespace {

// Information rows differ in height; a list that took one row's height
// for all of them would scroll to the wrong rows.
TEST_F(ListTest, ListOfInformationRowsMeasuresEveryRow) {
    for (int i = 0; i < 30; ++i) {
        auto item = std::make_unique<InfoRowItem>(nullptr, nullptr, nullptr, nullptr);
        if (i % 3 != 0) item->iconName.clear();  // no icon, no text: height 0
        items.push_back(item.get());
        owned.push_back(std::move(item));
    }
    showList(&items);
    EXPECT_EQ(container().contentHeight(), 10 * 74);
    container().scrollToPercent(100);
    // 740 - 320 pixels down: inside the sixth icon row, item 15.
    EXPECT_EQ(container().firstIndex(), 15);
}

}  // namespace
}  // namespace korvel::test
