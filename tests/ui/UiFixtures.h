// Shared set-up of the element, bar and dialog tests: a headless screen,
// a host whose answers a test sets, a small images archive and language
// texts of table 6.
#pragma once

#include "TestScreen.h"
#include "archive/ZbiWriter.h"
#include "core/text/LanguageTable.h"
#include "datafile/ZbiArchive.h"
#include "graphics/ImageFixtures.h"
#include "graphics/cache/ImageCache.h"
#include "language/LanguageTableWriter.h"
#include "support/TempDir.h"
#include "ui/UiHost.h"
#include "ui/theme/UIScheme.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace korvel::test {

class FakeHost : public UiHost {
public:
    bool rightToLeft() override { return rtl; }
    bool softKeyboardDisabled() override { return keyboardDisabled; }
    int deviceModel() override { return model; }
    bool oemValue(const char* section, const char* key, const char* subkey, std::string& value) override {
        auto found = oem.find(std::string(section) + "/" + key + "/" + subkey);
        if (found == oem.end()) return false;
        value = found->second;
        return true;
    }
    bool titleOverride(std::string& title) override {
        if (override.empty()) return false;
        title = override;
        return true;
    }
    bool customisationText(int entry, std::string& text) override {
        auto found = customisation.find(entry);
        if (found == customisation.end()) return false;
        text = found->second;
        return true;
    }
    bool clockText(bool twelveHour, std::string& text) override {
        text = twelveHour ? "1:05 PM" : "13:05";
        return true;
    }
    std::string setting(const std::string& name) override { return settings[name]; }
    void returnToMap() override { ++returnsToMap; }

    bool rtl = false;
    bool keyboardDisabled = false;
    int model = 0;
    std::map<std::string, std::string> oem;
    std::string override;
    std::map<int, std::string> customisation;
    std::map<std::string, std::string> settings;
    int returnsToMap = 0;
};

// A solid square picture of the given side.
inline std::vector<uint8_t> squarePng(int side, uint8_t grey = 0x40) {
    return encodePng(png(side, side, 6, 8, std::vector<uint8_t>(size_t(side) * size_t(side) * 4, grey)));
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUiHost(&host);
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
        setUiHost(nullptr);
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

    FakeHost host;
    TempDir dir;
    ZbiArchive archive;
    ImageCache cache;
};

}  // namespace korvel::test
