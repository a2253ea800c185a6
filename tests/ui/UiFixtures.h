// Shared set-up of the element, bar and dialog tests: a headless screen,
// a host whose answers a test sets, a small images archive and language
// texts of table 6.
#pragma once

#include "TestScreen.h"
#include "archive/ZbiWriter.h"
#include "core/text/LanguageTable.h"
#include "datafile/ZbiArchive.h"
#include "fakes/FakeToolkitEnvironment.h"
#include "graphics/ImageFixtures.h"
#include "graphics/cache/ImageCache.h"
#include "language/LanguageTableWriter.h"
#include "support/TempDir.h"
#include "support/hosts/TestHosts.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/theme/UIScheme.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace korvel::test {

// A solid square picture of the given side.
inline std::vector<uint8_t> squarePng(int side, uint8_t grey = 0x40) {
    return encodePng(png(side, side, 6, 8, std::vector<uint8_t>(size_t(side) * size_t(side) * 4, grey)));
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        setToolkitEnvironment(&host);
        setGlobalImageCache(&cache);
        std::vector<tools::ZbiEntrySpec> entries = {
            {"24/info", squarePng(24)},      {"16/info", squarePng(16)},   {"24/photo", squarePng(24)},
            {"24/close", squarePng(24)},     {"0/warning", squarePng(12)}, {"24/stores", squarePng(24)},
            {"shop/24/cart", squarePng(24)}, {"32/stores", squarePng(32)}, {"48/stores", squarePng(48)},
        };
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::buildZbi(entries, tools::ZbiInfoSpec{}, bytes, error)) << error;
        ASSERT_TRUE(archive.open(writeFile(dir.file("images.zbi"), bytes))) << archive.lastError();
        cache.setImagesArchive(&archive);
    }
    void TearDown() override {
        setToolkitEnvironment(&test::testHosts().environment);
        cache.purge();
        setGlobalImageCache(nullptr);
        LanguageTable::global().clear();
    }

    // Loads texts into table 6 of the global language tables.
    static void loadTexts(const std::map<int, std::string>& texts) {
        std::string bytes, error;
        ASSERT_TRUE(langc::writeLanguageTable(6, texts, 1, bytes, error)) << error;
        ASSERT_TRUE(LanguageTable::global().loadTable(bytes, 6)) << LanguageTable::global().lastError();
    }

    FakeToolkitEnvironment host;
    TempDir dir;
    ZbiArchive archive;
    ImageCache cache;
};

}  // namespace korvel::test
