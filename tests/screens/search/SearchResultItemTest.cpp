/*
 * Checks the two things a result row works out for itself. The title is joined by setText from a
 * name and a house number, and the icon is picked by fromRecent from a recent destination's type
 * and stored icon name. Both tests work on plain row objects, without a screen or a settings
 * store.
 */
#include "screens/search/SearchResultItem.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(SearchResultItem, TitleCarriesTheHouseNumberOnEitherSide) {
    SearchResultItem item;
    item.destination.houseNumber = 12;
    item.setText("Landstrasse");
    EXPECT_EQ(item.text, "Landstrasse");
    // The flags count at the moment setText runs, so each change of a flag is followed by a new
    // call.
    item.showNumber = 1;
    item.setText("Landstrasse");
    EXPECT_EQ(item.text, "Landstrasse, 12");
    item.numberFirst = 1;
    item.setText("Landstrasse");
    EXPECT_EQ(item.text, "12, Landstrasse");
    EXPECT_EQ(item.plainText, "Landstrasse");
    // A null name leaves the title as it was.
    item.setText(nullptr);
    EXPECT_EQ(item.text, "12, Landstrasse");
    item.reset();
    EXPECT_EQ(item.destination.type, kRecentUnset);
    EXPECT_EQ(item.destination.countryCode, kNoCountry);
    EXPECT_EQ(item.destination.stateCode, kNoState);
}

TEST(SearchResultItem, RecentsRowsTakeTheirTypesIcon) {
    struct Case {
        int32_t type;
        const char* stored;
        const char* icon;
        const char* folder;
    };
    // The type's own icon stands in only when none is stored: a street with "odd" stored gets no
    // icon, not the signpost.
    const Case cases[] = {
        {kRecentPoi, "", "pawn_view", ""},       {kRecentPoi, "fuel", "fuel", "pois"},
        {kRecentFavourite, "", "heart_new", ""}, {kRecentDynamicPoint, "cam", "cam", "favorites"},
        {kRecentStreet, "", "signpost", ""},     {kRecentStreet, "odd", "", ""},
        {kRecentCoordinates, "", "compass", ""}, {kRecentPostalStreet, "", "postcode", ""},
        {kRecentCrossing, "", "crossing", ""},   {42, "", "unknown", ""},
    };
    for (const Case& c : cases) {
        RecentDestination d;
        d.type = c.type;
        d.icon = c.stored;
        d.text = "Vaduz";
        std::unique_ptr<SearchResultItem> item = SearchResultItem::fromRecent(d, 3);
        EXPECT_EQ(item->iconName, c.icon) << c.type << " " << c.stored;
        EXPECT_EQ(item->iconFolder, c.folder) << c.type << " " << c.stored;
        EXPECT_EQ(item->text, "Vaduz");
        EXPECT_EQ(item->value, 3);
    }
}

}  // namespace
}  // namespace korvel
