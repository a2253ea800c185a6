/*
 * Feeds the store exchange files in XML, CSV and KML, well-formed and damaged, and checks what
 * ends up in the database, in the closing message and in the icon folder. A file goes in through
 * importXml, importKml or importFileJob, and importFolder converts the old files of a whole
 * folder. The tests hold the imports to a common rule: a file that fails or is cancelled leaves no
 * favourite and no category behind. Items of the traffic group take another path: they become
 * events of the route finder, are written to the database by storeTrafficEvents and come back
 * through publishTrafficEvents. WorkCounter measures what that storing costs in SQLite.
 */
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "StoreFixture.h"
#include "core/text/LanguageTable.h"
#include "core/threading/ProgressJob.h"
#include "favourites/CharTable.h"
#include "geometry/WorldUnits.h"
#include "language/LanguageTableWriter.h"
#include "storage/SqlStatement.h"

namespace korvel::test {
namespace {

// Writes the given text into the temporary folder and imports it from there, so a test can keep
// its file next to its expectations.
class FavouritesImport : public StoreTest {
protected:
    // Goes straight to the exchange format reader without a progress job, so a caller learns of a
    // failure from the return value alone. Every call overwrites the same import.xml.
    bool importXml(const std::string& text, FavouritesDB::ImportMode mode = FavouritesDB::ImportMode::User) {
        return store->importXml(dir.write("import.xml", text), nullptr, mode, nullptr);
    }
    // Takes the route of an import by hand, where the ending of the file name picks the reader:
    // .csv and .kml are taken, .txt is refused. The name also matters for CSV, whose category is
    // called after it. The closing message is kept in lastMessage for the test.
    bool importFile(const std::string& name, const std::string& text, int mode = 0) {
        ProgressJob job(dir.write(name, text), mode);
        const bool ok = store->importFileJob(job);
        EXPECT_TRUE(job.done) << name;
        lastMessage = job.message();
        return ok;
    }
    int64_t favourites() { return count("SELECT count(1) FROM favourites;"); }

    std::string lastMessage;
};

// Exchange files need this declaration; without it they are refused even with the right root. The
// line break at its end counts in the line numbers of the error messages.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST_F(FavouritesImport, ExchangeFileWithoutTheRootStoresNothing) {
    const std::string body =
        "<Group name=\"favorites\"><Category name=\"Museums\"><Favorit name=\"Kunstmuseum\" lat=\"47.1393\" "
        "lon=\"9.5218\"/></Category></Group>";
    // Two faults, tried one at a time: a foreign root after a proper declaration, then the proper
    // root with no declaration. The body is the same one that is accepted further down.
    EXPECT_FALSE(importXml(std::string(kDeclaration) + "<Other>" + body + "</Other>"));
    EXPECT_FALSE(importXml("<KVFavorits>" + body + "</KVFavorits>"));
    EXPECT_EQ(favourites(), 0);
    EXPECT_EQ(store->categoryIdByName("Museums", 6), 0);
    EXPECT_TRUE(importXml(std::string(kDeclaration) + "<KVFavorits version=\"1\">" + body + "</KVFavorits>"));
    EXPECT_EQ(namesIn(store->categoryIdByName("Museums", 6)), std::vector<std::string>{"Kunstmuseum"});
}

TEST_F(FavouritesImport, DamagedExchangeFileLeavesTheStoreAsItWas) {
    FavouriteRecord kept = place("Kept", 47.1, 9.5);
    ASSERT_TRUE(store->addFavourite(kept, 0, false));
    // The file breaks off inside an attribute of its second item. "One" was complete by then, so
    // the unchanged count and the missing category show that it was taken back.
    EXPECT_FALSE(importXml(std::string(kDeclaration) +
                           "<KVFavorits><Group name=\"x\"><Category name=\"Half\"><Favorit name=\"One\" lat=\"47\" "
                           "lon=\"9\"/><Favorit name=\"Two\" lat=\"47"));
    EXPECT_EQ(favourites(), 1);
    EXPECT_EQ(store->categoryIdByName("Half", 6), 0);
}

TEST_F(FavouritesImport, DefaultCategoryNamesInAnyCaseLandInTheirCategories) {
    ASSERT_TRUE(
        importXml(std::string(kDeclaration) +
                  "<kvfavorits><GROUP name=\"mine\"><category name=\"PERSONAL\"><favorit name=\"a\" lat=\"47.1\" "
                  "lon=\"9.5\"/></category><Category name=\"friends\"><Favorit name=\"b\" lat=\"47.2\" "
                  "lon=\"9.5\"/></Category><Category name=\"Work\"><Favorit name=\"c\" lat=\"47.0\" "
                  "lon=\"9.5\"/></Category></GROUP></kvfavorits>"));
    // Element names are matched without regard to case, and so are the names of the three default
    // categories. The item "a" is stored as "A", its first letter raised.
    EXPECT_EQ(namesIn(1), std::vector<std::string>{"A"});
    EXPECT_EQ(namesIn(2), std::vector<std::string>{"B"});
    EXPECT_EQ(namesIn(3), std::vector<std::string>{"C"});
    EXPECT_EQ(count("SELECT count(1) FROM categories;"), 3);
    // The group "mine" from the file is not created: the items went into default categories that
    // already have their group.
    EXPECT_EQ(count("SELECT count(1) FROM groups;"), 7);
}

TEST_F(FavouritesImport, HomeAttributeMovesTheHome) {
    ASSERT_TRUE(importXml(std::string(kDeclaration) +
                          "<KVFavorits><Category name=\"Personal\"><Favorit name=\"Haus\" home=\"1\" lat=\"47.2426\" "
                          "lon=\"9.5539\"/><Favorit name=\"Not home\" home=\"0\" lat=\"47.0\" lon=\"9.5\"/></Category>"
                          "</KVFavorits>"));
    // The item with home="1" becomes the one row of type 12, loses its own name "Haus" for "Home",
    // and its position goes into the settings. home="0" makes an ordinary favourite.
    EXPECT_EQ(count("SELECT count(1) FROM favourites WHERE type = 12;"), 1);
    EXPECT_EQ(getSettingInt("HomeY"), degreesToUnitsD(47.2426));
    EXPECT_EQ(namesIn(1), (std::vector<std::string>{"Home", "Not home"}));
}

TEST_F(FavouritesImport, FeedItemsWithoutDatesExpireAfter180Days) {
    // Mode Feed keeps what a user import has no need of: the server's ids of group and item, the
    // time stamp, and an end date.
    ASSERT_TRUE(importXml(std::string(kDeclaration) +
                              "<KVFavorits><Group id=\"77\" name=\"markets\" time_stamp=\"5\"><Category id=\"3\" "
                              "name=\"Farmers\" min_scale=\"2000\" max_scale=\"2000000\"><Favorit id=\"900\" "
                              "name=\"Market\" lat=\"47.14\" lon=\"9.52\" image=\"market\"><![CDATA[Fridays]]>"
                              "</Favorit></Category></Group></KVFavorits>",
                          FavouritesDB::ImportMode::Feed));
    auto group = store->getGroup(store->groupIdByName("markets"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->groupServerId, 77);
    EXPECT_EQ(group->timestamp, 5);
    SqlStatement row(db, "SELECT type, timeEnd - timeStart, itemServerId, description, iconName FROM favourites;");
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.integer(0), 11);
    // The item has no dates of its own; 180 days are 15552000 seconds.
    EXPECT_EQ(row.integer(1), 180 * 86400);
    EXPECT_EQ(row.integer(2), 900);
    // The text inside the Favorit element becomes the description.
    EXPECT_EQ(row.text(3), "Fridays");
    EXPECT_EQ(row.text(4), "market");
    const int32_t category = store->categoryIdByName("Farmers", group->groupID);
    // Scales are stored as steps: min_scale 2000 becomes 0 and max_scale 2000000 becomes 8.
    EXPECT_EQ(store->getCategory(category)->minScale, 0);
    EXPECT_EQ(store->getCategory(category)->maxScale, 8);

    EXPECT_TRUE(group->dynamic);
    // Let the item run out.
    ASSERT_EQ(db.directQuery("UPDATE favourites SET timeEnd = 1000;"), 0);
    // An end of 1000 seconds after the start of 1970 is long past, so the clean-up must take this
    // row.
    EXPECT_TRUE(store->deleteExpiredDynamic());
    EXPECT_EQ(favourites(), 0);
}

// The roads of the events are searched with the database free: the map's
// drawing reads the favourites meanwhile.
TEST_F(FavouritesImport, TrafficFeedItemsBecomeRouteFinderEvents) {
    const int32_t trafficGroup = store->groupIdByName("traffic");
    bool databaseFree = false;
    traffic.whileSearching = [&] {
        std::thread drawing([&] {
            // The lock is tried from a second thread, since a recursive mutex would let its owner
            // in again and hide that it is held. try_lock does not wait, so a held lock fails the
            // test rather than hanging it.
            databaseFree = db.mutex().try_lock();
            if (databaseFree) db.mutex().unlock();
        });
        // Joining inside the hook makes sure the result is written before the import goes on.
        drawing.join();
    };
    ASSERT_TRUE(
        importXml(std::string(kDeclaration) + "<KVFavorits><Group id=\"" + std::to_string(trafficGroup) +
                      "\" name=\"traffic\"><Category name=\"Traffic\"><Favorit id=\"31\" name=\"A13 jam\" "
                      "lat=\"47.2\" lon=\"9.5\" image=\"traffic_2\"/><Favorit id=\"32\" name=\"Odd\" lat=\"47\" "
                      "lon=\"9\" image=\"pin\"/></Category></Group></KVFavorits>",
                  FavouritesDB::ImportMode::Feed));
    // Two items, one event: item 32 has the image "pin", which names no traffic kind, and is
    // dropped.
    ASSERT_EQ(traffic.events.size(), 1u);
    EXPECT_EQ(traffic.events[0].id, 31u);
    // The kind is the number at the end of the image name: "traffic_2" gives 2.
    EXPECT_EQ(traffic.events[0].kind, 2u);
    EXPECT_EQ(traffic.events[0].title, "A13 jam");
    // The item carries no dates, yet its event must get an end after its start.
    EXPECT_GT(traffic.events[0].endTime, traffic.events[0].startTime);
    EXPECT_EQ(traffic.checks, 1);
    EXPECT_TRUE(databaseFree);
    // Traffic items go to the route finder and leave no row in the favourites table during the
    // import.
    EXPECT_EQ(favourites(), 0);
}

TEST_F(FavouritesImport, EachTrafficFeedReplacesTheEventsOfTheLast) {
    const std::string group = "<Group id=\"" + std::to_string(store->groupIdByName("traffic")) +
                              "\" name=\"traffic\"><Category name=\"Traffic\">";
    auto item = [](int id) {
        return "<Favorit id=\"" + std::to_string(id) + "\" name=\"Closed " + std::to_string(id) +
               "\" lat=\"47.2\" lon=\"9.5\" image=\"traffic_4\"/>";
    };
    // Wraps items in the traffic group. The group has to carry the store's own id for "traffic";
    // an empty string gives a valid feed without events.
    auto feed = [&](const std::string& items) {
        return std::string(kDeclaration) + "<KVFavorits>" + group + items + "</Category></Group></KVFavorits>";
    };
    auto ids = [&] {
        std::vector<uint32_t> held;
        for (const FeedTrafficEvent& event : traffic.events) held.push_back(event.id);
        return held;
    };
    const FavouritesDB::ImportMode mode = FavouritesDB::ImportMode::Feed;
    ASSERT_TRUE(importXml(feed(item(31) + item(32)), mode));
    // The same event again, and one gone: held once, the other dropped.
    ASSERT_TRUE(importXml(feed(item(31)), mode));
    EXPECT_EQ(ids(), std::vector<uint32_t>{31});
    // A damaged feed and another group's feed leave the events alone.
    const std::string damaged = feed(item(40));
    // Cut right after the "47" of the latitude, so the file ends inside an attribute. Item 40 must
    // not appear, nor may 31 be lost.
    EXPECT_FALSE(importXml(damaged.substr(0, damaged.find("47.2") + 2), mode));
    // A feed for "markets" succeeds, but as it holds no traffic group it must not count as a
    // traffic feed without events.
    ASSERT_TRUE(importXml(std::string(kDeclaration) +
                              "<KVFavorits><Group id=\"77\" name=\"markets\"><Category name=\"Farmers\">"
                              "<Favorit id=\"900\" name=\"Market\" lat=\"47.14\" lon=\"9.52\"/>"
                              "</Category></Group></KVFavorits>",
                          mode));
    EXPECT_EQ(ids(), std::vector<uint32_t>{31});
    // A feed without events clears them.
    ASSERT_TRUE(importXml(feed(""), mode));
    // An empty traffic group is a valid statement that there are no events, unlike the damaged
    // feed above, so the list is cleared.
    EXPECT_TRUE(traffic.events.empty());
}

TEST_F(FavouritesImport, TrafficEventsSurviveARestartWithTheirIds) {
    const int32_t trafficGroup = store->groupIdByName("traffic");
    CategoryRecord category;
    category.name = "Traffic";
    category.groupId = trafficGroup;
    ASSERT_TRUE(store->saveCategory(category, true, true));
    // Id and kind come first, then the position, the title and text, and the start and end in
    // seconds. 4000000000 lies in the year 2096, so the event has not run out, and it is above the
    // largest int32_t. The second event has id 0 and is not stored.
    traffic.events = {{501, 4, 100, 200, "Closed", "Works", 10, 4000000000u},
                      {0, 1, 1, 1, "No id", "", 10, 4000000000u}};
    ASSERT_TRUE(store->storeTrafficEvents());
    ASSERT_TRUE(store->storeTrafficEvents());  // stored again: updated, not doubled
    EXPECT_EQ(favourites(), 1);
    // A row a user could have made: it lies in the same category and has a traffic icon, but its
    // itemServerId is 0. It must not come back as an event, which is why one event is expected
    // after the restart.
    ASSERT_EQ(executeBound(db,
                           "INSERT INTO favourites (categoryId, name, iconName, itemServerId) VALUES (?1, "
                           "'Own', 'traffic_1', 0);",
                           {category.categoryId}),
              0);
    // Emptied first, so the events found after reopening can come from the database alone.
    traffic.events.clear();
    reopen();
    store->publishTrafficEvents();
    ASSERT_EQ(traffic.events.size(), 1u);
    EXPECT_EQ(traffic.events[0].id, 501u);
    EXPECT_EQ(traffic.events[0].kind, 4u);
    EXPECT_EQ(traffic.events[0].description, "Works");
    // The event as the details screen shows it.
    const FavouriteRecord shown = store->trafficRecord(traffic.events[0]);
    EXPECT_EQ(shown.categoryId, category.categoryId);
    EXPECT_EQ(shown.iconName, "traffic_4");
    EXPECT_EQ(shown.name, "Closed");
    EXPECT_EQ(shown.x, 100);
}

// Counts the statements a database runs, the virtual machine's steps they
// take and the commits: the measure of the work a store does.
struct WorkCounter {
    // Hooks into the connection for the lifetime of the object. SQLite keeps one trace callback
    // and one commit hook per connection, so two counters on the same database would push each
    // other out.
    explicit WorkCounter(DBManager& database) : handle(database.handle()) {
        sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, &onStatement, this);
        sqlite3_commit_hook(handle, &onCommit, this);
    }
    // Both callbacks hold a pointer to this object, so they must be taken off before it goes; the
    // connection has to be still open then.
    ~WorkCounter() {
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        sqlite3_commit_hook(handle, nullptr, nullptr);
    }
    // For SQLITE_TRACE_PROFILE, SQLite calls this as a statement finishes and passes the statement
    // as the third argument. The fourth, the time taken, is not used, as steps do not depend on
    // the speed of the machine.
    static int onStatement(unsigned, void* self, void* statement, void*) {
        auto* counter = static_cast<WorkCounter*>(self);
        ++counter->statements;
        // The last argument resets the statement's step counter after reading. Without it a
        // prepared statement that is run again would add its earlier steps a second time.
        counter->steps += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
        return 0;
    }
    static int onCommit(void* self) {
        ++static_cast<WorkCounter*>(self)->commits;
        // Zero lets the commit proceed; another value would turn it into a rollback.
        return 0;
    }
    // Borrowed from the DBManager and not closed here.
    sqlite3* handle;
    int64_t statements = 0;
    int64_t steps = 0;
    int commits = 0;
};

// Storing the route finder's traffic events is one transaction whose work
// per event stays the same however many events there are (a store that
// looked for each event through the whole table grew with their square).
TEST_F(FavouritesImport, StoringTrafficEventsTakesTheSameWorkPerEvent) {
    CategoryRecord category;
    category.name = "Traffic";
    category.groupId = store->groupIdByName("traffic");
    // The category is made beforehand, so creating it does not count towards the first, small
    // measurement.
    ASSERT_TRUE(store->saveCategory(category, true, true));
    struct Work {
        double statements;
        double steps;
    };
    // Fills the route finder with events of consecutive ids, stores them and returns statements
    // and steps divided by the number of events. The ids 1000 to 1099 and 100000 to 101999 do not
    // overlap, so the large batch starts out as new rows.
    auto workPerEvent = [this](uint32_t count, uint32_t firstId) {
        traffic.events.clear();
        for (uint32_t i = 0; i < count; ++i) {
            traffic.events.push_back({firstId + i, 4, int32_t(100 + i), 200, "Closed", "Works", 10, 4000000000u});
        }
        // Built after the list is filled, so it sees the storing and nothing before it.
        WorkCounter work(db);
        EXPECT_TRUE(store->storeTrafficEvents());
        // One commit for the whole batch. A commit per event would cost time on a slow card and
        // could leave half the events stored.
        EXPECT_EQ(work.commits, 1) << count << " events";
        return Work{double(work.statements) / count, double(work.steps) / count};
    };
    const Work few = workPerEvent(100, 1000);
    // The same first id twice: the first round inserts 2000 rows and the second finds them there
    // and updates them. Both ways must stay within the bounds.
    for (const uint32_t firstId : {100000u, 100000u}) {
        // Stored new, then again: updated in place.
        const Work many = workPerEvent(2000, firstId);
        // Statements that run once per call weigh more on 100 events than on 2000, so the larger
        // batch should come out no higher; 0.1 leaves a little room.
        EXPECT_LE(many.statements, few.statements + 0.1) << "statements per event";
        // The large batch has 20 times the events. A search through the whole table for each would
        // raise the steps per event by about that factor, far beyond the 2 allowed here.
        EXPECT_LT(many.steps, few.steps * 2)
            << "steps per event: " << few.steps << " for 100 events, " << many.steps << " for 2000";
    }
    // 100 + 2000: the second large round added nothing, and rows of events the route finder no
    // longer holds stay in the table.
    EXPECT_EQ(favourites(), 2100);
}

TEST_F(FavouritesImport, FeedEventsComeBackWhenTheirCategoryWasNeverStored) {
    // A traffic feed hands its events to the route finder without storing
    // the category "Traffic"; the shutdown makes it so they are found again.
    ASSERT_EQ(store->categoryIdByName("Traffic", store->groupIdByName("traffic")), 0);
    traffic.events = {{501, 4, 100, 200, "Closed", "Works", 10, 4000000000u}};
    // Storing has to create the missing category itself. Without one the rows would have no place
    // in which publishTrafficEvents finds them after the restart.
    ASSERT_TRUE(store->storeTrafficEvents());
    traffic.events.clear();
    reopen();
    store->publishTrafficEvents();
    ASSERT_EQ(traffic.events.size(), 1u);
    EXPECT_EQ(traffic.events[0].id, 501u);
    EXPECT_EQ(traffic.events[0].title, "Closed");
}

TEST_F(FavouritesImport, CsvColumnsAreFoundByTheirHeaderNames) {
    // The category takes the name of the file without its ending. The line starting with # is
    // passed over, and phone stands before the coordinates here, so columns must be found by name
    // and not by position. The apostrophe in O'Reilly's would break an SQL text put together
    // without quoting or bound values.
    ASSERT_TRUE(importFile("Liechtenstein museums.csv",
                           "# museums of the extract\n"
                           "name;phone;latitude;longitude;description;\n"
                           "Kunstmuseum Liechtenstein;+423 235 03 00;47.1393;9.5218;Moderne Kunst;\n"
                           "O'Reilly's Pub;;47.1410;9.5210;;\n"));
    const int32_t category = store->categoryIdByName("Liechtenstein museums", 6);
    ASSERT_NE(category, 0);
    EXPECT_EQ(namesIn(category), (std::vector<std::string>{"Kunstmuseum Liechtenstein", "O'Reilly's Pub"}));
    const int32_t id =
        store->findFavourite("Kunstmuseum Liechtenstein", degreesToUnitsD(9.5218), degreesToUnitsD(47.1393), category);
    ASSERT_NE(id, 0);
    EXPECT_EQ(store->getFavourite(id)->phone, "+423 235 03 00");
    EXPECT_EQ(store->getFavourite(id)->description, "Moderne Kunst");
}

TEST_F(FavouritesImport, CsvLayoutsOfOtherProgramsKeepEveryColumn) {
    // Lines without a closing separator keep their last column; a comma
    // file with quoted cells, blanks after its commas, line ends of another
    // system and a blank last line reads the same places.
    struct Case {
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {"semicolons.csv",
         "name;latitude;longitude;address;description\n"
         "Kunstmuseum;47.1393;9.5218;St\xE4"
         "dtle 32;Moderne Kunst\n"
         "Rathaus \"Vaduz\";47.1410;9.5210;;Sitz der Gemeinde\n"},
        {"commas.csv",
         "name, latitude, longitude, address, description\r\n"
         "Kunstmuseum, 47.1393, 9.5218, St\xE4"
         "dtle 32, Moderne Kunst\r\n"
         "\"Rathaus \"\"Vaduz\"\"\", 47.1410, 9.5210, , Sitz der Gemeinde\r\n"
         "\r\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(importFile(c.file, c.text)) << c.file << ": " << lastMessage;
        std::string category(c.file);
        // Builds the expected category name, the file name up to its dot with the first letter
        // raised: "semicolons.csv" gives "Semicolons", where the dot is at 10 and substr takes the
        // 9 letters after the first.
        category = std::string(1, char(std::toupper(category[0]))) + category.substr(1, category.find('.') - 1);
        const int32_t id = store->categoryIdByName(category, 6);
        // The same name is written in two ways. In the semicolon file the quotation marks stand
        // bare inside an unquoted cell and are kept; in the comma file the cell is quoted and each
        // doubled mark stands for one.
        ASSERT_EQ(namesIn(id), (std::vector<std::string>{"Kunstmuseum", "Rathaus \"Vaduz\""})) << c.file;
        const int32_t museum =
            store->findFavourite("Kunstmuseum", degreesToUnitsD(9.5218), degreesToUnitsD(47.1393), id);
        ASSERT_NE(museum, 0) << c.file;
        // The byte \xE4 of the file is stored as the UTF-8 pair \xC3\xA4.
        EXPECT_EQ(store->getFavourite(museum)->address,
                  "St\xC3\xA4"
                  "dtle 32")
            << c.file;
        EXPECT_EQ(store->getFavourite(museum)->description, "Moderne Kunst") << c.file;
        const int32_t hall =
            store->findFavourite("Rathaus \"Vaduz\"", degreesToUnitsD(9.5210), degreesToUnitsD(47.1410), id);
        ASSERT_NE(hall, 0) << c.file;
        // The Rathaus has an empty address cell. It has to hold its place, or the description
        // would slide into the address column.
        EXPECT_EQ(store->getFavourite(hall)->description, "Sitz der Gemeinde") << c.file;
    }
}

TEST_F(FavouritesImport, CsvInIso88591IsStoredAsUtf8) {
    ASSERT_TRUE(importFile("lat1.csv", "name;latitude;longitude;\nSch\xF6nes Caf\xE9;47.1;9.5;\n"));
    // The bytes F6 and E9, one per character in the file, become the pairs C3 B6 and C3 A9.
    // "lat1.csv" gives the category "Lat1".
    EXPECT_EQ(namesIn(store->categoryIdByName("Lat1", 6)), std::vector<std::string>{"Sch\xC3\xB6nes Caf\xC3\xA9"});
}

TEST_F(FavouritesImport, BadCsvRollsBackEverything) {
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    // Comment lines count in the numbers reported: in short.csv the header is 1, A is 2, the
    // comment 3 and the faulty B 4. A user can then go straight to the place in an editor.
    const Case cases[] = {
        {"noheader.csv", "# places\nname;latitude;\nA;47;\n",
         "Reading stopped: line 2: the header names no latitude, longitude or name"},
        {"short.csv", "name;latitude;longitude;\nA;47.1;9.5;\n# a comment\nB;47;\n",
         "Reading stopped: line 4: fewer than three fields"},
        // A line cut before the name column is reported, not skipped.
        {"cut.csv", "latitude,longitude,description,name\n47.1,9.5,Museum,Kunsthaus\n47.2,9.6,Museum\n",
         "Reading stopped: line 3: no latitude, longitude or name"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(importFile(c.name, c.text)) << c.name;
        EXPECT_EQ(lastMessage, c.message) << c.name;
    }
    EXPECT_EQ(favourites(), 0);
    // short.csv and cut.csv each hold a good place before the faulty one. Neither that place nor
    // the category made for the file may remain, which leaves the three defaults.
    EXPECT_EQ(count("SELECT count(1) FROM categories;"), 3);
}

TEST_F(FavouritesImport, ImpossibleCoordinatesRefuseTheFileWithTheirLine) {
    // Places that cannot be on the earth are never stored at (0,0) or
    // anywhere else: the file is refused, naming the line and the value.
    struct Case {
        const char* latitude;
        const char* longitude;
        const char* fault;
    };
    // Values that parse as floating point but are not finite are reported as no number, in quotes.
    // Finite values beyond 90 or 180 degrees are reported as out of range, in the form the file
    // has them.
    const Case cases[] = {
        {"nan", "9.5", "latitude \"nan\" is no number"},          {"47.1", "inf", "longitude \"inf\" is no number"},
        {"-inf", "9.5", "latitude \"-inf\" is no number"},        {"95", "9.5", "latitude 95 is out of range"},
        {"-90.5", "9.5", "latitude -90.5 is out of range"},       {"47.1", "720", "longitude 720 is out of range"},
        {"47.1", "-180.01", "longitude -180.01 is out of range"},
    };
    for (const Case& c : cases) {
        const std::string csv =
            "name;latitude;longitude;\nGood;47.1;9.5;\nBad;" + std::string(c.latitude) + ";" + c.longitude + ";\n";
        EXPECT_FALSE(importFile("bad.csv", csv)) << c.fault;
        EXPECT_EQ(lastMessage, "Reading stopped: line 3: " + std::string(c.fault));

        ProgressJob job;
        const std::string xml = std::string(kDeclaration) +
                                "<KVFavorits><Category name=\"Odd\">\n<Favorit name=\"Good\" lat=\"47.1\" "
                                "lon=\"9.5\"/>\n<Favorit name=\"Bad\" lat=\"" +
                                c.latitude + "\" lon=\"" + c.longitude + "\"/>\n</Category></KVFavorits>";
        // The exchange format reader must word the same fault in the same way as the CSV reader;
        // just the line number differs.
        EXPECT_FALSE(store->importXml(dir.write("bad.xml", xml), &job, FavouritesDB::ImportMode::User, nullptr));
        EXPECT_EQ(job.message(), "Reading stopped: line 4: " + std::string(c.fault));
    }
    EXPECT_EQ(favourites(), 0);
    // The limits themselves are places.
    EXPECT_TRUE(importFile("edges.csv", "name;latitude;longitude;\nNorth;90;180;\nSouth;-90;-180;\n"));
    EXPECT_EQ(favourites(), 2);
}

TEST_F(FavouritesImport, CancelledImportRollsBack) {
    std::string csv = "name;latitude;longitude;\n";
    for (int i = 0; i < 50; ++i) {
        csv += "P" + std::to_string(i) + ";47.1;9.5;\n";
    }
    ProgressJob job(dir.write("many.csv", csv));
    // Set before the import starts. The job still has to end as done, with its message, and the
    // category "Many" must not stay behind.
    job.cancel = true;
    EXPECT_FALSE(store->importFileJob(job));
    EXPECT_TRUE(job.done);
    EXPECT_EQ(job.message(), "Cancelled.");
    EXPECT_EQ(favourites(), 0);
    EXPECT_EQ(store->categoryIdByName("Many", 6), 0);
}

TEST_F(FavouritesImport, KmlOfAnotherProgramIsRead) {
    const std::string fixture = std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/kml/kmlsamples.kml";
    ProgressJob job(fixture);
    EXPECT_TRUE(store->importKml(job));
    EXPECT_EQ(job.message(), "Import finished.");
    EXPECT_GT(favourites(), 5);
    // Placemarks of folders go into categories named after them.
    EXPECT_NE(store->categoryIdByName("Placemarks", 6), 0);

    ProgressJob noPoints(std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/kml/extendeddata.kml");
    const int64_t before = favourites();
    // The return value is left open on purpose; what matters is that a file without usable points
    // adds no favourite.
    store->importKml(noPoints);
    EXPECT_EQ(favourites(), before);
}

TEST_F(FavouritesImport, KmlTextsJoinAndBadCoordinatesAreDropped) {
    // Line breaks and indentation within a name are folded into single blanks, as in
    // "Schloss\n\tVaduz". A placemark with unusable coordinates is skipped and the rest imported,
    // unlike CSV and exchange files, which are refused as a whole.
    ASSERT_TRUE(importFile("x.kml",
                           "<?xml version=\"1.0\"?><kml><Document><Folder><name>Castles of\n   Liechtenstein</name>"
                           "<Placemark><name>Schloss\n\tVaduz</name><Point><coordinates>9.5247,47.1396,0</coordinates>"
                           "</Point></Placemark>"
                           "<Placemark><name>No comma</name><Point><coordinates>9.52 47.14</coordinates></Point>"
                           "</Placemark>"
                           "<Placemark><name>Nonsense</name><Point><coordinates>abc,def</coordinates></Point>"
                           "</Placemark></Folder></Document></kml>"));
    const int32_t category = store->categoryIdByName("Castles of Liechtenstein", 6);
    EXPECT_EQ(namesIn(category), std::vector<std::string>{"Schloss Vaduz"});
}

TEST_F(FavouritesImport, KmlWithoutFavouritesIsRolledBack) {
    // Finding nothing is no failure, so the import returns true and says so in its message. The
    // category "Empty" made along the way is taken back.
    EXPECT_TRUE(importFile("empty.kml", "<kml><Document><Folder><name>Empty</name></Folder></Document></kml>"));
    EXPECT_EQ(lastMessage, "The file holds nothing to import.");
    EXPECT_EQ(store->categoryIdByName("Empty", 6), 0);
    EXPECT_FALSE(importFile("notes.txt", "hello"));
}

TEST_F(FavouritesImport, DownloadedIconNamesStayInsideTheIconFolder) {
    // The icon's file name in the KML contains a path upwards. Its last part alone is kept, and
    // the content of the CDATA section is written as the bytes of the icon.
    ASSERT_TRUE(importFile("icon.kml",
                           "<kml><Document><Folder><name>Shared</name><icon filename=\"../../evil.png\">"
                           "<![CDATA[PNGDATA]]></icon><Placemark><name>P</name><Point><coordinates>9.5,47.1"
                           "</coordinates></Point></Placemark></Folder></Document></kml>"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "images_favorites" / "evil.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "evil.png"));
    // The category refers to a downloaded icon by its path below the data folder, with a leading
    // slash.
    EXPECT_EQ(store->getCategory(store->categoryIdByName("Shared", 6))->icon, "/images_favorites/evil.png");
}

// Table 6 of the program's English or German texts as the global table.
void loadMessages(const std::string& language) {
    // Reads the language source of the program, compiles table 6 in memory and loads the result,
    // so the tests see the texts the program would show. An ASSERT that fails here leaves this
    // function, not the calling test. The table is global, so a caller has to clear it afterwards.
    std::ifstream in(std::string(KORVEL_SOURCE_DIR) + "/data/lang/" + language + ".txt");
    std::stringstream source;
    source << in.rdbuf();
    langc::LanguageSource texts;
    std::string bytes, error;
    ASSERT_TRUE(langc::parseLanguageSource(source.str(), texts, error)) << error;
    ASSERT_TRUE(langc::writeLanguageTable(6, texts[6], 1, bytes, error)) << error;
    ASSERT_TRUE(LanguageTable::global().loadTable(bytes, 6)) << LanguageTable::global().lastError();
}

// An icon above the bound is left out and the closing message says so, in
// the language of the texts; the category and its places are stored, and
// so is a small icon.
TEST_F(FavouritesImport, AnOversizeIconIsLeftOutAndSaid) {
    // Builds a folder with an icon and one place, named after the folder: "Huge" gives Huge.png
    // and "Huge place".
    const auto folder = [](const std::string& name, const std::string& icon) {
        return "<Folder><name>" + name + "</name><icon filename=\"" + name + ".png\"><![CDATA[" + icon +
               "]]></icon><Placemark><name>" + name +
               " place</name><Point><coordinates>9.5,47.1"
               "</coordinates></Point></Placemark></Folder>";
    };
    // 256 * 1024 + 1 bytes is one more than the bound allows, so a comparison that is off by one
    // shows up.
    ASSERT_TRUE(importFile("icons.kml", "<kml><Document>" + folder("Huge", std::string(256 * 1024 + 1, 'x')) +
                                            folder("Small", "PNGDATA") + "</Document></kml>"));
    // No table has been loaded in this test yet, and the message begins with "Import finished.";
    // with the English table it begins with "Finished.". The loop below can therefore tell that
    // the text comes from the table.
    EXPECT_EQ(lastMessage, "Import finished. The icon of \"Huge\" was left out: it is larger than 256 KB.");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "images_favorites" / "Huge.png"));
    EXPECT_EQ(namesIn(store->categoryIdByName("Huge", 6)), std::vector<std::string>{"Huge place"});
    EXPECT_EQ(test::fileBytes(dir.path() / "images_favorites" / "Small.png"), "PNGDATA");

    for (const auto& [language, said] :
         {std::pair{"en", "Finished. The icon of \"Large\" was left out: it is larger than 256 KB."},
          std::pair{"de", "Abgeschlossen. Das Symbol von \"Large\" wurde ausgelassen: Es ist größer als 256 KB."}}) {
        loadMessages(language);
        EXPECT_TRUE(
            importFile(std::string("icons-") + language + ".kml",
                       "<kml><Document>" + folder("Large", std::string(256 * 1024 + 1, 'x')) + "</Document></kml>"));
        EXPECT_EQ(lastMessage, said);
        // Clears the shared table, so the other tests, which expect "Import finished.", do not
        // meet German or English texts from here.
        LanguageTable::global().clear();
    }
}

// The icons of one import are bounded together too: 20 categories with
// icons of 250 KB store the first 16 (4 MB at most) and leave out the rest,
// which the closing message counts; their categories and places are stored.
TEST_F(FavouritesImport, TheIconsOfOneImportAreBoundedTogether) {
    std::string kml = "<kml><Document>";
    for (int i = 0; i < 20; ++i) {
        const std::string name = "C" + std::to_string(i);
        kml += "<Folder><name>" + name + "</name><icon filename=\"" + name + ".png\"><![CDATA[" +
               std::string(250 * 1024, 'x') + "]]></icon><Placemark><name>" + name +
               " place</name><Point><coordinates>9.5,47.1</coordinates></Point></Placemark></Folder>";
    }
    ASSERT_TRUE(importFile("many-icons.kml", kml + "</Document></kml>"));
    EXPECT_EQ(lastMessage,
              "Import finished. The icons of 4 categories were left out: one import stores at most 4 MB of icons.");
    uintmax_t stored = 0;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "images_favorites")) {
        stored += entry.file_size();
        ++files;
    }
    // 16 icons of 256000 bytes make 4096000, within the 4194304 bytes of 4 MB; a seventeenth would
    // bring it to 4352000. That leaves 20 - 16 = 4 for the message.
    EXPECT_EQ(files, 16);
    EXPECT_LE(stored, 4u * 1024 * 1024);
    // The last category lost its icon but must keep its place.
    EXPECT_EQ(namesIn(store->categoryIdByName("C19", 6)), std::vector<std::string>{"C19 place"});
}

TEST_F(FavouritesImport, FolderConversionPicksTheCharacterSetByFileName) {
    // The conversion takes its character tables from this archive, one per character set.
    writeCharTableArchive(dir.file("voices/VoxaEN.zbi"), {"ISO-8859-1", "ISO-8859-2"});
    // "Gdańsk" in ISO-8859-2, "Zürich" in ISO-8859-1.
    const std::string polish = std::string(kDeclaration) +
                               "<KVFavorits><Category name=\"Polska\"><Favorit name=\"Gda\xF1sk\" lat=\"54.35\" "
                               "lon=\"18.65\"/></Category></KVFavorits>";
    // The byte F1 is "ń" in ISO-8859-2 and "ñ" in ISO-8859-1, so the result shows which table was
    // used. The declaration claims UTF-8 for both, hence the choice by file name. The second file
    // repeats the first and must not store Gdańsk twice.
    dir.write("old/POLCZESVK_1.xml", polish);
    dir.write("old/POLCZESVK_2.xml", polish);
    dir.write("old/west.xml", std::string(kDeclaration) +
                                  "<KVFavorits><Category name=\"West\"><Favorit name=\"Z\xFCrich\" lat=\"47.37\" "
                                  "lon=\"8.54\"/></Category></KVFavorits>");
    // Well-formed and with a place in it, yet passed over because of its file name.
    dir.write("old/settings.xml", std::string(kDeclaration) +
                                      "<KVFavorits><Category name=\"Skipped\"><Favorit "
                                      "name=\"S\" lat=\"1\" lon=\"1\"/></Category></KVFavorits>");
    ProgressJob job;
    EXPECT_TRUE(store->importFolder(&job));
    EXPECT_TRUE(job.done);
    EXPECT_EQ(namesIn(store->categoryIdByName("Polska", 6)), std::vector<std::string>{"Gda\xC5\x84sk"});
    EXPECT_EQ(namesIn(store->categoryIdByName("West", 6)), std::vector<std::string>{"Z\xC3\xBCrich"});
    EXPECT_EQ(store->categoryIdByName("Skipped", 6), 0);
}

TEST(CharTableText, LongEntriesGrowTheOutput) {
    CharTable table;
    std::string text;
    for (int code = 0; code < 256; ++code) {
        char record[40];
        // A record holds the character code in hex, two numbers and then the output bytes in hex;
        // the 4 is the number of those bytes.
        std::snprintf(record, sizeof record, "%x 0 4 f0 9f 98 80", code);
        std::string line(record);
        // Records have a fixed length: filled with blanks to one less than kRecordLength, with the
        // line break as the last character.
        line.resize(CharTable::kRecordLength - 1, ' ');
        text += line + "\n";
    }
    ASSERT_TRUE(table.parse(text));
    // Three characters in, twelve bytes out. The output is four times the input here, so a buffer
    // sized after the input would be too short.
    EXPECT_EQ(table.convert("ab'"), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    EXPECT_FALSE(table.parse("zz"));
}

}  // namespace
}  // namespace korvel::test
