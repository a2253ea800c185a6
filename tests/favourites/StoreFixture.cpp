/*
 * Puts a favourites store on a fresh database for each test and takes it down again. SetUp creates
 * the schema and the settings table, publishes the settings store, then builds the FavouritesDB
 * from the paths and traffic list of makeSetup; reopen swaps the store alone and keeps database
 * and settings. The row helpers read the tables directly, so a test can check what was written
 * without asking the store.
 */
#include "StoreFixture.h"

#include <iconv.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "archive/ZbiWriter.h"
#include "core/Publications.h"
#include "geometry/WorldUnits.h"
#include "storage/SqlStatement.h"
#include "storage/UserSchema.h"

namespace korvel::test {

// Code 0x41 in ISO-8859-1 gives the record "41 0 1 41", and 0xFC gives "fc 0 2 c3 bc". A code
// without a conversion, or a character set iconv does not know, becomes a single '?', so there are
// 256 records in any case.
std::string charTableText(const char* charset) {
    iconv_t convert = iconv_open("UTF-8", charset);
    std::string text;
    for (unsigned code = 0; code < 256; ++code) {
        char in[1] = {char(code)};
        char out[8] = {};
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        size_t length = 1;
        if (convert != iconv_t(-1) && iconv(convert, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1)) {
            length = sizeof out - outLeft;
        } else {
            out[0] = '?';
        }
        char record[64];
        int n = std::snprintf(record, sizeof record, "%x 0 %zx", code, length);
        for (size_t i = 0; i < length; ++i) {
            n += std::snprintf(record + n, sizeof record - size_t(n), " %x",
                               unsigned(static_cast<unsigned char>(out[i])));
        }
        std::string line(record);
        // Padding gives records one fixed length, with the newline taking the last place.
        line.resize(CharTable::kRecordLength - 1, ' ');
        text += line + "\n";
    }
    if (convert != iconv_t(-1)) {
        iconv_close(convert);
    }
    return text;
}

void writeCharTableArchive(const std::string& path, const std::vector<const char*>& charsets) {
    std::vector<tools::ZbiEntrySpec> entries;
    for (const char* charset : charsets) {
        const std::string text = charTableText(charset);
        entries.push_back({charset, std::vector<uint8_t>(text.begin(), text.end())});
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // A failed assertion leaves this function alone, before anything is written; the calling test
    // runs on.
    ASSERT_TRUE(tools::buildZbi(entries, tools::ZbiInfoSpec{}, bytes, error)) << error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

FavouritesSetup StoreTest::makeSetup() {
    FavouritesSetup setup;
    setup.dataFolder = dir.path().string();
    setup.favouritesFolder = dir.file("favourites/x");
    // Cutting the one-letter file name leaves the folder path with its closing slash.
    setup.favouritesFolder.resize(setup.favouritesFolder.size() - 1);
    setup.itinerariesFolder = dir.file("itineraries/x");
    setup.itinerariesFolder.resize(setup.itinerariesFolder.size() - 1);
    setup.cardFolder = dir.path().string();
    setup.charTableArchive = dir.file("voices/VoxaEN.zbi");
    setup.conversionFolder = dir.file("old/x");
    setup.conversionFolder.resize(setup.conversionFolder.size() - 1);
    setup.traffic = &traffic;
    return setup;
}

void StoreTest::SetUp() {
    bool created = false;
    ASSERT_EQ(UserSchema(db).open(dir.file("KorvelDB"), created), 0);
    ASSERT_TRUE(created);
    ASSERT_EQ(SettingsStore::createSettingsTable(&db), 0);
    settings = std::make_unique<SettingsStore>(&db);
    published().settings = settings.get();
    store = std::make_unique<FavouritesDB>(db, makeSetup());
}

void StoreTest::TearDown() {
    // The store goes before the settings it reads, and the published pointer is cleared before its
    // object is freed, so it never dangles.
    store.reset();
    published().settings = nullptr;
    settings.reset();
}

void StoreTest::reopen() {
    // Without this reset the new store would be built while the old one was still open on the same
    // database.
    store.reset();
    db.setExisted(true);
    store = std::make_unique<FavouritesDB>(db, makeSetup());
}

std::vector<std::string> StoreTest::namesIn(int32_t categoryId) {
    std::vector<std::string> names;
    SqlStatement row(db, "SELECT name FROM favourites WHERE categoryId = ?1 ORDER BY favouriteId;", {categoryId});
    while (row.next()) {
        names.push_back(row.text(0));
    }
    return names;
}

int64_t StoreTest::count(const std::string& sql) {
    return queryBoundInt(db, sql, {}, -1);
}

FavouriteRecord StoreTest::place(const char* name, double lat, double lon, int32_t categoryId) {
    FavouriteRecord record;
    record.name = name;
    // Latitude is y and longitude is x, the reverse of the parameter order.
    record.y = degreesToUnitsD(lat);
    record.x = degreesToUnitsD(lon);
    record.categoryId = categoryId;
    return record;
}

}  // namespace korvel::test
