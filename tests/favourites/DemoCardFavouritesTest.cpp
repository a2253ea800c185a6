/*
 * Imports the files of the demo card, first by hand through ProgressJob and then through the
 * conversion that runs at a first start. The conversion tests replace the fixture's store with one
 * from createFavouritesStore, whose setup points at the card's data folder, and call
 * convertFavouritesOnce on it. They judge the result by row counts and by the setting
 * FavouritesConverted, which must read "true" after rows were stored and must not after a refused
 * attempt.
 */
#include "StoreFixture.h"
#include "core/config/AppEnvironment.h"
#include "core/threading/ProgressJob.h"
#include "favourites/FavouritesBoot.h"

namespace korvel::test {
namespace {

using DemoCardFavourites = StoreTest;

const std::string kCard = KORVEL_DEMO_CARD;

TEST_F(DemoCardFavourites, FilesOfTheDemoCardImportByHand) {
    ProgressJob kml(kCard + "/favourites/Liechtenstein.kml");
    EXPECT_TRUE(store->importFileJob(kml));
    const int32_t museums = store->categoryIdByName("Museums", 6);
    ASSERT_NE(museums, 0);
    EXPECT_GE(store->countFavouritesInCategory(museums), 5);
    EXPECT_EQ(store->getCategory(museums)->icon, "museum");

    ProgressJob csv(kCard + "/favourites/Liechtenstein places.csv");
    EXPECT_TRUE(store->importFileJob(csv));
    const int32_t places = store->categoryIdByName("Liechtenstein places", 6);
    // The CSV must hold as many places as the KML imported before it: rows inside the new category
    // are compared with the rows outside it. This works only while the KML's places are the sole
    // other favourites in the database.
    EXPECT_EQ(store->countFavouritesInCategory(places), int(count("SELECT count(1) FROM favourites WHERE categoryId "
                                                                  "<> " +
                                                                  std::to_string(places) + ";")));
    // One row from each file. The name is split after \xA4 because the d of "dtle" is a hex digit
    // and would be read as part of the escape.
    EXPECT_EQ(count("SELECT count(1) FROM favourites WHERE name = 'Liechtensteinisches Landesmuseum Vaduz' AND address "
                    "= 'St\xC3\xA4"
                    "dtle 43, Vaduz';"),
              2);

    // Mode 1 imports the file as an itinerary, so its category is looked up in the group
    // "itinerary" and not in group 6 as above.
    ProgressJob trip(kCard + "/itineraries/Ruggell_Vaduz_Balzers.kml", 1);
    EXPECT_TRUE(store->importFileJob(trip));
    const int32_t itinerary = store->categoryIdByName("Ruggell - Vaduz - Balzers", store->groupIdByName("itinerary"));
    auto stops = store->pointItemsOfCategory(itinerary);
    ASSERT_EQ(stops->size(), 3u);
    std::vector<std::string> byRange(3);
    for (size_t i = 0; i < 3; ++i) {
        // Slotting the stops by range makes the check independent of the order the list comes in;
        // ranges 0, 1 and 2 must follow the journey.
        byRange[size_t((*stops)[i].range)] = (*stops)[i].name;
    }
    EXPECT_EQ(byRange, (std::vector<std::string>{"Ruggell", "Vaduz", "Balzers"}));
}

TEST_F(DemoCardFavourites, ExchangeFileBesideTheDataMarkerConvertsAtTheFirstStart) {
    AppEnvironment environment;
    environment.dataFolder = dir.path().string();
    store = createFavouritesStore(db, favouritesSetup(environment, kCard + "/data"));
    EXPECT_TRUE(convertFavouritesOnce(*store));
    EXPECT_NE(store->categoryIdByName("Castles", 6), 0);
    const int64_t converted = count("SELECT count(1) FROM favourites;");
    EXPECT_GE(converted, 8);
    EXPECT_EQ(getSettingString("FavouritesConverted"), "true");
    // The next start converts nothing.
    ASSERT_TRUE(store->deleteAllFavourites());
    // The store is empty at this point, so an import would bring back at least 8 rows. The false
    // return and the count of 0 show that the mark of the first call holds it back, not the
    // favourites present.
    EXPECT_FALSE(convertFavouritesOnce(*store));
    EXPECT_EQ(count("SELECT count(1) FROM favourites;"), 0);
}

// A first start cut short after the first tables: the store comes up on a
// database without its tables. The conversion makes them before it imports
// and is marked done only with the favourites stored.
TEST_F(DemoCardFavourites, ConversionAfterACutFirstStartMakesTheTablesFirst) {
    store.reset();
    for (const char* table : {"favourites", "categories", "groups", "current_itinerary"}) {
        ASSERT_EQ(db.directQuery(std::string("DROP TABLE ") + table + ";"), 0) << table;
    }
    db.setExisted(true);
    AppEnvironment environment;
    environment.dataFolder = dir.path().string();
    store = createFavouritesStore(db, favouritesSetup(environment, kCard + "/data"));
    // Precondition of the test: with the database flagged as existing, ensureSchema reports false
    // although the four tables are gone.
    ASSERT_FALSE(FavouritesDB::ensureSchema(db));
    EXPECT_TRUE(convertFavouritesOnce(*store));
    EXPECT_GE(count("SELECT count(1) FROM favourites;"), 8);
    EXPECT_EQ(getSettingString("FavouritesConverted"), "true");
}

// A conversion whose rows the database refuses is not marked done: the next
// start converts again.
TEST_F(DemoCardFavourites, ConversionTheDatabaseRefusesRunsAgain) {
    AppEnvironment environment;
    environment.dataFolder = dir.path().string();
    store = createFavouritesStore(db, favouritesSetup(environment, kCard + "/data"));
    // The trigger aborts inserts into favourites alone. Other tables still take rows, so the
    // import gets as far as its first favourite before it fails.
    ASSERT_EQ(db.directQuery("CREATE TRIGGER refuse BEFORE INSERT ON favourites BEGIN SELECT RAISE(ABORT, 'full'); "
                             "END;"),
              0);
    EXPECT_FALSE(convertFavouritesOnce(*store));
    EXPECT_NE(getSettingString("FavouritesConverted"), "true");
    ASSERT_EQ(db.directQuery("DROP TRIGGER refuse;"), 0);
    EXPECT_TRUE(convertFavouritesOnce(*store));
    EXPECT_GE(count("SELECT count(1) FROM favourites;"), 8);
}

}  // namespace
}  // namespace korvel::test
