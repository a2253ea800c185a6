/*
 * Imports camera files in KML and CSV into a real alert store and judges each run by its progress
 * fields and by rows counted in the main database. Small builders produce the KML text, and a
 * table of cases drives one loop that resets the folders, seeds old alerts, provides the file and
 * imports it. Further tests go through the import list, where importList() reads the list first
 * and importPaths() then feeds importFiles(). The description parser is also tested alone, without
 * a store.
 */
#include "AlertsFixture.h"

#include "alerts/AlertImportParsers.h"
#include "storage/DBManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <utility>

namespace korvel {
namespace {

using test::kAustria;
using test::kLiechtenstein;

// Joins the texts without escaping, so a name or description must not hold characters that XML
// reserves. An empty description or lookAt leaves its whole element out, which is how the cases
// get placemarks with these parts missing.
std::string placemark(const std::string& name, const std::string& description, const std::string& coordinates,
                      const std::string& lookAt = {}) {
    std::string out = "<Placemark><name>" + name + "</name>";
    if (!description.empty()) out += "<description>" + description + "</description>";
    if (!lookAt.empty()) out += "<LookAt>" + lookAt + "</LookAt>";
    return out + "<Point><coordinates>" + coordinates + "</coordinates></Point></Placemark>\n";
}

// The result is a complete document, so text appended to it lies after the closing root element.
// The malformed case relies on this: its placemark has been read and counted by the time the
// parser fails.
std::string kml(const std::string& placemarks) {
    return "<?xml version=\"1.0\"?>\n<kml><Document>\n" + placemarks + "</Document></kml>\n";
}

// Bytes without a pattern, the same in every run.
std::string randomBytes(size_t count) {
    // The standard fixes the number sequence of mt19937 for a given seed, so a failure with these
    // bytes repeats on other platforms too.
    std::mt19937 generator(86);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// KML puts longitude before latitude. From 9 degrees of longitude on, the fake map decides by
// latitude alone, with the border at 47.3: 47.141 and 47.238 fall to Liechtenstein, 47.503 to
// Austria.
const std::string kVaduz = "9.521,47.141,0";
const std::string kFeldkirch = "9.598,47.238,0";  // Liechtenstein in the fake map
const std::string kBregenz = "9.747,47.503,0";    // Austria in the fake map

struct ImportCase {
    const char* label;
    const char* file;     // name in the speedcams folder; a fixture when content is empty
    std::string content;  // "<dir>" makes the name a folder: a file that cannot be read
    bool cancel;
    bool ok;
    // Compared with messageText, which separates outcomes that ok cannot: an error and a cancelled
    // import both come with false.
    int text;
    // The expected counter of the progress, not a number of stored rows: the malformed KML has
    // counted 1 when it fails, yet after the rollback its row is not there.
    int imported;
    // Pairs of an SQL condition on the alerts table and the number of rows that must match it, old
    // alerts included.
    std::vector<std::pair<const char*, int>> rows;  // main database rows after the import
};

// Before every case the main database holds one old alert in each of the
// countries 123, 13 and 40.
std::vector<ImportCase> importCases() {
    // At speed 50 an alert without a range of its own is expected to get 200, while 80 in KML and
    // 60 in CSV give 500. A range of 300 in the LookAt is kept as it is.
    const std::string speed50 = "speed=50;units=kph;type=fixed";
    // A country's old alerts give way once per import. With two countries, a and c belong to 123
    // and b to 13, so 123 ends with 2 rows; clearing it again on the return from b to c would
    // leave 1. Country 40 receives nothing and keeps its old row. Where all placemarks are
    // refused, as in the KML with places off the earth, the old alert stays. A place on the earth
    // but outside the maps is refused in KML, yet stored under country 0 from CSV.
    return {
        {"real cameras from the extract",
         "schaanwald.kml",
         "",
         false,
         true,
         kImportDone,
         7,
         {{"country_code='123'", 7}, {"country_code='13'", 1}, {"name='Speed camera 11093'", 1}}},
        {"two countries cleared once",
         "two.kml",
         kml(placemark("a", speed50, kVaduz) + placemark("b", speed50, kBregenz) + placemark("c", speed50, kFeldkirch)),
         false,
         true,
         kImportDone,
         3,
         {{"country_code='123'", 2}, {"country_code='13'", 1}, {"name='b'", 1}, {"country_code='40'", 1}}},
        {"descriptions decide",
         "rules.kml",
         kml(placemark("zero", "speed=0;units=kph;type=fixed", kVaduz) +
             placemark("kmh", "speed=50;units=km/h;type=fixed", kVaduz) + placemark("none", "", kVaduz) +
             placemark("long type", "speed=50;units=kph;type=abcdefghijklmnopqrst", kVaduz) +
             placemark("outside the maps", speed50, "8.5,47.1,0") +
             placemark("miles", "speed=30;units=mph;type=trigger_f", kVaduz)),
         false,
         true,
         kImportDoneWithRefusals,
         1,
         {{"country_code='123'", 1}, {"name='miles' AND speed_units='mph'", 1}}},
        {"placemark without LookAt",
         "plain.kml",
         kml(placemark("slow", speed50, kVaduz) + placemark("fast", "speed=80;units=kph;type=fixed", kVaduz) +
             placemark("aimed", speed50, kVaduz, "<range>300</range><heading>45</heading>")),
         false,
         true,
         kImportDone,
         3,
         {{"name='slow' AND range='200' AND heading='-1' AND distance_units=''", 1},
          {"name='fast' AND range='500' AND heading='-1'", 1},
          {"name='aimed' AND range='300' AND heading='45' AND distance_units='mt'", 1}}},
        {"malformed XML rolls back",
         "broken.kml",
         kml(placemark("a", speed50, kVaduz)) + "<<<",
         false,
         false,
         kImportError,
         1,
         {{"country_code='123'", 1}, {"name='a'", 0}}},
        {"cancelled KML rolls back",
         "cancel.kml",
         kml(placemark("a", speed50, kVaduz)),
         true,
         false,
         kImportCancelled,
         0,
         {{"country_code='123'", 1}}},
        {"unreadable KML", "folder.kml", "<dir>", false, false, kImportError, 0, {{"country_code='123'", 1}}},
        {"real cameras as CSV",
         "schaanwald.csv",
         "",
         false,
         true,
         kImportDone,
         7,
         {{"country_code='123'", 7}, {"heading='-1' AND type='fixed' AND range='200'", 7}}},
        {"CSV header of 11 fields",
         "h11.csv",
         "a;b;c;d;e;f;g;h;i;j;k;\n47.14;9.52;;x;;;;50;;;;;\n",
         false,
         false,
         kImportError,
         0,
         {{"country_code='123'", 1}}},
        {"CSV header of 13 fields",
         "h13.csv",
         "a;b;c;d;e;f;g;h;i;j;k;l;m;\n47.14;9.52;;x;;;;50;;;;;\n",
         false,
         false,
         kImportError,
         0,
         {{"country_code='123'", 1}}},
        {"CSV row of 7 fields and one outside the maps",
         "short.csv",
         "a;b;c;d;e;f;g;h;i;j;k;l;\n47.14;9.52;;short;;;;\n47.14;9.52;;ok;;;;60;\n47.1;8.5;;nowhere;;;;70;\n",
         false,
         true,
         kImportDoneWithRefusals,
         2,
         {{"country_code='123'", 1}, {"name='ok' AND range='500'", 1}, {"country_code='0'", 1}}},
        {"CSV rows off the earth and an overlong name",
         "off.csv",
         "a;b;c;d;e;f;g;h;i;j;k;l;\n95;9.52;;north;;;;50;\n47.14;720;;east;;;;50;\n-91;9.52;;south;;;;50;\n"
         "47.14;-181;;west;;;;50;\n47.14;9.52;;" +
             std::string(5000, 'n') + ";;;;50;\n47.14;9.52;;ok;;;;60;\n",
         false,
         true,
         kImportDoneWithRefusals,
         1,
         {{"country_code='123'", 1}, {"name='ok'", 1}, {"country_code='0'", 0}, {"length(name) > 200", 0}}},
        {"KML placemarks off the earth",
         "off.kml",
         kml(placemark("north", speed50, "9.52,95,0") + placemark("east", speed50, "720,47.14,0") +
             placemark(std::string(300, 'n'), speed50, kVaduz)),
         false,
         true,
         kImportDoneWithRefusals,
         0,
         {{"country_code='123'", 1}}},
        {"random bytes as KML",
         "noise.kml",
         randomBytes(100000),
         false,
         false,
         kImportError,
         0,
         {{"country_code='123'", 1}}},
        {"KML without placemarks", "empty.kml", kml(""), false, true, kImportNothing, 0, {{"country_code='123'", 1}}},
        {"cancelled CSV rolls back",
         "cancel.csv",
         "a;b;c;d;e;f;g;h;i;j;k;l;\n47.14;9.52;;x;;;;50;\n",
         true,
         false,
         kImportCancelled,
         0,
         {{"country_code='123'", 1}}},
        {"unreadable CSV", "folder.csv", "<dir>", false, false, kImportError, 0, {{"country_code='123'", 1}}},
    };
}

class AlertImportTest : public ::testing::Test, public test::AlertsFixture {
protected:
    // The three rows share one place and differ in country code, since insertAlert() is handed the
    // code and no map. A failed ASSERT in here leaves only this helper, not the test that called
    // it.
    void addOldAlerts() {
        DBManager db;
        bool created = false;
        ASSERT_EQ(db.open(userFolder() + "/alerts", created), 0);
        // The 40 is written as uint16_t because the elements of a braced list in a range-for must
        // all have one type.
        for (uint16_t country : {kLiechtenstein, kAustria, uint16_t{40}}) {
            AlertImportRecord old;
            old.name = "old";
            old.lat = 47.14;
            old.lon = 9.52;
            old.speed = 80;
            old.type = "fixed";
            old.countryCode = country;
            ASSERT_EQ(AlertsDB::insertAlert(db, old), 0);
        }
    }
};

// Gives each case its own folders and store, so that rows or files of one case cannot change the
// counts of the next. SCOPED_TRACE adds the label to a failure, as all cases fail at the same few
// statements.
TEST_F(AlertImportTest, OutcomeTable) {
    for (const ImportCase& c : importCases()) {
        SCOPED_TRACE(c.label);
        // The store of the previous pass was destroyed at the end of the loop body, so it no
        // longer uses these folders when they go.
        std::filesystem::remove_all(dataFolder());
        std::filesystem::remove_all(userFolder());
        std::filesystem::create_directories(speedcams());
        std::filesystem::create_directories(userFolder());
        // The store has to come first: making it creates the main database with its table, and the
        // old alerts are then inserted through a separate connection.
        std::unique_ptr<AlertsDB> store = makeStore();
        addOldAlerts();
        AlertImportProgress progress;
        progress.path = speedcams() + "/" + c.file;
        if (c.content.empty()) {
            std::filesystem::copy_file(fixture(c.file), progress.path);
        } else if (c.content == "<dir>") {
            std::filesystem::create_directories(progress.path);
            std::filesystem::create_directories(progress.path + "/inside");
        } else {
            dir.write("data/speedcams/" + std::string(c.file), c.content);
        }
        // The flag is already set when a cancelled case begins, so the import has to stop before
        // it counts anything: imported is expected to be 0 and the old row to be still there.
        std::atomic<bool> cancel{c.cancel};
        const bool ok = std::string(c.file).ends_with(".csv") ? store->importCsvFile(progress, &cancel)
                                                              : store->importKmlFile(progress, &cancel);
        EXPECT_EQ(ok, c.ok);
        EXPECT_TRUE(progress.finished);
        EXPECT_EQ(progress.messageText, c.text);
        EXPECT_EQ(progress.imported, c.imported);
        // Compares two conditions, so it also demands that skipped is 0 for every outcome other
        // than kImportDoneWithRefusals, failed and cancelled runs included.
        EXPECT_EQ(progress.skipped > 0, c.text == kImportDoneWithRefusals) << progress.skipped << " skipped";
        // Refused rows count as skipped and not as failed statements, so this stays 0 even in the
        // cases with refusals.
        EXPECT_EQ(progress.failedStatements, 0);
        // mainRows() gives -1 when the database cannot be opened, so that failure does not pass
        // for an expected 0.
        for (const auto& [condition, count] : c.rows) EXPECT_EQ(mainRows(condition), count) << condition;
        if (ok) {
            EXPECT_EQ(progress.percentage, 100);
        }
        // A position is asked for only where content was read and found wrong, as with a CSV
        // header of 11 fields. A folder in place of the file has no text to point into.
        if (c.text == kImportError && c.content != "<dir>") {
            EXPECT_GT(progress.errorPosition, 0);
        }
    }
}

// The import list names files of the speedcams folder; a name that could
// lead out of it is never followed.
TEST_F(AlertImportTest, ImportListNamesOnlyFilesOfItsFolder) {
    // Names under the filename column carry no extension: schaanwald leads to schaanwald.kml.
    // There is no file for gone, and the other four contain path parts, so one of the six names is
    // left.
    dir.write("data/speedcams/alerts.lst",
              "# lists\nfilename;\nschaanwald;\ngone;\n../outside;\n/etc/passwd;\nsub\\x;\n..;\n");
    std::filesystem::copy_file(fixture("schaanwald.kml"), speedcams() + "/schaanwald.kml");
    // This file exists exactly where ../outside would lead, so its absence from the result shows
    // that the name was refused and not merely that nothing was found.
    dir.write("data/outside.kml", kml(placemark("evil", "speed=50;units=kph;type=fixed", kVaduz)));
    std::unique_ptr<AlertsDB> store = makeStore();
    store->importList();
    ASSERT_EQ(store->importPaths().size(), 1u);
    EXPECT_TRUE(store->importPaths()[0].ends_with("/speedcams/schaanwald.kml"));
    EXPECT_FALSE(store->nothingToImport());

    AlertImportProgress progress;
    // importFiles() takes its input from paths, unlike the single-file imports, which are given
    // path.
    progress.paths = store->importPaths();
    EXPECT_TRUE(store->importFiles(progress, nullptr));
    EXPECT_EQ(mainRows("country_code='123'"), 7);
    EXPECT_EQ(mainRows("name='evil'"), 0);
    EXPECT_TRUE(store->nothingToImport());
    EXPECT_FALSE(std::filesystem::exists(speedcams() + "/alerts.lst"));
    EXPECT_EQ(store->currentCountry(), kLiechtenstein) << "the import reloads the country";
    EXPECT_EQ(store->loadedCount(), 7u);
}

// A list that could not be removed after its import (a read-only card) is
// remembered on the device and not offered again; a list changed since is.
TEST_F(AlertImportTest, AnImportedListThatStaysIsNotOfferedAgain) {
    const std::string list = speedcams() + "/alerts.lst";
    dir.write("data/speedcams/alerts.lst", "filename;\nschaanwald;\n");
    std::filesystem::copy_file(fixture("schaanwald.kml"), speedcams() + "/schaanwald.kml");
    // Taken before the import, because a successful import removes the list and its time with it.
    const std::filesystem::file_time_type listed = std::filesystem::last_write_time(list);
    {
        // This store lives only in the block, so what the next one knows about the list must come
        // from storage and not from memory.
        std::unique_ptr<AlertsDB> store = makeStore();
        store->importList();
        AlertImportProgress progress;
        progress.paths = store->importPaths();
        ASSERT_TRUE(store->importFiles(progress, nullptr));
    }
    // The card kept the list as it was.
    dir.write("data/speedcams/alerts.lst", "filename;\nschaanwald;\n");
    // Writing the file gave it a new time; setting the old one back makes it equal to the imported
    // list in content and time.
    std::filesystem::last_write_time(list, listed);
    {
        std::unique_ptr<AlertsDB> store = makeStore();
        store->importList();
        EXPECT_TRUE(store->nothingToImport());
        EXPECT_TRUE(store->importPaths().empty());
    }
    // The content stays the same and only the time moves on by 60 seconds, which is enough for the
    // list to count as changed. The single path found afterwards also shows that the import left
    // schaanwald.kml in its folder.
    std::filesystem::last_write_time(list, listed + std::chrono::seconds(60));
    std::unique_ptr<AlertsDB> store = makeStore();
    store->importList();
    EXPECT_FALSE(store->nothingToImport());
    EXPECT_EQ(store->importPaths().size(), 1u);
}

// The list counts as read, but no column is called filename, so schaanwald is not taken for a file
// although schaanwald.kml exists. importFiles() without paths then reports false.
TEST_F(AlertImportTest, ImportListWithoutFilenameColumnImportsNothing) {
    dir.write("data/speedcams/alerts.lst", "name;\nschaanwald;\n");
    std::filesystem::copy_file(fixture("schaanwald.kml"), speedcams() + "/schaanwald.kml");
    std::unique_ptr<AlertsDB> store = makeStore();
    store->importList();
    EXPECT_TRUE(store->importListRead());
    EXPECT_TRUE(store->nothingToImport());
    AlertImportProgress progress;
    EXPECT_FALSE(store->importFiles(progress, nullptr));
}

// A statement that fails does not stop the import; it is counted.
TEST_F(AlertImportTest, FailedInsertsAreCounted) {
    // Made first so that the alerts table exists when the trigger is attached to it.
    std::unique_ptr<AlertsDB> store = makeStore();
    {
        DBManager db;
        bool created = false;
        ASSERT_EQ(db.open(userFolder() + "/alerts", created), 0);
        // The trigger is stored in the database file, so it also acts on inserts through the
        // store's own connection. ABORT undoes the failing statement alone and leaves the
        // transaction open, so the second placemark can still be stored: one failure, one import.
        ASSERT_EQ(db.directQuery("CREATE TRIGGER refuse BEFORE INSERT ON alerts WHEN NEW.name = 'refused' BEGIN "
                                 "SELECT RAISE(ABORT, 'refused'); END;"),
                  0);
    }
    const std::string speed50 = "speed=50;units=kph;type=fixed";
    AlertImportProgress progress;
    progress.path = dir.write("data/speedcams/mixed.kml",
                              kml(placemark("refused", speed50, kVaduz) + placemark("kept", speed50, kVaduz)));
    EXPECT_TRUE(store->importKmlFile(progress, nullptr));
    EXPECT_EQ(progress.failedStatements, 1);
    EXPECT_EQ(progress.imported, 1);
    EXPECT_EQ(mainRows("name='kept'"), 1);
}

// Covers the limits of the format: a type of 19 letters passes and one of 20 is refused, 99999
// does not fit the int16_t speed, and -1 is accepted.
TEST(AlertDescription, ParsesByHand) {
    struct Case {
        const char* text;
        bool ok;
        int speed;
        const char* units;
        const char* type;
    };
    const Case cases[] = {
        {"speed=50;units=kph;type=fixed", true, 50, "kph", "fixed"},
        {"speed=-1;units=mph;type=trigger_s", true, -1, "mph", "trigger_s"},
        {"speed=50;units=km/h;type=fixed", false, 0, "", ""},
        {"speed=50;units=kph;type=", false, 0, "", ""},
        {"speed=50;units=kph;type=abcdefghijklmnopqrs", true, 50, "kph", "abcdefghijklmnopqrs"},
        {"speed=50;units=kph;type=abcdefghijklmnopqrst", false, 0, "", ""},
        {"speed=99999;units=kph;type=fixed", false, 0, "", ""},
        {"speed=;units=kph;type=fixed", false, 0, "", ""},
        {"", false, 0, "", ""},
    };
    for (const Case& c : cases) {
        int16_t speed = 0;
        std::string units, type;
        EXPECT_EQ(parseAlertDescription(c.text, speed, units, type), c.ok) << c.text;
        // After a refusal the outputs are not compared, so the zeros and empty texts in those
        // cases say nothing about what the parser leaves in them.
        if (!c.ok) continue;
        EXPECT_EQ(speed, c.speed) << c.text;
        EXPECT_EQ(units, c.units) << c.text;
        EXPECT_EQ(type, c.type) << c.text;
    }
}

}  // namespace
}  // namespace korvel
