/*
 * Builds what the favourites dialogs need around one fresh database: settings, the favourites
 * store and the engine's search, all tied to a host that records calls. The schema is opened first
 * because the rest works on its tables, and teardown removes the dialogs before the data they use.
 * The helpers add records through the store itself, so tests see what a real save produces.
 */
#include "FavouritesScreenFixture.h"
#include "support/hosts/TestHosts.h"

#include "core/Publications.h"
#include "geometry/WorldUnits.h"
#include "storage/UserSchema.h"
#include "ui/UIDialog.h"

#include <filesystem>

namespace korvel::test {

void FavouritesScreenTest::SetUp() {
    UiTest::SetUp();
    bool created = false;
    ASSERT_EQ(UserSchema(db).open(dir.file("KorvelDB"), created), 0);
    ASSERT_EQ(SettingsStore::createSettingsTable(&db), 0);
    settings = std::make_unique<SettingsStore>(&db);
    published().settings = settings.get();
    FavouritesSetup setup;
    setup.dataFolder = dir.path().string();
    setup.favouritesFolder = dir.path().string() + "/favourites/";
    setup.itinerariesFolder = dir.path().string() + "/itineraries/";
    std::filesystem::create_directories(setup.favouritesFolder);
    std::filesystem::create_directories(setup.itinerariesFolder);
    store = std::make_unique<FavouritesDB>(db, std::move(setup));
    // Distances are measured from Vaduz's town hall.
    engine.setDatabase(&db);
    search = std::make_unique<EngineFavouritesSearch>(engine, [] {
        return MapPoint{degreesToUnitsD(9.5209), degreesToUnitsD(47.1410)};
    });
    favourites.db = store.get();
    favourites.searcher = search.get();
}

void FavouritesScreenTest::TearDown() {
    screen.destroyAll();
    store.reset();
    // The published pointer is shared beyond this fixture, so it is cleared before the settings it
    // points to are freed.
    published().settings = nullptr;
    settings.reset();
    UiTest::TearDown();
}

int32_t FavouritesScreenTest::addFavourite(const std::string& name, int32_t categoryId, double east) {
    FavouriteRecord record;
    record.name = name;
    record.categoryId = categoryId;
    // Only the longitude moves, so east alone sets the distance from the search's reference: 0.01
    // gives 9.5309 degrees.
    record.x = degreesToUnitsD(9.5209 + east);
    record.y = degreesToUnitsD(47.1410);
    EXPECT_TRUE(store->addFavourite(record, 0, true));
    return record.favouriteId;
}

int32_t FavouritesScreenTest::addCategory(const std::string& name, const std::string& group, bool readOnly) {
    CategoryRecord category;
    category.name = name;
    category.groupId = store->groupIdByName(group);
    category.readOnly = readOnly;
    EXPECT_TRUE(store->saveCategory(category, true, true));
    int32_t id = 0;
    EXPECT_TRUE(store->findCategoryByName(name, category.groupId, id));
    return id;
}

void FavouritesScreenTest::key(int code) {
    UIDialog* top = screen.top();
    ASSERT_NE(top, nullptr);
    top->handleEvent(kEventKindKeyDown, code);
    // The release is sent only if the same dialog is still on top. A press that closed it or
    // opened another must not be followed by a call on the old pointer.
    if (screen.top() == top) top->handleEvent(kEventKindKeyUp, code);
}

std::string FavouritesScreenTest::topName() const {
    return screen.top() != nullptr ? screen.top()->getClassName() : "";
}

}  // namespace korvel::test
