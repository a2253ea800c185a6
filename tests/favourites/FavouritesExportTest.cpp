/*
 * Exports categories to KML files and reads them back, comparing both the bytes of the file and
 * the records that return. An export runs as a ProgressJob whose name becomes the file name and
 * whose subject is the category id; the file lands in "favourites", or in "itineraries" for a
 * category of the itinerary group. The round trips delete the favourites or the category before
 * importing, so what is found afterwards must come from the file. Other tests cover cancelled and
 * impossible exports, the texts made for publishing, and KmlWriter on its own.
 */
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include <sys/stat.h>

#include "StoreFixture.h"
#include "core/threading/ProgressJob.h"
#include "favourites/KmlWriter.h"
#include "geometry/WorldUnits.h"
#include "storage/SqlStatement.h"

namespace korvel::test {
namespace {

// Helpers that run one export or import each, under the temporary folder of the fixture.
class FavouritesExport : public StoreTest {
protected:
    // Subject 0 exports the categories together into one file. The job has to be marked done on
    // success, failure and cancellation alike, since whoever shows its progress waits for that
    // flag.
    bool exportCategory(const std::string& name, int32_t categoryId, bool cancel = false) {
        ProgressJob job(name);
        job.subject = categoryId;
        job.cancel = cancel;
        const bool ok = store->exportKml(job);
        EXPECT_TRUE(job.done);
        return ok;
    }
    std::string exported(const std::string& folder, const std::string& name) {
        return fileBytes(dir.path() / folder / (name + ".kml"));
    }
    // Mode 0 imports ordinary favourites, mode 1 an itinerary, which is refused when one of the
    // same name exists.
    bool importBack(const std::string& folder, const std::string& name, int mode = 0) {
        ProgressJob job((dir.path() / folder / (name + ".kml")).string(), mode);
        return store->importKml(job);
    }
};

TEST_F(FavouritesExport, PersonalCategoryExportsItsIdAndImportsBackIntoIt) {
    setSetting("DistanceUnits", "mph");  // the file carries metric distances whatever the user sees
    FavouriteRecord castle = place("Schloss Vaduz", 47.1396, 9.5247);
    castle.phone = "+423 238 12 00";
    ASSERT_TRUE(store->addFavourite(castle, 0, false));
    ASSERT_TRUE(exportCategory("personal", 1));
    const std::string kml = exported("favourites", "personal");
    // rfind from position 0 is a prefix test: the byte order mark and the declaration must be the
    // very first bytes.
    EXPECT_EQ(kml.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u);
    EXPECT_NE(kml.find("<Folder icon=\"personal\" readOnlyId=\"1\" >"), std::string::npos) << kml;
    // The store keeps scales as small steps and the file carries distances: the steps 0 and 5 of
    // this category are written as 20 and 2000. After the import the category must still hold 5,
    // not 2000.
    EXPECT_NE(kml.find("<visibility minScale=\"20\" maxScale=\"2000\" >1</visibility>"), std::string::npos) << kml;
    // KML puts the longitude first, the reverse of the argument order of place().
    EXPECT_NE(kml.find("<coordinates>9.524700,47.139600</coordinates>"), std::string::npos) << kml;

    ASSERT_TRUE(store->deleteAllFavourites());
    ASSERT_TRUE(importBack("favourites", "personal"));
    EXPECT_EQ(namesIn(1), std::vector<std::string>{"Schloss Vaduz"});
    // Still three categories: readOnlyId="1" led the import back into category 1 instead of making
    // a fourth.
    EXPECT_EQ(count("SELECT count(1) FROM categories;"), 3);
    EXPECT_EQ(store->getCategory(1)->maxScale, 5);
    EXPECT_EQ(store->getFavourite(store->findFavourite("Schloss Vaduz", castle.x, castle.y, 1))->phone,
              "+423 238 12 00");
}

TEST_F(FavouritesExport, ItineraryIsWrittenInRangeOrder) {
    CategoryRecord trip;
    trip.name = "North To South";
    trip.groupId = store->groupIdByName("itinerary");
    // saveCategory fills in trip.categoryId, which the stops and the export below rely on.
    ASSERT_TRUE(store->saveCategory(trip, true, true));
    const char* stops[] = {"Ruggell", "Vaduz", "Balzers"};
    const double lats[] = {47.2380, 47.1410, 47.0666};
    for (int i = 0; i < 3; ++i) {
        FavouriteRecord stop = place(stops[i], lats[i], 9.5, trip.categoryId);
        // Sorted by name the stops would come as Balzers, Ruggell, Vaduz, so the order checked in
        // the file cannot stem from a sort by name.
        stop.range = i;
        ASSERT_TRUE(store->addFavourite(stop, 0, true));
    }
    ASSERT_TRUE(exportCategory("North_To_South", trip.categoryId));
    const std::string kml = exported("itineraries", "North_To_South");
    const size_t ruggell = kml.find("Ruggell");
    const size_t vaduz = kml.find("Vaduz");
    const size_t balzers = kml.find("Balzers");
    // One check for npos is enough. npos is the largest size_t, so a missing Ruggell or Vaduz
    // would fail one of the two comparisons that follow.
    ASSERT_NE(balzers, std::string::npos);
    EXPECT_LT(ruggell, vaduz);
    EXPECT_LT(vaduz, balzers);

    // Imported as an itinerary it is refused while one of that name exists.
    ProgressJob again((dir.path() / "itineraries" / "North_To_South.kml").string(), 1);
    // A refusal for a name in use still returns true; the message is what tells it from an import
    // that stored something.
    EXPECT_TRUE(store->importKml(again));
    EXPECT_EQ(again.message(), "An itinerary of this name exists already.");
    // Removing the category frees the name, so the same file is now accepted.
    ASSERT_TRUE(store->deleteCategory(trip.categoryId));
    ASSERT_TRUE(importBack("itineraries", "North_To_South", 1));
    const int32_t imported = store->categoryIdByName("North To South", trip.groupId);
    auto items = store->pointItemsOfCategory(imported);
    ASSERT_EQ(items->size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Ranges are checked against the names, Ruggell 0, Vaduz 1 and Balzers 2, whatever order
        // the list has.
        EXPECT_EQ((*items)[i].range, (*items)[i].name == "Ruggell" ? 0 : (*items)[i].name == "Vaduz" ? 1 : 2);
    }
}

TEST_F(FavouritesExport, MarkupCharactersSurviveExportAndImport) {
    CategoryRecord odd;
    odd.name = "R&d <lab>";
    odd.groupId = 6;
    // A quotation mark inside an attribute value would end it early unless the writer escapes it.
    odd.icon = "a\"b";
    ASSERT_TRUE(store->saveCategory(odd, true, true));
    FavouriteRecord record = place("Tom & Jerry's <house>", 47.2, 9.55, odd.categoryId);
    // Descriptions are written as CDATA, which the sequence ]]> would close in the middle of the
    // text. The writer has to break it up and the reader has to join it again, with the bold tags
    // kept as plain text.
    record.description = "x ]]> y <b>bold</b> & more";
    record.address = "Städtle 1 > 2";
    ASSERT_TRUE(store->addFavourite(record, 0, false));
    // The title turns into "r_d_lab": lower case, with the ampersand and the blank as underscores.
    // The category's real name travels inside the file, which is why the lookup after the import
    // uses "R&d <lab>".
    ASSERT_TRUE(exportCategory(FavouritesDB::fileNameForTitle("R&d Lab"), odd.categoryId));
    ASSERT_TRUE(store->deleteCategory(odd.categoryId));
    ASSERT_TRUE(importBack("favourites", "r_d_lab"));
    const int32_t back = store->categoryIdByName("R&d <lab>", 6);
    ASSERT_NE(back, 0);
    EXPECT_EQ(store->getCategory(back)->icon, "a\"b");
    auto items = store->pointItemsOfCategory(back);
    ASSERT_EQ(items->size(), 1u);
    auto stored = store->getFavourite((*items)[0].favouriteId);
    EXPECT_EQ(stored->name, "Tom & Jerry's <house>");
    EXPECT_EQ(stored->description, "x ]]> y <b>bold</b> & more");
    EXPECT_EQ(stored->address, "Städtle 1 > 2");
}

TEST_F(FavouritesExport, CoordinatesKeepADecimalPointUnderACommaLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because the string setlocale returns may be overwritten by the next call,
    // and the old locale is needed again at the end.
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        // Build the locale into the test's folder from the locales package.
        const std::string command = "localedef -i de_DE -f UTF-8 '" + dir.file("locale/de_DE.UTF-8") + "' 2>/dev/null";
        if (std::system(command.c_str()) > 1) {
            GTEST_SKIP() << "no locale with a decimal comma";
        }
        // glibc looks at LOCPATH when it loads a locale, so the variable must be set before
        // setlocale is tried a second time.
        setenv("LOCPATH", (dir.path() / "locale").c_str(), 1);
        ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    }
    char probe[16];
    // Confirms that printf really writes a comma now. Otherwise the checks below would pass under
    // a plain locale and prove nothing.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");
    EXPECT_EQ(KmlWriter::coordinates(9.5, -47.25), "9.500000,-47.250000");
    FavouriteRecord record = place("Comma", 47.25, 9.5);
    ASSERT_TRUE(store->addFavourite(record, 0, false));
    // EXPECT and not ASSERT in this stretch: a failed ASSERT would leave the test before the saved
    // locale is put back, and later tests in the process would run with the comma.
    EXPECT_TRUE(exportCategory("comma", 1));
    std::string placemark;
    EXPECT_TRUE(store->placemarkText(record.favouriteId, placemark));
    std::setlocale(LC_NUMERIC, saved.c_str());
    unsetenv("LOCPATH");
    EXPECT_NE(exported("favourites", "comma").find("9.500000,47.250000"), std::string::npos);
    EXPECT_NE(placemark.find("<coordinates>9.500000,47.250000</coordinates>"), std::string::npos);
}

// Cancel is set before the job starts. A cancelled export must not touch its target, which the
// second half shows with a file already there: its bytes stay "old".
TEST_F(FavouritesExport, CancelledExportLeavesNoFileAndKeepsAnOldOne) {
    FavouriteRecord record = place("Somewhere", 47.1, 9.5);
    ASSERT_TRUE(store->addFavourite(record, 0, false));
    EXPECT_FALSE(exportCategory("cancelled", 1, true));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "favourites" / "cancelled.kml"));
    dir.write("favourites/kept.kml", "old");
    EXPECT_FALSE(exportCategory("kept", 1, true));
    EXPECT_EQ(exported("favourites", "kept"), "old");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path() / "favourites")) {
        ++files;
    }
    EXPECT_EQ(files, 1u);  // no temporary file left behind
}

TEST_F(FavouritesExport, ExportNamesStayInsideTheFolder) {
    FavouriteRecord record = place("P", 47.1, 9.5);
    ASSERT_TRUE(store->addFavourite(record, 0, false));
    EXPECT_TRUE(exportCategory("../../escape", 1));
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.kml"));
    // The leading dots are gone and both slashes have become underscores, so the path shrinks to
    // one plain file name inside the favourites folder.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "favourites" / "_.._escape.kml"));
    EXPECT_EQ(FavouritesDB::fileNameForTitle("My Trip Ärger"), "my_trip_arger");
}

// An export that cannot be written says why and names the file: a folder or
// a named pipe at the target is no regular file, and a favourites folder of
// the card that is a link to a folder outside the card gets nothing at all.
TEST_F(FavouritesExport, AnExportThatCannotBeWrittenSaysWhyAndNeverLeavesTheCard) {
    FavouriteRecord record = place("P", 47.1, 9.5);
    ASSERT_TRUE(store->addFavourite(record, 0, false));
    std::filesystem::create_directories(dir.path() / "favourites" / "folder.kml");
    // Opening a pipe for writing normally blocks until a reader comes, so an export that opened
    // the target before looking at its type would hang here.
    ASSERT_EQ(::mkfifo((dir.path() / "favourites" / "pipe.kml").c_str(), 0600), 0);
    TempDir outside;
    const std::string theirs = outside.write("museums.kml", "theirs");
    for (const char* name : {"folder", "pipe"}) {
        ProgressJob job(name);
        job.subject = 1;
        EXPECT_FALSE(store->exportKml(job));
        EXPECT_EQ(job.message(), std::string("The file cannot be read.<br>") + name +
                                     ".kml cannot be written: it is no regular file.");
    }
    // Takes folder.kml and pipe.kml away with their parent, which frees the name "favourites" for
    // the link.
    std::filesystem::remove_all(dir.path() / "favourites");
    std::filesystem::create_directory_symlink(outside.path(), dir.path() / "favourites");
    ProgressJob job("museums");
    job.subject = 1;
    EXPECT_FALSE(store->exportKml(job));
    EXPECT_EQ(job.message(),
              "The file cannot be read.<br>museums.kml cannot be written: its folder leads outside the card.");
    EXPECT_EQ(fileBytes(theirs), "theirs");
    // One entry means that neither the export nor a temporary file of it reached the linked
    // folder, and the bytes checked above show that the file already there was not replaced.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.path()), {}), 1);
}

TEST_F(FavouritesExport, AllCategoriesInIdOrderWithFavouritesByName) {
    for (auto [name, category] : {std::pair{"Zebra", 1}, {"Alpha", 1}, {"Work place", 3}}) {
        FavouriteRecord record = place(name, 47.1, 9.5, category);
        ASSERT_TRUE(store->addFavourite(record, 0, false));
    }
    // Subject 0 asks for the categories together. Zebra was added before Alpha, so the file's
    // order cannot be that of insertion.
    ASSERT_TRUE(exportCategory("all", 0));
    const std::string kml = exported("favourites", "all");
    EXPECT_LT(kml.find("Alpha"), kml.find("Zebra"));
    EXPECT_LT(kml.find("readOnlyId=\"1\""), kml.find("readOnlyId=\"3\""));
    // Category 2 holds no favourites in this test, so its folder is left out of the file.
    EXPECT_EQ(kml.find("readOnlyId=\"2\""), std::string::npos);
}

TEST_F(FavouritesExport, PublishingTextsOfACategory) {
    FavouriteRecord record = place("A<b", 47.1, 9.5);
    record.description = "d";
    ASSERT_TRUE(store->addFavourite(record, 0, false));
    std::string folder;
    ASSERT_TRUE(store->folderText(1, folder, true));
    // In contrast to the exported file, this text carries the scales as the stored steps, 0 and 5,
    // and not as distances.
    EXPECT_EQ(folder,
              "<Folder recordCount=\"1\" cid=\"1\" sid=\"0\" icon=\"personal\"><name>Personal</name><visibility "
              "minScale=\"0\" maxScale=\"5\">1</visibility><iconName>personal</iconName></Folder>");
    // folderTextLength must agree with what folderText produces, to the byte; a change to the text
    // has to be made in both.
    EXPECT_EQ(store->folderTextLength(1), folder.size());
    std::string placemark;
    ASSERT_TRUE(store->placemarkText(record.favouriteId, placemark));
    // The name is escaped as text, "<" becoming "&lt;", while the description goes into a CDATA
    // section.
    EXPECT_EQ(placemark, "<Placemark fid=\"" + std::to_string(record.favouriteId) +
                             "\" sid=\"0\"><name>A&lt;b</name><description><![CDATA[d]]></description><Point>"
                             "<coordinates>9.500000,47.100000</coordinates></Point></Placemark>");
    EXPECT_FALSE(store->folderText(99, folder, true));
}

// The writer knows which element may stand inside which and refuses a start tag out of place
// without writing anything. Coordinates and Kml are refused directly under Document, Name inside
// LookAt. Kml and Document are not opened by the test, yet both appear in the output.
TEST(KmlWriterElements, StartTagsOutsideTheirParentsAreRefused) {
    TempDir dir;
    KmlWriter writer;
    ASSERT_TRUE(writer.open(dir.file("w.kml"), ""));
    EXPECT_FALSE(writer.openElement(KmlElement::Coordinates, false));
    EXPECT_FALSE(writer.openElement(KmlElement::Kml, false));
    // The second argument decides on a line break after the start tag: Placemark with true is
    // followed by one in the output, LookAt with false is not.
    EXPECT_TRUE(writer.openElement(KmlElement::Placemark, true));
    EXPECT_TRUE(writer.openElement(KmlElement::LookAt, false));
    EXPECT_FALSE(writer.openElement(KmlElement::Name, false));
    // Popping LookAt leaves Kml, Document and Placemark open, hence 3. close() then writes the end
    // tags of those three, innermost first.
    EXPECT_EQ(writer.popElement(), 3);
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(fileBytes(dir.path() / "w.kml"),
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
              ">\n<Document>\n<Placemark>\n<LookAt></LookAt>\n</Placemark>\n</Document>\n</kml>\n");
}

}  // namespace
}  // namespace korvel::test
